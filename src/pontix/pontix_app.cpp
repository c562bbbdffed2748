#include "pontix/pontix_app.h"

#include "app/frame_messages.h"
#include "platform/tick_count.h"
#include "platform/version.h"

#include <filesystem>
#include <system_error>
#include <thread>

namespace pontix {

namespace {

using std::chrono::milliseconds;
constexpr milliseconds kLinkThreadExitBound{2000};

std::string WithTrailingSlash(std::string path) {
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

} // namespace

CPontixApp::CPontixApp(Trace& trace, MainThreadMailbox& mailbox, BridgeProvider& provider,
                       InstanceLocks& locks, Folders folders, LinkHooks* services)
    : m_trace(trace), m_mailbox(mailbox), m_locks(locks), m_folders(std::move(folders)),
      m_services(services ? *services : m_absentServices),
      m_link(trace, mailbox, provider, *this, platform::TickCount()) {}

CPontixApp::~CPontixApp() {
    if (!m_exited)
        ExitInstance();
    // A link thread that overstayed its bound still calls into this object, its link and
    // the services behind it: nothing of them is freed before it has ended.
    m_link.WaitGivenUpThreads();
}

void CPontixApp::SetExitCode(ExitCode code) {
    int expected = static_cast<int>(ExitCode::Normal);
    m_exitCode.compare_exchange_strong(expected, static_cast<int>(code));
}

bool CPontixApp::InitInstance(const std::vector<std::string>& arguments) {
    m_mailbox.Bind([this](const FrameMessage& message) { return HandleMessage(message); });

    if (arguments.size() > 2 && arguments[1] == "Driver" && !arguments[2].empty())
        m_driveLetter = arguments[2][0];
    PX_TRACE(m_trace, TraceChannel::General, "PX::InitInstance(): drive letter [%c]",
             m_driveLetter ? m_driveLetter : ' ');

    // Linux is neither of the old Windows families: the full (not legacy) form runs.
    m_osClass = 7;
    m_legacyMode = false;

    m_strInstanceMutexName = std::string(kInstanceMutexBase) + "_";
    if (m_driveLetter)
        m_strInstanceMutexName += m_driveLetter;
    bool existed = false;
    m_hAppMutex = m_locks.Create(m_strInstanceMutexName, existed);
    if (!m_hAppMutex) {
        m_fAnotherInstance = true;
        SetExitCode(existed ? ExitCode::AnotherInstance : ExitCode::StartFailed);
        PX_TRACE(m_trace, TraceChannel::General,
                 "PX::InitInstance(): same mutex name (%s) existed, exit myself...",
                 m_strInstanceMutexName.c_str());
        return false;
    }

    SetUpFolders();
    if (RelocateFromRemovableMedia(arguments))
        return false;
    m_fileVersion = platform::ProgramVersion();
    m_productVersion = m_fileVersion;
    const std::filesystem::path program(m_folders.programPath);
    std::filesystem::path help = program.filename();
    help.replace_extension("txt");
    m_strHelpPath = m_strRelocationFolder + help.string();

    m_link.State().userInterfaceBuilt.store(true);

    bool titleExisted = false;
    m_hMutex = m_locks.Create(kApplicationTitle, titleExisted);
    if (titleExisted) {
        std::swap(m_strLineName, m_strOtherLineName);
        m_fFirstInstance = false;
    }
    m_link.SetLineName(m_strLineName);

    const auto started = m_link.StartThreads();
    PX_TRACE(m_trace, TraceChannel::General,
             "CreateThread-ThreadZevTxLine_xp2k,%d ThreadZev,%d ThreadZevRxData,%d "
             "ThreadZevTxFileData,%d",
             started.txLine, started.deviceWatch, started.rxData, started.txFileData);
    if (!started.txLine || !started.deviceWatch)
        PX_TRACE(m_trace, TraceChannel::General, "Create Thread Failed!");
    std::this_thread::sleep_for(milliseconds(100));

    m_link.State().startupComplete.store(true);
    DeleteOldTemporaryFiles();
    PX_TRACE(m_trace, TraceChannel::General, "PX::InitInstance(): (m_fRemoteAppOn=%d) leave... ",
             m_link.State().m_fRemoteAppOn.load());
    return true;
}

void CPontixApp::SetUpFolders() {
    const std::string temporaryPath = WithTrailingSlash(m_folders.temporaryPath);
    m_strTempFolder = temporaryPath + "QRN_Temp/";
    std::error_code error;
    std::filesystem::create_directories(temporaryPath + "QRNX", error);
    m_strRelocationFolder = error ? temporaryPath : temporaryPath + "QRNX/";
    std::filesystem::create_directories(m_strTempFolder, error);
}

bool CPontixApp::RelocateFromRemovableMedia(const std::vector<std::string>& arguments) {
    const std::string& own = m_folders.programPath;
    if (own.empty() || !m_folders.onRemovableMedia || !m_folders.onRemovableMedia(own))
        return false;
    const std::filesystem::path program(own);
    const std::filesystem::path target =
        std::filesystem::path(m_strRelocationFolder) / program.filename();
    std::error_code error;
    if (std::filesystem::equivalent(program, target, error) || target == program)
        return false;
    // An existing copy may be read-only: make it writable before overwriting it.
    auto makeWritable = [](const std::filesystem::path& path) {
        std::error_code ignored;
        if (std::filesystem::exists(path, ignored))
            std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add, ignored);
    };
    makeWritable(target);
    std::filesystem::copy_file(program, target, std::filesystem::copy_options::overwrite_existing,
                               error);
    if (error) {
        PX_TRACE(m_trace, TraceChannel::General,
                 "PX::InitInstance(): copy to %s failed (%s), run from the media", target.c_str(),
                 error.message().c_str());
        return false; // start-up goes on from the media
    }
    std::filesystem::path companion = program;
    companion.replace_extension("txt");
    std::filesystem::path companionTarget = target;
    companionTarget.replace_extension("txt");
    makeWritable(companionTarget);
    std::error_code ignored;
    std::filesystem::copy_file(companion, companionTarget,
                               std::filesystem::copy_options::overwrite_existing, ignored);
    m_hAppMutex.reset();
    // The copy gets the same arguments, so it serves the same bridge letter.
    std::vector<std::string> argv = arguments;
    if (argv.empty())
        argv.push_back(target.string());
    else
        argv[0] = target.string();
    if (m_folders.startProgram)
        m_folders.startProgram(argv);
    PX_TRACE(m_trace, TraceChannel::General,
             "PX::InitInstance(): copy myself to somewhere (%s) and exit myself...",
             target.c_str());
    return true;
}

void CPontixApp::DeleteOldTemporaryFiles() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(m_strTempFolder, error)) {
        std::error_code ignored;
        if (entry.is_regular_file(ignored) || entry.is_symlink(ignored))
            std::filesystem::remove(entry.path(), ignored);
    }
}

