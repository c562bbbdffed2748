// The link's side of the main thread: start and stop of the threads, the device check, the
// link events and the remote-off-line handling.
#include "app/frame_messages.h"
#include "link/link_transport.h"

#include <thread>
#include <utility>

namespace pontix {

namespace {

namespace st = link_event;

const char* const kRemoteOfflineXml =
    "<ZEVMSG><DynamicLibCmd>SkarrowRemoteOffline</DynamicLibCmd></ZEVMSG>";
const char* const kQuitXml = "<ZEVMSG><DynamicLibCmd>SkarrowQuit</DynamicLibCmd></ZEVMSG>";

constexpr std::uint32_t kNoLinkEvent = 0xFFFFFFFF;

bool IsWorkingCode(std::uint16_t code) {
    switch (code) {
    case 0:
    case 13:
    case 14:
    case 18:
    case 19:
    case st::kFramesAccepted:
    case st::kFramesWaiting:
    case st::kOneFrameWanted:
        return true;
    default:
        return false;
    }
}

} // namespace

LinkTransport::LinkTransport(Trace& trace, MainThreadMailbox& mailbox, BridgeProvider& provider,
                             LinkHooks& hooks, std::uint32_t firstSessionId, Options options)
    : m_trace(trace), m_mailbox(mailbox), m_provider(provider), m_hooks(hooks),
      m_queues(firstSessionId), m_rx(m_queues, trace, options.batchPause) {}

LinkTransport::~LinkTransport() {
    ClearRunFlags();
    WaitThreads(std::chrono::milliseconds(2000));
    WaitGivenUpThreads();
}

void LinkTransport::SetLineName(std::string name) {
    std::lock_guard lock(m_lineNameLock);
    m_lineName = std::move(name);
}

std::string LinkTransport::LineName() const {
    std::lock_guard lock(m_lineNameLock);
    return m_lineName;
}

LinkTransport::StartResult LinkTransport::StartThreads() {
    m_stopRequested.ResetEvent();
    m_state.runTxLine.store(true);
    m_state.runDeviceWatch.store(true);
    m_state.runRxData.store(true);
    m_state.runTxFileData.store(true);
    StartResult started;
    started.txLine = m_txLine.Start("ThreadZevTxLine_xp2k", [this] { ThreadZevTxLine_xp2k(); });
    started.deviceWatch = m_deviceWatch.Start("ThreadZev", [this] { ThreadZev(); });
    started.rxData = m_rxData.Start("ThreadZevRxData", [this] { ThreadZevRxData(); });
    started.txFileData =
        m_txFileData.Start("ThreadZevTxFileData", [this] { ThreadZevTxFileData(); });
    return started;
}

void LinkTransport::ClearRunFlags() {
    m_state.runDeviceWatch.store(false);
    m_state.runTxFileData.store(false);
    m_state.runRxData.store(false);
    m_state.runTxLine.store(false);
    m_stopRequested.Set();
    m_queues.m_rxDataArrived.Set();
    m_queues.m_txDataArrived.Set();
}

void LinkTransport::WaitThreads(std::chrono::milliseconds timeout) {
    for (WorkerThread* thread : {&m_txLine, &m_txFileData, &m_rxData, &m_deviceWatch}) {
        if (thread->Started())
            thread->WaitThreadExit(timeout, m_trace);
    }
}

bool LinkTransport::ThreadsGivenUp() const {
    for (const WorkerThread* thread : {&m_txLine, &m_txFileData, &m_rxData, &m_deviceWatch}) {
        if (thread->GivenUpAndRunning())
            return true;
    }
    return false;
}

void LinkTransport::WaitGivenUpThreads() {
    for (const WorkerThread* thread : {&m_txLine, &m_txFileData, &m_rxData, &m_deviceWatch}) {
        if (!thread->GivenUpAndRunning())
            continue;
        PX_TRACE(m_trace, TraceChannel::General,
                 "PX::a link thread given up still runs: waiting for its end before freeing");
        thread->WaitGivenUpEnd();
    }
}

void LinkTransport::ClearLink() {
    m_hooks.EmptyKernels();
    m_queues.ClearAllQueues();
}

void LinkTransport::RemoteOffline() {
    m_hooks.SendModules(kRemoteOfflineXml);
    ClearLink();
    m_hooks.OnRemoteOffline();
}

void LinkTransport::DeviceCheck() {
    for (int i = 0; i < 500 && !m_state.startupComplete.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::lock_guard lock(m_deviceCheckLock);
    PX_TRACE(m_trace, TraceChannel::General, "Check6511_xp2k()-start");
    if (const std::shared_ptr<LinkEngine> engine = m_state.m_pZev.Get()) {
        if (engine->sys_TestUnitReady_1() != 0) {
            m_hooks.CleanFunction();
            PX_TRACE(m_trace, TraceChannel::General, "Check6511_xp2k()-end.1");
            return;
        }
        std::uint8_t presence[8] = {};
        if (engine->zev_GetState(5, 0, presence) == 0) {
            if ((presence[0] << 8 | presence[1]) != kPeerPresentWord) {
                m_state.peerPresent.store(0);
                ClearLink();
                if (m_state.m_fRemoteAppOn.load() == 1)
                    RemoteOffline();
                m_state.m_fRemoteAppOn.store(0);
                m_state.connected.store(0);
                m_mailbox.PostFrameMessage(frame_message::kLinkEvent, st::kNotBridgeMode, 0);
                PX_TRACE(m_trace, TraceChannel::General, "Check6511_xp2k()-end.1");
                return;
            }
            m_state.peerPresent.store(1);
        }
        PX_TRACE(m_trace, TraceChannel::General, "Check6511_xp2k()-end.1");
        return;
    }
    if (m_state.appExiting.load()) {
        PX_TRACE(m_trace, TraceChannel::General, "Check6511_xp2k()-end.2");
        return;
    }
    const std::vector<char> bridges = m_provider.ScanBridges();
    if (bridges.empty()) {
        m_hooks.CleanFunction();
        PX_TRACE(m_trace, TraceChannel::General, "Check6511_xp2k()-end.2");
        return;
    }
    bool highSpeed = false;
    std::unique_ptr<LinkEngine> engine = m_provider.TakeIntoService(bridges.front(), highSpeed);
    PX_TRACE(m_trace, TraceChannel::General, "Check6511_xp2k(): fInitOk: %d", engine ? 1 : 0);
    if (!engine) {
        m_state.m_pZev.Set(nullptr);
        m_hooks.CleanFunction();
        PX_TRACE(m_trace, TraceChannel::General, "Check6511_xp2k()-end.2");
        return;
    }
    if (highSpeed)
        m_state.localHighSpeed.store(true);
    m_hooks.OnEngineInService();
    m_state.m_pZev.Set(std::move(engine));
    PX_TRACE(m_trace, TraceChannel::General, "Check6511_xp2k()-end.2");
}

void LinkTransport::HandleLinkEvent(std::uint16_t code) {
    if (code == m_lastLinkEvent)
        return;
    m_lastLinkEvent = code;
    PX_TRACE(m_trace, TraceChannel::General, "PX::link event [0x%04X] (m_fRemoteAppOn=%d)", code,
             m_state.m_fRemoteAppOn.load());

    auto goOffline = [&](int completeCode, unsigned waitMs) {
        if (m_hooks.ProgressDialogOpen()) {
            m_hooks.CompletePendingRemote(completeCode);
            std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        }
        if (m_state.m_fRemoteAppOn.load() == 1)
            RemoteOffline();
        m_state.m_fRemoteAppOn.store(0);
        m_state.connected.store(0);
        m_state.remoteHighSpeed.store(false);
    };
    auto tellModules = [&](const char* xml, unsigned pauseMs) {
        if (m_hooks.ModuleCommandRunning() && !m_hooks.SendModules(xml))
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    };

    if (IsWorkingCode(code)) {
        if (m_state.m_fRemoteAppOn.load() != 0)
            return;
        if (const std::shared_ptr<LinkEngine> engine = m_state.m_pZev.Get()) {
            bool local = m_state.localHighSpeed.load(), remote = m_state.remoteHighSpeed.load();
            engine->zev_CheckSpeed(local, remote);
            m_state.localHighSpeed.store(local);
            m_state.remoteHighSpeed.store(remote);
        }
        if (m_state.peerPresent.load() && m_hooks.QueueLogin(LineName())) {
            m_hooks.OnLoggedIn();
            m_state.m_fRemoteAppOn.store(1);
            m_state.connected.store(1);
        } else {
            // Not logged in yet (a device check may have cleared the peer-present flag just
            // before): the next report of the same working code must try again, or the
            // link would stay down while the bridge keeps saying it works.
            m_lastLinkEvent = kNoLinkEvent;
        }
    } else if (code == 10 || code == 11 || code == st::kLinkDown) {
        m_state.peerMode.store(3);
        goOffline(10, 100);
        tellModules(kRemoteOfflineXml, 50);
    } else if (code == st::kOtherQuit) {
        goOffline(12, 100);
        tellModules(kQuitXml, 50);
        m_mailbox.PostFrameMessage(frame_message::kClose, 0, 0);
    } else if (code == 15 || code == st::kNotBridgeMode) {
        if (m_hooks.ProgressDialogOpen()) {
            m_hooks.CompletePendingRemote(13);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        RemoteOffline();
        m_state.m_fRemoteAppOn.store(0);
        m_state.connected.store(0);
        m_state.remoteHighSpeed.store(false);
        tellModules(kRemoteOfflineXml, 100);
        if (!m_state.networkNoticeShown.exchange(true))
            m_hooks.OnNetworkModeNotice();
    }
}

} // namespace pontix
