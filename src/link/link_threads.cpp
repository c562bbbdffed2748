// The four link threads and the batches the transmit line runs.
#include "app/frame_messages.h"
#include "link/link_transport.h"
#include "platform/tick_count.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace pontix {

namespace {

namespace st = link_event;
using frame_message::kDeviceCheck;
using frame_message::kLinkEvent;

constexpr unsigned kIdleTooLongMs = 500;
constexpr unsigned kNoEngineCloseMs = 5000;
constexpr int kNoEnginePasses = 100;
constexpr int kMaxResendRequests = 5;
// Consecutive failed reads after which a receive batch gives the line back to the poll, so a
// bridge that keeps failing cannot hold the transmit line in one batch for ever.
constexpr int kMaxFailedReadsPerBatch = 16;
constexpr std::uint16_t kBlockSize = 512;
// An idle link is asked for its state at this pace once it has been still for kFastPaceMs;
// busy, it is asked after every millisecond. The pace bounds how long a frame of the other
// PC waits in the bridge after a still spell, and is far inside the bridge's own link
// time-out (seconds) and the half second of idle answers that counts as link down.
constexpr unsigned kQuietPollMs = 15;
constexpr unsigned kFastPaceMs = 200;
// The device watch's full pass: drive mask and transfer indicator.
constexpr unsigned kDeviceWatchPassMs = 1001;
// Idle passes of the receive thread (300 ms apart) after which the link's kept buffers and
// the heap's free pages go back to the system: about a second after the last frame, and again
// ten seconds on for what the kernels and the pipe clients freed later.
constexpr int kFirstReleasePass = 4;
constexpr int kSecondReleasePass = 32;

bool IsLinkDownCode(std::uint16_t code) {
    return code == 10 || code == 11 || code == st::kLinkDown;
}

} // namespace

