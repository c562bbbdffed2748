#include "hosts/network_access.h"

#include "app/trace.h"
#include "hosts/host_texts.h"
#include "hosts/listing_order.h"
#include "hosts/path_functions.h"
#include "hosts/user_interaction.h"
#include "platform/smb_client.h"
#include "platform/text_encoding.h"
#include "platform/win32_error.h"

namespace pontix {

namespace {

constexpr uint32_t kLocalHostId = 61452;
constexpr uint32_t kServerGoneId = 61484;
constexpr const char* kSystemErrorText = "A system error has occurred!";
constexpr const char* kWrongPasswordText = "Wrong password or user can not be recognized";

// "\\server\share\dir" -> "server".
std::string ServerOf(std::string_view unc) {
    while (!unc.empty() && unc.front() == '\\')
        unc.remove_prefix(1);
    return std::string(unc.substr(0, unc.find('\\')));
}

// "\\server\share\dir" -> "\\server\share": the place a logon is asked for.
std::string ShareOf(const std::string& unc) {
    const size_t server = unc.find('\\', 2);
    if (server == std::string::npos)
        return unc;
    const size_t share = unc.find('\\', server + 1);
    return share == std::string::npos ? unc : unc.substr(0, share);
}

CNetItem NetItem(std::string name, std::string comment) {
    CNetItem item;
    item.m_name = std::move(name);
    item.m_comment = std::move(comment);
    return item;
}

} // namespace

bool IsUncPath(std::string_view path) {
    return path.size() > 2 && path[0] == '\\' && path[1] == '\\';
}

NetworkAccess::NetworkAccess(platform::SmbClient* client, UserInteraction& ui,
                             const HostTexts& texts, Trace& trace)
    : m_client(client), m_ui(ui), m_texts(texts), m_trace(trace) {}

std::vector<CNetItem> NetworkAccess::GetServerList() {
    std::vector<CNetItem> list;
    if (!m_client)
        return list;
    auto entries = m_client->List(platform::SmbClient::UncToSmbUrl(""));
    if (!entries) {
        const uint32_t error = platform::LastError();
        PX_TRACE(m_trace, TraceChannel::General, "PX::GetServerList Err[%u]\r\n", error);
        // No master browser answered: a network without a browse service has no workgroups
        // to show, which is no failure to report.
        if (error != platform::win32::kBadNetPath)
            m_ui.MessageBox(kSystemErrorText, "", message_box::kOk | message_box::kIconStop);
        return list;
    }
    for (const platform::SmbEntry& entry : *entries) {
        if (entry.type == platform::SmbEntryType::Workgroup)
            list.push_back(NetItem(entry.name, entry.comment));
    }
    SortNetItems(list);
    return list;
}

std::vector<CNetItem> NetworkAccess::GetShareList(const std::string&, const std::string& name) {
    std::vector<CNetItem> list;
    if (!m_client)
        return list;
    // The workgroup's master browser answers for it, as a domain controller would.
    auto entries = m_client->List(platform::SmbClient::UncToSmbUrl(name));
    if (!entries) {
        const uint32_t error = platform::LastError();
        PX_TRACE(m_trace, TraceChannel::General, "PX::GetShareList[%s] Err[%u]\r\n", name.c_str(),
                 error);
        if (error != platform::win32::kBadNetPath)
            list.push_back(NetItem("\\\\" + name, m_texts.Load("", kLocalHostId)));
        return list;
    }
    for (const platform::SmbEntry& entry : *entries) {
        if (entry.type == platform::SmbEntryType::Server)
            list.push_back(NetItem(entry.name, entry.comment));
    }
    SortNetItems(list);
    return list;
}

NetList NetworkAccess::GetShareFolders(const std::string& sharePath, int& status) {
    status = 1;
    NetList result;
    result.m_outcome = ListOutcome::Failed;
    if (!m_client)
        return result;
    std::string path = sharePath;
    if (path.size() > 2 && !IsUncPath(path))
        path = "\\\\" + path;
    for (;;) {
        auto entries = m_client->List(platform::SmbClient::UncToSmbUrl(path));
        if (entries) {
            result.m_outcome = ListOutcome::Listed;
            for (const platform::SmbEntry& entry : *entries) {
                // Disk shares only: printers, the IPC share and the hidden "$" shares stay out.
                if (entry.type != platform::SmbEntryType::DiskShare || entry.name.empty() ||
                    entry.name.back() == '$')
                    continue;
                result.m_items.push_back(NetItem(entry.name, entry.comment));
            }
            SortNetItems(result.m_items);
            return result;
        }
        const uint32_t error = platform::LastError();
        PX_TRACE(m_trace, TraceChannel::General, "PX::GetShareFolders[%s] Err[%u]\r\n",
                 path.c_str(), error);
        if (error == platform::win32::kAccessDenied) {
            const int connected = ConnectWithLogon(path);
            if (connected == 1)
                continue;
            if (connected == -1)
                status = -1;
            return result;
        }
        if (error == platform::win32::kBadNetPath)
            return result;
        status = 0;
        m_ui.MessageBox(m_texts.Load("", kServerGoneId) + m_texts.FormatErrMsg(error, true), "",
                        message_box::kOk | message_box::kIconStop);
        return result;
    }
}

int NetworkAccess::ConnectWithLogon(const std::string& path) {
    if (!m_client || path.size() < 3 || !IsUncPath(path))
        return 0;
    const std::string server = ServerOf(path);
    const std::string url = platform::SmbClient::UncToSmbUrl(path);
    const NetworkPasswordQuestion question{path, kWrongPasswordText};
    std::string user;
    std::string password;
    int result = -1;
    while (m_ui.AskNetworkPassword(question, user, password)) {
        m_client->SetLogon(server, user, password);
        if (m_client->List(url)) {
            result = 1;
            break;
        }
        PX_TRACE(m_trace, TraceChannel::General, "PX::ConnectWithLogon[%s] Err[%u]\r\n",
                 path.c_str(), platform::LastError());
    }
    // A logon that failed or was given up is not tried again on its own.
    if (result != 1)
        m_client->ForgetLogon(server);
    platform::WipeText(user);
    platform::WipeText(password);
    return result;
}

std::optional<platform::FileInfo> NetworkAccess::ShareItemInfo(const std::string& uncPath) {
    if (!m_client || !IsUncPath(uncPath))
        return std::nullopt;
    const std::string path = WithoutTrailingSeparator(uncPath);
    const std::string url = platform::SmbClient::UncToSmbUrl(path);
    auto info = m_client->Stat(url);
    if (!info && platform::LastError() == platform::win32::kAccessDenied &&
        ConnectWithLogon(ShareOf(path)) == 1)
        info = m_client->Stat(url);
    return info;
}

FileList NetworkAccess::ListFolder(const std::string& uncFolder, bool showErrors) {
    FileList result;
    if (!m_client) {
        result.m_outcome = ListOutcome::Failed;
        return result;
    }
    const std::string folder = WithoutTrailingSeparator(uncFolder);
    const std::string url = platform::SmbClient::UncToSmbUrl(folder);
    auto entries = m_client->List(url);
    if (!entries && platform::LastError() == platform::win32::kAccessDenied) {
        const int connected = ConnectWithLogon(folder);
        if (connected == -1) {
            result.m_outcome = ListOutcome::Failed;
            return result;
        }
        if (connected == 1)
            entries = m_client->List(url);
    }
    if (!entries) {
        const uint32_t error = platform::LastError();
        result.m_outcome = ListOutcome::Failed;
        if (showErrors) {
            m_ui.MessageBox(HostTexts::Format(" %s : %s", {WithTrailingSeparator(folder),
                                                           m_texts.GetSystemErrorText(error)}),
                            "Error", message_box::kOk | message_box::kIconExclamation);
        }
        return result;
    }
    for (const platform::SmbEntry& entry : *entries) {
        if (entry.type != platform::SmbEntryType::Folder &&
            entry.type != platform::SmbEntryType::File)
            continue;
        auto info = m_client->Stat(url + "/" + entry.name);
        if (!info)
            continue; // gone since the listing
        result.m_items.push_back(
            MakeFileItem(entry.name, platform::Utf16FromAnsi(entry.name), *info, false));
    }
    SortListing(result.m_items);
    return result;
}

} // namespace pontix