std::intptr_t CPontixApp::HandleMessage(const FrameMessage& message) {
    switch (message.id) {
    case frame_message::kClose:
        m_closeRequested.store(true);
        break;
    case frame_message::kDeviceCheck:
        m_link.DeviceCheck();
        break;
    case frame_message::kLinkEvent:
        m_link.HandleLinkEvent(static_cast<std::uint16_t>(message.wParam));
        break;
    case frame_message::kLoggedIn:
        // An answer that arrives after the link went down again opens nothing.
        if (m_link.State().m_fRemoteAppOn.load() != 0)
            m_services.OnLoginAnswered();
        break;
    case frame_message::kReloadModules:
        m_services.ReloadModules();
        break;
    case frame_message::kTransferIndicator:
        if (message.wParam == frame_message::kTransferIndicatorLamp)
            m_transferIndicator.store(message.lParam != 0);
        break;
    default:
        break;
    }
    if (message.id != frame_message::kClose)
        m_services.WindowMessage(message);
    return 0;
}

bool CPontixApp::PumpMessages(std::chrono::milliseconds wait) {
    if (!m_closeRequested.load())
        m_mailbox.Pump(wait);
    return !m_closeRequested.load();
}

void CPontixApp::RunMessageLoop() {
    while (PumpMessages(milliseconds(200))) {
    }
}

void CPontixApp::DoLogout() {
    if (m_link.State().m_fRemoteAppOn.load() == 0)
        return;
    m_services.QueueLogout(m_strLineName);
    m_mailbox.PostFrameMessage(frame_message::kRemoteListChanged, 0, 0);
}

