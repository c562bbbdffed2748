#include "pontix/app_service_link.h"

#include "app/frame_messages.h"

#include <filesystem>
#include <system_error>

namespace pontix {

namespace {

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool IsWindowsPath(const std::string& path) {
    return path.size() >= 2 && path[1] == ':';
}

} // namespace

AppServiceLink::AppServiceLink(Trace& trace, LinkTransport& link, MainThreadMailbox& mailbox,
                               RemoteFileHooks& files, RemoteFolderStore& folders,
                               const platform::PathTranslator& paths, std::atomic<bool>& hostsAbort)
    : m_trace(trace), m_link(link), m_mailbox(mailbox), m_files(files), m_folders(folders),
      m_paths(paths), m_hostsAbort(hostsAbort) {}

bool AppServiceLink::DeviceOn() {
    return m_link.State().m_pZev.Get() != nullptr;
}

bool AppServiceLink::RemoteAppOn() {
    // On line for the client programs means the other PC has answered our login too.
    RemoteFileService* service = m_files.Service();
    return m_link.State().m_fRemoteAppOn.load() != 0 && service && service->Client().LoggedIn();
}

bool AppServiceLink::LinkConnected() {
    return m_link.State().connected.load() != 0;
}

int AppServiceLink::PeerMode() {
    return m_link.State().peerMode.load();
}

bool AppServiceLink::RemoteNetworkMode() {
    return m_link.State().networkNoticeShown.load();
}

std::uint64_t AppServiceLink::FramesRead() {
    return m_link.Receiver().FramesRead();
}

bool AppServiceLink::RemoteHighSpeed() {
    return m_link.State().remoteHighSpeed.load();
}

bool AppServiceLink::LocalHighSpeed() {
    return m_link.State().localHighSpeed.load();
}

void AppServiceLink::SetTrafficBlock(bool on) {
    m_link.State().pause.store(on);
}

void AppServiceLink::ClearTxRxQueue() {
    if (m_clearQueues)
        m_clearQueues();
}

bool AppServiceLink::IssueExtraXml(const std::string& xml, bool wake) {
    RemoteFileService* service = m_files.Service();
    if (service == nullptr)
        return false;
    const bool sent = service->Client().ExtraXml(xml, true);
    if (wake)
        m_link.State().readStop.store(true);
    return sent;
}

std::optional<std::uint64_t> AppServiceLink::LastListingFreeSpace() {
    RemoteFileService* service = m_files.Service();
    if (service == nullptr)
        return std::nullopt;
    return service->Client().RemoteListing().m_freeBytes;
}

std::map<std::uint32_t, std::u16string> AppServiceLink::RemoteSpecialFolders() {
    return m_folders.All();
}

void AppServiceLink::PostClose() {
    m_mailbox.PostFrameMessage(frame_message::kClose, 0, 0);
}

void AppServiceLink::PostShowWindow(bool show) {
    m_mailbox.PostFrameMessage(frame_message::kShowWindow, show ? 1 : 0, 0);
}

void AppServiceLink::ClearLoginFlag() {
    // The client kernel forgets the login itself when the link goes down.
}

std::string AppServiceLink::Native(const std::string& path) const {
    if (!IsWindowsPath(path))
        return path;
    return m_paths.ToNative(path).value_or(path);
}

bool AppServiceLink::StartProgram(const std::string& path,
                                  const std::vector<std::string>& arguments,
                                  const std::string& workingFolder) {
    std::vector<std::string> argv{Native(path)};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto process = platform::Process::Start(argv, workingFolder.empty() ? std::string()
                                                                        : Native(workingFolder));
    if (!process) {
        PX_TRACE(m_trace, TraceChannel::Pipe, "AppServiceLink: %s could not be started",
                 argv[0].c_str());
        return false;
    }
    const std::string name = Upper(std::filesystem::path(argv[0]).filename().string());
    std::lock_guard lock(m_processLock);
    m_started.erase(name);
    m_started.emplace(name, std::move(*process));
    return true;
}

bool AppServiceLink::OpenOrStart(const std::string& path, const std::vector<std::string>& arguments,
                                 const std::string& workingFolder) {
    const std::string native = Native(path);
    if (native.find('/') == std::string::npos || platform::IsProgramFile(native))
        return StartProgram(path, arguments, workingFolder);
    if (!platform::OpenDocument(native)) {
        PX_TRACE(m_trace, TraceChannel::Pipe, "AppServiceLink: %s could not be opened",
                 native.c_str());
        return false;
    }
    return true;
}

bool AppServiceLink::FileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(Native(path), error);
}

bool AppServiceLink::ProgramRunning(const std::string& fileName) {
    std::lock_guard lock(m_processLock);
    const auto found = m_started.find(Upper(fileName));
    if (found == m_started.end())
        return false;
    if (found->second.Wait(0)) {
        m_started.erase(found);
        return false;
    }
    return true;
}

} // namespace pontix
