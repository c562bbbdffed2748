#include "modules/module_downloads.h"

#include "modules/module_text.h"
#include "platform/text_encoding.h"
#include "platform/win32_error.h"
#include "protocol/remote_command_set.h"
#include "xml/tag_text.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace pontix {

namespace {

constexpr int kLinesBeforePause = 501;

// Reads element after element, each searched from the end of the one before.
class SequentialReader {
public:
    explicit SequentialReader(std::string_view text) : m_text(text) {}
    std::optional<std::string> Next(std::string_view tag) {
        std::string value;
        std::size_t offset = 0;
        if (!FindTagText(m_text.substr(m_position), tag, value, offset))
            return std::nullopt;
        m_position += offset;
        return value;
    }

private:
    std::string_view m_text;
    std::size_t m_position = 0;
};

// Every element of that tag in turn (content between start tag and the first end tag).
std::vector<std::string> Elements(std::string_view text, std::string_view tag) {
    std::vector<std::string> out;
    SequentialReader reader(text);
    while (auto value = reader.Next(tag))
        out.push_back(std::move(*value));
    return out;
}

// A UTF-16 hex path: nothing when its length is no whole number of characters; an encoded
// terminating zero is dropped.
std::optional<std::u16string> HexPath(std::string hex) {
    if (hex.size() % 4 != 0)
        return std::nullopt;
    if (hex.size() >= 4 && hex.compare(hex.size() - 4, 4, "0000") == 0)
        hex.resize(hex.size() - 4);
    return platform::Utf16FromHex(hex);
}

void PauseEvery(int& lines) {
    if (++lines % kLinesBeforePause == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

std::optional<ModuleTransferRequest> ReadHead(const std::string& text, std::string& group) {
    SequentialReader reader(text);
    ModuleTransferRequest request;
    auto groupId = reader.Next("FGID");
    if (!groupId)
        return std::nullopt;
    request.m_groupId = *groupId;
    // The flag is optional; the file list is searched after it, or after FGID without it.
    SequentialReader afterGroup = reader;
    if (auto flag = reader.Next("ExceptionContinue")) {
        request.m_continueOnError = ReadDecimal(*flag) != 0;
        afterGroup = reader;
    }
    auto list = afterGroup.Next("FGrop");
    if (!list)
        return std::nullopt;
    group = *list;
    return request;
}

std::string SizeOf(const std::string& line) {
    std::string size;
    std::size_t offset = 0;
    if (!FindTagText(line, "Size", size, offset))
        return "1";
    return size;
}

} // namespace

// ---------------------------------------------------------------- group id map

void GroupIdMap::Add(std::uint32_t multiId, std::uint32_t groupId) {
    std::lock_guard lock(m_lock);
    m_records.emplace_back(multiId, groupId);
}

std::optional<std::uint32_t> GroupIdMap::Take(std::uint32_t multiId) {
    std::lock_guard lock(m_lock);
    auto at = std::find_if(m_records.begin(), m_records.end(),
                           [&](const auto& r) { return r.first == multiId; });
    if (at == m_records.end())
        return std::nullopt;
    const std::uint32_t group = at->second;
    m_records.erase(at);
    return group;
}

bool GroupIdMap::Contains(std::uint32_t multiId) const {
    std::lock_guard lock(m_lock);
    return std::any_of(m_records.begin(), m_records.end(),
                       [&](const auto& r) { return r.first == multiId; });
}

std::size_t GroupIdMap::Size() const {
    std::lock_guard lock(m_lock);
    return m_records.size();
}

// ---------------------------------------------------------------- reading requests

std::optional<ModuleTransferRequest> ReadFileRequest(const std::string& text) {
    std::string list;
    auto request = ReadHead(text, list);
    if (!request)
        return std::nullopt;
    int lines = 0;
    for (const std::string& line : Elements(list, "Line")) {
        PauseEvery(lines);
        ModuleFileEntry entry;
        entry.m_groupId = request->m_groupId;
        SequentialReader reader(line);
        if (auto source = SequentialReader(line).Next("SrcA")) {
            auto target = reader.Next("SrcA") ? reader.Next("TrgA") : std::nullopt;
            if (!target)
                continue;
            entry.m_source = platform::Utf16FromAnsi(*source);
            entry.m_target = platform::Utf16FromAnsi(*target);
        } else if (auto wideSource = reader.Next("SrcW")) {
            auto wideTarget = reader.Next("TrgW");
            if (!wideTarget)
                continue;
            auto source16 = HexPath(*wideSource);
            auto target16 = HexPath(*wideTarget);
            if (!source16 || !target16)
                continue;
            entry.m_source = *source16;
            entry.m_target = *target16;
            entry.m_wide = true;
        } else {
            continue;
        }
        auto fileId = reader.Next("FID");
        if (!fileId)
            continue;
        entry.m_fileId = *fileId;
        entry.m_size = SizeOf(line.substr(line.find("</FID>")));
        request->m_files.push_back(std::move(entry));
    }
    return request;
}

std::optional<ModuleTransferRequest> ReadFolderRequest(const std::string& text) {
    std::string list;
    auto request = ReadHead(text, list);
    if (!request)
        return std::nullopt;
    int lines = 0;
    for (const std::string& group : Elements(list, "Group")) {
        SequentialReader reader(group);
        std::u16string sourceFolder, targetFolder;
        bool wide = false;
        if (auto source = SequentialReader(group).Next("SrcPathA")) {
            reader.Next("SrcPathA");
            auto target = reader.Next("TrgPathA");
            if (!target)
                continue;
            sourceFolder = platform::Utf16FromAnsi(*source);
            targetFolder = platform::Utf16FromAnsi(*target);
        } else if (auto wideSource = reader.Next("SrcPathW")) {
            auto wideTarget = reader.Next("TrgPathW");
            if (!wideTarget)
                continue;
            auto source16 = HexPath(*wideSource);
            auto target16 = HexPath(*wideTarget);
            if (!source16 || !target16)
                continue;
            sourceFolder = *source16;
            targetFolder = *target16;
            wide = true;
        } else {
            continue;
        }
        // The lines follow the folder paths.
        const std::size_t linesStart = group.find(wide ? "</TrgPathW>" : "</TrgPathA>");
        for (const std::string& line : Elements(group.substr(linesStart), "Line")) {
            PauseEvery(lines);
            SequentialReader fields(line);
            auto name = fields.Next(wide ? "FileNameW" : "FileNameA");
            if (!name)
                continue;
            std::u16string name16;
            if (wide) {
                auto decoded = HexPath(*name);
                if (!decoded)
                    continue;
                name16 = *decoded;
            } else {
                name16 = platform::Utf16FromAnsi(*name);
            }
            auto fileId = fields.Next("FID");
            if (!fileId)
                continue;
            ModuleFileEntry entry;
            entry.m_groupId = request->m_groupId;
            entry.m_source = sourceFolder + name16;
            entry.m_target = targetFolder + name16;
            entry.m_fileId = *fileId;
            entry.m_wide = wide;
            entry.m_size = SizeOf(line.substr(line.find("</FID>")));
            request->m_files.push_back(std::move(entry));
        }
    }
    return request;
}

// ---------------------------------------------------------------- jobs

ModuleDownloads::ModuleDownloads(Trace& trace, CLibAgent& agent, ModuleLink& link,
                                 const platform::FileSystem& files, GroupIdMap& groups)
    : m_trace(trace), m_agent(agent), m_link(link), m_files(files), m_groups(groups) {}

void ModuleDownloads::LibDownloadFiles(const std::string& moduleName, const std::string& text) {
    std::uint16_t id = 0;
    if (!m_agent.GetLibId(moduleName, id))
        return;
    Run(moduleName, ReadFileRequest(text));
}

void ModuleDownloads::LibDownloadFolders(const std::string& moduleName, const std::string& text) {
    std::uint16_t id = 0;
    if (!m_agent.GetLibId(moduleName, id))
        return;
    Run(moduleName, ReadFolderRequest(text));
}

bool ModuleDownloads::MakeEmptyFile(const std::u16string& path, std::uint32_t& error) {
    // Missing parent folders first, one level after the other.
    for (std::size_t cut = path.find(u'\\', 3); cut != std::u16string::npos;
         cut = path.find(u'\\', cut + 1)) {
        const std::u16string folder = path.substr(0, cut);
        if (m_files.GetAttributes(platform::WindowsPath(folder)) ==
            platform::kInvalidFileAttributes)
            m_files.CreateFolder(platform::WindowsPath(folder));
    }
    auto file = m_files.OpenFile(platform::WindowsPath(path), platform::FileAccess::Write,
                                 platform::CreateDisposition::CreateAlways);
    if (!file) {
        error = platform::LastError();
        if (error == 0)
            error = platform::win32::kPathNotFound;
        return false;
    }
    return true;
}

void ModuleDownloads::Run(const std::string& moduleName,
                          const std::optional<ModuleTransferRequest>& request) {
    std::uint16_t whoId = 0;
    if (!request || !m_agent.GetLibId(moduleName, whoId))
        return;
    std::vector<ModuleFileEntry> zero, large, normal;
    for (const ModuleFileEntry& entry : request->m_files) {
        const std::string& size = entry.m_size;
        if (size == "0")
            zero.push_back(entry);
        else if ((static_cast<unsigned long long>(ReadDecimal(size)) >> 32) != 0)
            large.push_back(entry);
        else
            normal.push_back(entry);
    }
    if (zero.empty() && large.empty() && normal.empty())
        return;
    const std::uint32_t multiId = m_link.NextRunningId();
    const int groupId = static_cast<int>(ReadDecimal(request->m_groupId));
    const auto hex = [](const std::u16string& path) { return platform::HexFromUtf16(path); };
    const auto ids = [&](const char* command, const ModuleFileEntry& entry) {
        char head[192];
        std::snprintf(head, sizeof head,
                      "<ZEVMSG><DynamicLibCmd>%s</DynamicLibCmd><MultiID>%d</MultiID><SingleID>%d"
                      "</SingleID>",
                      command, groupId, static_cast<int>(ReadDecimal(entry.m_fileId)));
        return std::string(head);
    };
    const auto stopAll = [&] {
        zero.clear();
        large.clear();
        normal.clear();
    };

    for (std::size_t i = 0; i < zero.size(); ++i) {
        const ModuleFileEntry& entry = zero[i];
        std::uint32_t error = 0;
        if (MakeEmptyFile(entry.m_target, error)) {
            m_agent.SendToLib(moduleName, ids("DownLoadFileZero", entry) + "<SrcW>" +
                                              hex(entry.m_source) + "</SrcW><TrgW>" +
                                              hex(entry.m_target) + "</TrgW></ZEVMSG>");
            continue;
        }
        char code[96];
        std::snprintf(code, sizeof code,
                      "<ExceptionCode>%d</ExceptionCode><WhereError>LocalSite</WhereError>",
                      static_cast<int>(error));
        m_agent.SendToLib(moduleName, ids("DownloadFileException", entry) + code + "<SrcW>" +
                                          hex(entry.m_source) + "</SrcW><TrgW>" +
                                          hex(entry.m_target) + "</TrgW></ZEVMSG>");
        if (!request->m_continueOnError) {
            stopAll();
            break;
        }
    }
    for (std::size_t i = 0; i < large.size(); ++i) {
        const ModuleFileEntry& entry = large[i];
        // The volume of the target's drive letter: the file itself does not exist yet.
        const std::u16string root = entry.m_target.substr(0, 3);
        if (m_files.CanHoldLargeFiles(platform::WindowsPath(root)).value_or(false)) {
            normal.push_back(entry);
            continue;
        }
        m_agent.SendToLib(moduleName, ids("DownloadFileException_NonNtfs", entry) +
                                          "<WhereError>LocalSite</WhereError><SrcW>" +
                                          hex(entry.m_source) + "</SrcW><TrgW>" +
                                          hex(entry.m_target) + "</TrgW></ZEVMSG>");
        if (!request->m_continueOnError) {
            stopAll();
            break;
        }
    }
    if (normal.empty())
        return;
    m_groups.Add(multiId, static_cast<std::uint32_t>(groupId));
    std::vector<FileListEntry> list;
    for (const ModuleFileEntry& entry : normal) {
        const std::uint32_t singleId = m_link.NextRunningId();
        // The W form travels as text of this code page too, and back: one form for both.
        const std::u16string source =
            entry.m_wide ? platform::Utf16FromAnsi(platform::AnsiFromUtf16(entry.m_source))
                         : entry.m_source;
        m_link.AddTransfer(MakeModuleEntry(
            singleId, multiId, whoId, static_cast<std::uint32_t>(groupId),
            static_cast<std::uint32_t>(ReadDecimal(entry.m_fileId)), entry.m_target, source));
        list.push_back({singleId, source});
    }
    PX_TRACE(m_trace, TraceChannel::Transfer,
             "Lib_DownLoad_1(): Total file requested to download: %d",
             static_cast<int>(list.size()));
    m_link.SendModuleDownload(multiId, whoId, request->m_continueOnError, list);
}

bool ModuleDownloads::FetchModules(const std::vector<std::pair<std::string, std::string>>& pairs) {
    return Fetch(pairs, kWhoModuleFetch);
}

bool ModuleDownloads::FetchNetworkProgram(const std::string& remotePath,
                                          const std::string& localPath) {
    return Fetch({{remotePath, localPath}}, kWhoInstallFetch);
}

bool ModuleDownloads::Fetch(const std::vector<std::pair<std::string, std::string>>& pairs,
                            std::uint16_t whoId) {
    if (pairs.empty())
        return false;
    const std::uint32_t multiId = m_link.NextRunningId();
    m_groups.Add(multiId, 0);
    std::vector<FileListEntry> list;
    std::uint32_t n = 0;
    for (const auto& [remote, local] : pairs) {
        const std::uint32_t singleId = m_link.NextRunningId();
        const std::u16string remote16 = platform::Utf16FromAnsi(remote);
        m_link.AddTransfer(MakeModuleEntry(singleId, multiId, whoId, 0, ++n,
                                           platform::Utf16FromAnsi(local), remote16));
        list.push_back({singleId, remote16});
    }
    return m_link.SendModuleDownload(multiId, whoId, false, list);
}

} // namespace pontix