int CPontixApp::ExitInstance() {
    if (m_exited)
        return m_exitCode.load();
    m_exited = true;
    PX_TRACE(m_trace, TraceChannel::General, "PX::ExitInstance(): start");
    if (!m_fAnotherInstance) {
        DoLogout();
        std::this_thread::sleep_for(milliseconds(200)); // lets the logout reach the bridge
    }
    PX_TRACE(m_trace, TraceChannel::General, "PX::ExitInstance(): stop the link threads");
    // No worker may wait for the main thread from now on.
    m_mailbox.Close();
    m_link.ClearRunFlags();
    m_link.WaitThreads(kLinkThreadExitBound);
    PX_TRACE(m_trace, TraceChannel::General, "PX::ExitInstance(): delete the engine");
    // A thread that was given up keeps its own reference to the engine.
    m_link.State().m_pZev.Set(nullptr);
    if (m_link.ThreadsGivenUp()) {
        // The transmit line owns the last frame sent and may still be writing it: the
        // queues go with the link, once that thread has ended.
        PX_TRACE(m_trace, TraceChannel::General,
                 "PX::ExitInstance(): a link thread still runs, the queues stay");
    } else {
        m_link.Queues().ClearAllQueues();
        m_link.Queues().m_pLastSendBackUp.reset();
    }
    m_hMutex.reset();
    if (m_hAppMutex)
        m_hAppMutex.reset();
    else
        PX_TRACE(m_trace, TraceChannel::General, "PX::m_hAppMutex is NULL");
    PX_TRACE(m_trace, TraceChannel::General, "PX::ExitInstance(): end, exit code %d",
             m_exitCode.load());
    return m_exitCode.load();
}

void CPontixApp::CleanFunction() {
    PX_TRACE(m_trace, TraceChannel::General, "PX::CleanFunction start...");
    SetExitCode(ExitCode::NoBridge);
    LinkState& state = m_link.State();
    // Several link threads may find the bridge gone; the client programs hear it once,
    // before the program closes.
    if (!state.appExiting.exchange(true))
        m_services.CleanFunction();
    PX_TRACE(m_trace, TraceChannel::General, "PX::CleanFunction m_pZev start...");
    state.m_pZev.Set(nullptr);
    PX_TRACE(m_trace, TraceChannel::General, "PX::CleanFunction m_pZev end...");
    state.runDeviceWatch.store(false);
    state.runTxFileData.store(false);
    state.runRxData.store(false);
    state.runTxLine.store(false);
    state.connected.store(0);
    state.localHighSpeed.store(false);
    m_link.ClearLink();
    m_services.CompletePendingRemote(0);
    if (state.m_fRemoteAppOn.load() == 1) {
        m_link.RemoteOffline();
        state.m_fRemoteAppOn.store(0);
    }
    m_services.CompletePendingRemote(0);
    m_mailbox.PostFrameMessage(frame_message::kClose, 0, 0);
    PX_TRACE(m_trace, TraceChannel::General, "PX::CleanFunction end...");
}

void CPontixApp::ClearTxRxQueue() {
    PX_TRACE(m_trace, TraceChannel::General,
             "PX::ClearTxRxQueue().enter.(ServerNode,ServerNodeNotify)");
    m_link.ClearLink();
    m_services.CompletePendingRemote(0);
    m_services.CompletePendingRemote(0);
    PX_TRACE(m_trace, TraceChannel::General, "PX::ClearTxRxQueue().leave.");
}

bool CPontixApp::QueueLogin(const std::string& lineName) {
    return m_services.QueueLogin(lineName);
}
bool CPontixApp::QueueLogout(const std::string& lineName) {
    return m_services.QueueLogout(lineName);
}
void CPontixApp::OnLoggedIn() {
    m_services.OnLoggedIn();
}
void CPontixApp::EmptyKernels() {
    m_services.EmptyKernels();
}
void CPontixApp::CompletePendingRemote(int code) {
    m_services.CompletePendingRemote(code);
}
bool CPontixApp::ProgressDialogOpen() {
    return m_services.ProgressDialogOpen();
}
void CPontixApp::OnRemoteOffline() {
    m_services.OnRemoteOffline();
}
bool CPontixApp::ModuleCommandRunning() {
    return m_services.ModuleCommandRunning();
}
bool CPontixApp::SendModules(const std::string& xml) {
    return m_services.SendModules(xml);
}
void CPontixApp::OnNetworkModeNotice() {
    m_services.OnNetworkModeNotice();
}
void CPontixApp::NoticeBadConnection() {
    m_services.NoticeBadConnection();
}
void CPontixApp::OnEngineInService() {
    m_services.OnEngineInService();
}
void CPontixApp::SendDriveList() {
    m_services.SendDriveList();
}
std::optional<std::size_t> CPontixApp::FillTxQueue(std::size_t limit) {
    return m_services.FillTxQueue(limit);
}
void CPontixApp::WindowMessage(const FrameMessage& message) {
    m_services.WindowMessage(message);
}

} // namespace pontix
