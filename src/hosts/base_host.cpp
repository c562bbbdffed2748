#include "hosts/base_host.h"

#include "platform/file_system.h"
#include "platform/text_encoding.h"
#include "platform/win32_error.h"

namespace pontix {

namespace {

constexpr unsigned kDeleteFailReasonId = 61471;

} // namespace

CBaseHost::CBaseHost(const HostServices& services)
    : m_services(services), m_hostTexts(services.m_texts, services.m_shared, services.m_trace) {}

CBaseHost::~CBaseHost() = default;

std::string CBaseHost::RemoveEmptiedFolder(const std::u16string& folder) {
    return EmptiedFolderResult(folder, Files().RemoveFolder(folder));
}

std::string CBaseHost::EmptiedFolderResult(const std::u16string& folder, bool removed) const {
    const std::uint32_t code = platform::LastError();
    if (removed || code == platform::win32::kDirNotEmpty)
        return {};
    return HostTexts::Format(
        ErrorTexts().Load("IDS_VARDO_MSG_ERR_DELETE_FAIL_REASON", kDeleteFailReasonId),
        {platform::AnsiFromUtf16(folder), ErrorTexts().GetSystemErrorText(code)});
}

uint64_t CBaseHost::GetFileSize(const std::string& path) {
    auto info = Files().GetInfo(path);
    if (!info || (info->attributes & platform::attr::kDirectory))
        return 0;
    return info->size;
}

std::string CBaseHost::MakeDirectory(const std::string&, const std::u16string&) {
    return {};
}

std::string CBaseHost::CopyMultiFile_Download(const std::string&, std::vector<TransferItem>&,
                                              bool) {
    return {};
}

std::string CBaseHost::CopyMultiFile_Upload(const std::string&, std::vector<TransferItem>&, bool) {
    return {};
}

std::string CBaseHost::RenameW(const std::u16string&, const std::u16string&) {
    return {};
}

std::string CBaseHost::Rename(const std::string&, const std::string&) {
    return {};
}

NetList CBaseHost::GetShareFolders(const std::string&, int& status) {
    status = 0;
    return {};
}

std::vector<CNetItem> CBaseHost::GetShareList(const std::string&, const std::string&) {
    return {};
}

std::vector<CDriveItem> CBaseHost::GetDriveList() {
    return {};
}

FileList CBaseHost::GetFileList(const std::string&, const std::u16string&, bool) {
    return {};
}

std::string CBaseHost::CopyChildTree(const std::string&, const std::u16string&, bool, bool) {
    return {};
}

std::string CBaseHost::CopyOneFile(const std::string&, const std::u16string&, bool) {
    return {};
}

std::string CBaseHost::DeleteOneFile(const std::string&, const std::u16string&, bool&) {
    return {};
}

std::string CBaseHost::DeleteChildTree(const std::string&, const std::u16string&, bool&) {
    return {};
}

std::vector<CNetItem> CBaseHost::GetServerList() {
    return {};
}

bool CBaseHost::IsAborted() const {
    if (!Shared().m_abort && Interaction().CancelRequested())
        Shared().m_abort = true;
    return Shared().m_abort;
}

} // namespace pontix