void LinkTransport::SleepMs(unsigned ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void LinkTransport::WaitForWork(unsigned ms) {
    if (ms > 0)
        m_queues.m_txDataArrived.Wait(ms);
}

unsigned LinkTransport::QuietSleepMs(unsigned busyMs) const {
    if (platform::TicksBetween(m_line.lastTraffic, platform::TickCount()) < kFastPaceMs)
        return busyMs;
    return std::max(busyMs, kQuietPollMs);
}

void LinkTransport::SetTransferActive(bool active) {
    if (m_state.transferActive.exchange(active) != active)
        m_state.transferActiveTick.store(platform::TickCount());
}

void LinkTransport::ResendLastFrame() {
    if (m_queues.m_pLastSendBackUp)
        m_queues.m_lstTxData.PushFront(std::move(m_queues.m_pLastSendBackUp));
}

void LinkTransport::RecycleLastFrame() {
    if (m_queues.m_pLastSendBackUp)
        m_queues.ReturnTxBuffer(std::move(m_queues.m_pLastSendBackUp));
}

int LinkTransport::CheckD93A(LinkEngine* engine) {
    if (engine == nullptr)
        return 0;
    std::uint8_t site[9];
    m_d93aSupported = engine->zev_D93A(site) == 1;
    m_siteByte = engine->SiteByte();
    PX_TRACE(m_trace, TraceChannel::General, "CheckD93A: return true");
    return 1;
}

std::uint16_t LinkTransport::GetRemoteState_xp2k(LinkEngine& engine, std::uint8_t* answer,
                                                 std::uint16_t announce) {
    const std::uint16_t code = engine.zev_GetState(3, announce, answer);
    if (code != 0 || !m_d93aSupported)
        return code;
    const std::uint8_t* site = answer + 7;
    if (std::memcmp(site, m_aryD93A, sizeof m_aryD93A) != 0) {
        if (site[0] == m_aryD93A[0]) {
            PX_TRACE(m_trace, TraceChannel::General,
                     site[0] == m_siteByte ? "GetRemoteState_xp2k(): same site: Local -> Remote"
                                           : "GetRemoteState_xp2k(): same site: Remote -> Local");
        } else if (site[0] != 0xFF) {
            if (site[0] != m_siteByte)
                PX_TRACE(m_trace, TraceChannel::General,
                         "GetRemoteState_xp2k(): site chage: Remote -> Local");
            else if (m_aryD93A[0] == 0xFF)
                PX_TRACE(m_trace, TraceChannel::General,
                         "GetRemoteState_xp2k(): m_aryD93A[0]==0xff");
        }
        std::memcpy(m_aryD93A, site, sizeof m_aryD93A);
    }
    return code;
}

void LinkTransport::ServeDiskRequest(LinkEngine& engine, const std::uint8_t* answer) {
    // No virtual-disk backing store is offered: reads get zero blocks, writes are dropped.
    const std::size_t blocks = static_cast<std::size_t>(answer[5]) << 8 | answer[6];
    if (blocks == 0)
        return;
    std::vector<std::uint8_t> data(blocks * kBlockSize, 0);
    if (answer[0] == 2)
        engine.zev_DiskBlocksOut(data.data(), data.size());
    else
        engine.zev_DiskBlocksIn(data.data(), data.size());
}

std::uint16_t LinkTransport::SendBatch(LinkEngine& engine, std::uint32_t& frames) {
    FrameDeque batch = m_queues.m_lstTxData.TakeFront(frames);
    FrameDeque written;
    std::uint16_t result = 0;
    while (!batch.empty() && !m_state.pause.load()) {
        const std::uint16_t code = engine.zev_TxWrite_1(batch.front()->bytes, kFrameSize);
        if (code == 0) {
            --frames;
            if (m_queues.m_pLastSendBackUp)
                written.push_back(std::move(m_queues.m_pLastSendBackUp));
            m_queues.m_pLastSendBackUp = std::move(batch.front());
            batch.pop_front();
            if (frames == 0)
                break;
        } else if (code == 23) {
            continue;
        } else if (code == 24 || code == 25) {
            std::uint8_t answer[16] = {};
            if (engine.zev_GetState(3, 0, answer) == 0 && (answer[0] == 2 || answer[0] == 3))
                ServeDiskRequest(engine, answer);
        } else if (code == 26) {
            if (m_queues.m_pLastSendBackUp)
                batch.push_front(std::move(m_queues.m_pLastSendBackUp));
            break;
        } else if (code == 27) {
            if (m_queues.m_pLastSendBackUp)
                written.push_back(std::move(m_queues.m_pLastSendBackUp));
            break;
        } else if (IsLinkDownCode(code)) {
            result = st::kLinkDown;
            break;
        } else {
            result = code;
            break;
        }
    }
    m_queues.m_lstTxData.PushFrontAll(std::move(batch));
    m_queues.m_lstTxRecycle.ReturnAll(std::move(written));
    return result;
}

std::uint16_t LinkTransport::ReceiveBatch(LinkEngine& engine, std::uint32_t frames) {
    std::uint16_t result = 0;
    int failedReads = 0;
    FramePtr buffer;
    while (!m_state.pause.load() && m_state.runTxLine.load()) {
        if (!buffer)
            buffer = m_queues.GetRxBuffer();
        const std::uint16_t code = engine.zev_TxRead_1(buffer->bytes);
        const bool torn =
            code == 0x403 &&
            std::memcmp(buffer->bytes, buffer->bytes + kFrameTrailerOffset, kFrameHeaderSize) != 0;
        // A "repeat" can also be the other side's first frame after it restarted its frame
        // count (the link was down) that happens to carry the number the engine saw last.
        if (code == 0 || (code == 0x403 && !torn && IsNewFrameDespiteItsNumber(buffer->bytes))) {
            failedReads = 0;
            m_lastFrameRead = ReadFrameHeader(buffer->bytes);
            buffer->length = kFrameSize;
            m_rx.QueueReceivedFrame(std::move(buffer));
            // A full receive queue leaves the rest in the bridge until the receive thread
            // catches up: each frame held here is 64 KB of memory.
            if (--frames == 0 || m_state.readStop.load() ||
                m_queues.m_lstRxData.Size() > LinkState::kRxQueueLimit)
                break;
            continue;
        }
        if ((code == 0x403 && !torn) || code == 0x700) {
            failedReads = 0;
            if (--frames == 0 || m_state.readStop.load())
                break;
            continue;
        }
        if (IsLinkDownCode(code)) {
            result = st::kLinkDown;
            break;
        }
        // A frame the engine took for a repeat but whose trailer differs has no header to
        // judge it by: have it served again, as any torn frame.
        if (code != 1 && code != 0x402 && code != 0x600 && !torn) {
            result = code;
            break;
        }
        if (++failedReads > kMaxFailedReadsPerBatch) {
            result = code;
            break;
        }
        if (code == 1) {
            result = 1;
            continue;
        }
        // Torn or timed out: ask the bridge to serve the frame again.
        for (int i = 0; i < kMaxResendRequests; ++i) {
            const std::uint16_t resend = engine.zev_SetResendFlag();
            SleepMs(50);
            if (resend == 0)
                break;
        }
    }
    if (buffer)
        m_queues.ReturnRxBuffer(std::move(buffer));
    return result;
}

bool LinkTransport::IsNewFrameDespiteItsNumber(const std::uint8_t* frame) const {
    // The engine compares frame numbers only. A frame that really is the previous one again
    // carries its whole header again; a new message has its own session id.
    // Why not the number alone: after an idle spell both sides start their frame count
    // again, so the other side's first frame afterwards can carry the very number read last.
    // The number-only rule would drop that frame and lose its message (a login among them),
    // and the link would wait for it for ever. A true repeat is identical in session, chunk,
    // count and length and is still dropped; only a frame that differs there is kept, and a
    // frame that differs there cannot be a copy of the last one.
    if (!m_lastFrameRead)
        return false;
    const FrameHeader header = ReadFrameHeader(frame);
    const FrameHeader& last = *m_lastFrameRead;
    return header.frameNumber == last.frameNumber &&
           (header.sessionId != last.sessionId || header.chunkIndex != last.chunkIndex ||
            header.chunkCount != last.chunkCount || header.payloadLength != last.payloadLength);
}

void LinkTransport::ThreadZevTxLine_xp2k() {
    TxLineStart();
    while (m_state.runTxLine.load())
        TxLinePass();
    PX_TRACE(m_trace, TraceChannel::General, "ThreadZevTxLine_xp2k terminate!");
}

void LinkTransport::TxLineStart() {
    m_line = TxLineLoop{};
    m_line.d93a = CheckD93A(m_state.m_pZev.Get().get());
}

void LinkTransport::TxLinePass() {
    LineState& s = m_line.s;
    std::uint32_t& retries = m_line.retries;
    std::uint32_t& announce = m_line.announce;
    std::uint32_t& receive = m_line.receive;
    m_queues.SetQueueLimit(m_state.localHighSpeed.load() && m_state.remoteHighSpeed.load()
                               ? LinkQueues::kFastQueueLimit
                               : LinkQueues::kSlowQueueLimit);
    const std::shared_ptr<LinkEngine> engine = m_state.m_pZev.Get();
    if (!engine) {
        SetTransferActive(false);
        SleepMs(5);
        if (m_line.passesWithoutEngine++ == 0)
            m_line.firstPassWithoutEngine = platform::TickCount();
        if (m_line.passesWithoutEngine > kNoEnginePasses &&
            platform::TicksBetween(m_line.firstPassWithoutEngine, platform::TickCount()) >
                kNoEngineCloseMs) {
            m_line.passesWithoutEngine = 0;
            m_hooks.CleanFunction();
        }
        return;
    }
    m_line.passesWithoutEngine = 0;
    if (m_line.d93a != 1)
        m_line.d93a = CheckD93A(engine.get());
    if (m_line.firstPass) {
        engine->zev_SetControl(4, 1600);
        m_line.firstPass = false;
    }
    if (m_state.pause.load())
        s = LineState::Pause;

    unsigned sleepMs = 0;
    if (s == LineState::Hold) {
        engine->zev_SetControl(4, m_line.holdTimeOut);
        s = LineState::Poll;
        return;
    }
    if (s == LineState::Pause) {
        s = LineState::Poll;
        SleepMs(5);
        return;
    }
    if (s == LineState::Send) {
        m_line.lastTraffic = platform::TickCount();
        const std::uint16_t result = SendBatch(*engine, announce);
        s = LineState::Poll;
        if (result == st::kLinkDown) {
            LinkDownInBatch();
            return;
        }
        if (result == 1) {
            Post(kDeviceCheck, 0);
            sleepMs = 100;
        } else if (result == 0x502) {
            sleepMs = 10;
        } else if (result != 0 && result != 19) {
            sleepMs = 5;
        }
        SleepMs(sleepMs);
        return;
    }
    if (s == LineState::Receive) {
        m_line.lastTraffic = platform::TickCount();
        const std::uint16_t result = ReceiveBatch(*engine, receive);
        retries = 0;
        s = LineState::Poll;
        if (result == st::kLinkDown) {
            LinkDownInBatch();
            return;
        }
        if (result == 1) {
            Post(kDeviceCheck, 0);
            sleepMs = 50;
        } else if (result == 18) {
            sleepMs = 20;
        } else if (result == 0x402) {
            sleepMs = 10;
        }
        SleepMs(sleepMs);
        return;
    }

    // Poll.
    if (int seconds = 0; m_state.holdTime.TakePending(seconds)) {
        m_line.holdTimeOut = LinkHoldTime::BridgeTimeOut(seconds);
        s = LineState::Hold;
        return;
    }
    if (retries > 10) {
        announce = 0;
        retries = 0;
    } else if (const std::size_t waiting = m_queues.m_lstTxData.Size(); waiting > 0) {
        announce = m_state.m_fRemoteAppOn.load() == 0
                       ? 0
                       : static_cast<std::uint32_t>(
                             std::min<std::size_t>(waiting, LinkState::kBatchLimit));
        if (retries > 0 && m_state.largeTransfer.load()) {
            announce = 0;
            retries = 0;
        }
    } else {
        announce = 0;
    }

    std::uint8_t answer[16] = {};
    const std::uint16_t error =
        GetRemoteState_xp2k(*engine, answer, static_cast<std::uint16_t>(announce));
    if (error != 0) {
        switch (error) {
        case 2:
            Post(kDeviceCheck, st::kLinkDown);
            m_hooks.CompletePendingRemote(10);
            sleepMs = 10;
            break;
        case 1:
            Post(kDeviceCheck, 0);
            sleepMs = 50;
            break;
        case 15:
            m_state.runTxLine.store(false);
            Post(kDeviceCheck, 0);
            sleepMs = 5;
            break;
        case 26:
            ResendLastFrame();
            sleepMs = 10;
            break;
        case 27:
            RecycleLastFrame();
            sleepMs = 10;
            break;
        default:
            sleepMs = 5;
            break;
        }
        SleepMs(sleepMs);
        return;
    }

    const std::uint8_t t = answer[0];
    const std::uint8_t* b = answer; // b[1]..b[6]
    if (t == 0 || t == 1 || t == 8 || t == 16) {
        if (!m_line.idle) {
            m_line.idle = true;
            m_line.idleStart = platform::TickCount();
        }
    } else {
        m_line.idle = false;
    }
    const bool idleTooLong =
        m_line.idle &&
        platform::TicksBetween(m_line.idleStart, platform::TickCount()) > kIdleTooLongMs;

    std::uint16_t result = 0;
    // Nothing moves: the sleep ends early when frames are queued here.
    bool quiet = false;
    switch (t) {
    case 0:
    case 8:
    case 16:
    case 1:
        if (idleTooLong) {
            result = st::kLinkDown;
            m_queues.ResetFrameNumber();
            sleepMs = t == 1 ? 50 : 100;
        } else {
            result = st::kIdle;
            sleepMs = 10;
            quiet = true;
        }
        break;
    case 2:
    case 3:
        ServeDiskRequest(*engine, answer);
        result = t == 2 ? st::kDiskReadServed : st::kDiskWriteServed;
        sleepMs = 1;
        break;
    case 4:
        if ((b[1] << 8 | b[2]) == kPeerPresentWord) {
            // The bridge itself reports the other PC present. A peer-present flag that a
            // device check cleared while the other side was still starting would otherwise
            // stay clear for good, and the login would never be sent.
            m_state.peerPresent.store(1);
            result = 0;
            sleepMs = QuietSleepMs(1);
            quiet = true;
        } else {
            result = st::kNotBridgeMode;
            sleepMs = 1;
        }
        break;
    case 5:
        // Frames from the other PC show its program is there (see state 4); while they
        // wait for our login the bridge answers nothing but this state.
        m_state.peerPresent.store(1);
        if (m_state.m_fRemoteAppOn.load() == 0) {
            s = LineState::Pause;
            sleepMs = 1;
            break;
        }
        announce = 0;
        receive = static_cast<std::uint32_t>(b[1] << 8 | b[2]);
        if (receive == 0) {
            s = LineState::Pause;
        } else if (m_queues.m_lstRxData.Size() > LinkState::kRxQueueLimit) {
            std::uint16_t ack = 1;
            for (int i = 0; i < 3 && ack != 0; ++i) {
                ack = engine->zev_RxQueueFullAck();
                if (ack != 0)
                    SleepMs(5);
            }
            if (ack == 0)
                result = 0;
            s = LineState::Pause;
        } else {
            result = st::kFramesWaiting;
            s = LineState::Receive;
        }
        break;
    case 6:
        if (m_state.m_fRemoteAppOn.load() == 0) {
            s = LineState::Pause;
            break;
        }
        ++retries;
        result = st::kOneFrameWanted;
        announce = 1;
        s = LineState::Send;
        break;
    case 7:
        result = st::kFramesAccepted;
        if (announce != 0) {
            ++retries;
            s = LineState::Send;
        } else {
            s = LineState::Poll;
            retries = 0;
            sleepMs = 50;
            quiet = true;
        }
        break;
    case 9:
        ResendLastFrame();
        m_hooks.NoticeBadConnection();
        sleepMs = 1;
        break;
    case 10:
        RecycleLastFrame();
        sleepMs = 1;
        break;
    case 11: {
        const std::uint32_t first = static_cast<std::uint32_t>(b[2]) << 16 | b[3] << 8 | b[4];
        const std::uint32_t count = static_cast<std::uint32_t>(b[5] << 8 | b[6]);
        const std::uint16_t served = engine->ServeCdImageBlocks(first, count);
        if (served == 0) {
            result = st::kDiskReadServed;
        } else {
            PX_TRACE(m_trace, TraceChannel::General,
                     "ThreadZevTxLine_xp2k: CD image blocks %u+%u not served (%u)", first, count,
                     served);
            result = st::kUnknownState;
        }
        sleepMs = 1;
        break;
    }
    default:
        result = st::kUnknownState;
        sleepMs = 1;
        break;
    }
    SetTransferActive(s == LineState::Send || s == LineState::Receive);

    if (IsLinkDownCode(result)) {
        OnLinkDown(result);
    } else if (result == st::kNotBridgeMode) {
        m_mailbox.SendFrameMessage(kLinkEvent, st::kNotBridgeMode, 0);
        m_line.lastEventPosted = st::kNotBridgeMode;
        Post(kDeviceCheck, 0);
    } else if (m_state.m_fRemoteAppOn.load() == 0 && m_state.peerPresent.load()) {
        std::uint8_t presence[8] = {};
        if (engine->zev_GetState(5, 0, presence) == 0) {
            if ((presence[0] << 8 | presence[1]) != kPeerPresentWord) {
                m_state.peerPresent.store(0);
                Post(kDeviceCheck, 0);
            } else {
                Post(kLinkEvent, t == 5 ? st::kFramesWaiting : result);
                m_line.lastEventPosted = t == 5 ? st::kFramesWaiting : result;
            }
        }
    } else if (result != st::kFramesAccepted) {
        PostLinkEvent(result);
    }
    if (quiet) {
        WaitForWork(sleepMs);
    } else {
        m_line.lastTraffic = platform::TickCount();
        SleepMs(sleepMs);
    }
}

void LinkTransport::PostLinkEvent(std::uint16_t result) {
    // Logged in, the main thread acts on a code only when it differs from the last one: an
    // idle link that reports the same code every millisecond need not wake it each time.
    // Until then every report counts, since a login that could not be queued is tried again
    // on the next one.
    if (m_state.m_fRemoteAppOn.load() != 0 && m_line.lastEventPosted == result)
        return;
    m_line.lastEventPosted = result;
    Post(kLinkEvent, result);
}

void LinkTransport::OnLinkDown(std::uint16_t result) {
    if (m_state.m_fRemoteAppOn.load())
        m_hooks.CompletePendingRemote(10);
    if (m_state.connected.load()) {
        Post(kLinkEvent, result);
        m_line.lastEventPosted = result;
    }
    if (m_state.m_fRemoteAppOn.load() == 1)
        RemoteOffline();
    m_state.peerPresent.store(1);
}

void LinkTransport::LinkDownInBatch() {
    // The bridge told this side at once that the link is down. The other side learns of it
    // only from idle answers and then drops everything it holds of ours, a login answer
    // included: this side must go off line too and log in afresh, or it would wait for
    // that answer for ever. As after idle answers, the frame count starts again.
    m_line.idle = false;
    m_queues.ResetFrameNumber();
    SetTransferActive(false);
    OnLinkDown(st::kLinkDown);
}

void LinkTransport::ThreadZev() {
    while (m_state.runDeviceWatch.load() && !m_state.userInterfaceBuilt.load())
        SleepMs(100);
    if (!m_state.runDeviceWatch.load())
        return;
    if (m_provider.ScanBridges().empty()) {
        m_hooks.CleanFunction();
        PX_TRACE(m_trace, TraceChannel::General, "ThreadZev terminate (no device)-6622");
        return;
    }
    Post(kDeviceCheck, 0);
    m_hooks.SendDriveList();
    std::uint32_t mask = m_provider.LogicalDriveMask();
    std::uint32_t lastFullPass = platform::TickCount();
    while (m_state.runDeviceWatch.load()) {
        // Asleep until the next full pass; a stop request wakes it.
        const std::uint32_t since = platform::TicksBetween(lastFullPass, platform::TickCount());
        if (since < kDeviceWatchPassMs) {
            m_stopRequested.Wait(kDeviceWatchPassMs - since);
            continue;
        }
        lastFullPass = platform::TickCount();
        const std::uint32_t now = m_provider.LogicalDriveMask();
        if (now != mask) {
            mask = now;
            m_provider.ScanBridges();
            Post(kDeviceCheck, 0);
            m_hooks.SendDriveList();
        }
        UpdateTransferIndicator();
    }
    PX_TRACE(m_trace, TraceChannel::General, "ThreadZev terminate.");
}

void LinkTransport::UpdateTransferIndicator() {
    bool active = m_state.transferActive.load();
    const std::uint32_t changed = m_state.transferActiveTick.load();
    if (active && platform::TicksBetween(changed, platform::TickCount()) > 2000) {
        // A flag that nothing refreshes is stale: clear it.
        SetTransferActive(false);
        active = false;
    }
    if (active && !m_indicatorBusy.load()) {
        m_indicatorBusy.store(true);
        m_mailbox.SendFrameMessage(frame_message::kTransferIndicator,
                                   frame_message::kTransferIndicatorLamp, 1);
    } else if (!active && m_indicatorBusy.load() &&
               platform::TicksBetween(m_state.transferActiveTick.load(), platform::TickCount()) >
                   1000) {
        m_indicatorBusy.store(false);
        m_mailbox.SendFrameMessage(frame_message::kTransferIndicator,
                                   frame_message::kTransferIndicatorLamp, 0);
    }
}

void LinkTransport::ThreadZevRxData() {
    int stillPasses = 0;
    while (m_state.runRxData.load()) {
        unsigned nextPassMs = 4;
        if (m_rx.ProcessReceivedFrames(m_state.runRxData) == 0) {
            m_rx.TrimWhenIdle();
            nextPassMs = 300;
            // Still: nothing read, nothing to write, no batch running.
            const bool still = m_queues.m_lstTxData.Size() == 0 && !m_state.transferActive.load();
            stillPasses = still ? stillPasses + 1 : 0;
            if (stillPasses == kFirstReleasePass || stillPasses == kSecondReleasePass)
                m_rx.ReleaseWhenStill();
        } else {
            stillPasses = 0;
        }
        // Asleep until the next pass is due or frames arrive, whichever comes first.
        const std::uint32_t passEnd = platform::TickCount();
        while (m_state.runRxData.load() && m_queues.m_lstRxData.Size() == 0) {
            const std::uint32_t waited = platform::TicksBetween(passEnd, platform::TickCount());
            if (waited >= nextPassMs)
                break;
            m_queues.m_rxDataArrived.Wait(nextPassMs - waited);
        }
    }
    PX_TRACE(m_trace, TraceChannel::General, "ThreadZevRxData terminate!");
}

void LinkTransport::ThreadZevTxFileData() {
    std::uint32_t due = platform::TickCount() + 10;
    while (m_state.runTxFileData.load()) {
        if (static_cast<std::int32_t>(platform::TickCount() - due) >= 0) {
            const std::size_t limit = m_queues.QueueLimit();
            const auto length = m_hooks.FillTxQueue(limit);
            due = platform::TickCount() + (length && *length <= limit ? 10 : 500);
        }
        // Asleep until the next refill is due; a stop request wakes it.
        const auto left = static_cast<std::int32_t>(due - platform::TickCount());
        if (left > 0)
            m_stopRequested.Wait(static_cast<std::uint32_t>(left));
    }
    m_queues.m_lstTxRecycle.Clear();
    PX_TRACE(m_trace, TraceChannel::General, "ThreadZevTxFileData terminate!");
}

} // namespace pontix
