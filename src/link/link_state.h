#pragma once

#include "app/link_hold_time.h"
#include "link/link_engine.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace pontix {

// Link event codes beyond the engine's own status codes (wParam of message 4029).
namespace link_event {
inline constexpr std::uint16_t kLinkDown = 0xFF00;
inline constexpr std::uint16_t kFramesAccepted = 0xFF01;
inline constexpr std::uint16_t kFramesWaiting = 0xFF02;
inline constexpr std::uint16_t kOneFrameWanted = 0xFF03;
inline constexpr std::uint16_t kDiskWriteServed = 0xFF04;
inline constexpr std::uint16_t kDiskReadServed = 0xFF05;
inline constexpr std::uint16_t kNotBridgeMode = 0xFF06;
inline constexpr std::uint16_t kIdle = 0xFFD2;
inline constexpr std::uint16_t kUnknownState = 0xFFFF;
inline constexpr std::uint16_t kOtherQuit = 2;
} // namespace link_event

inline constexpr std::uint16_t kPeerPresentWord = 0x007F;

// The engine in service. Threads take their own reference for the time they use it, so
// the engine is never deleted under a thread that is talking to the bridge.
class EngineSlot {
public:
    std::shared_ptr<LinkEngine> Get() const {
        std::lock_guard lock(m_lock);
        return m_engine;
    }
    void Set(std::shared_ptr<LinkEngine> engine) {
        std::shared_ptr<LinkEngine> old;
        {
            std::lock_guard lock(m_lock);
            old = std::move(m_engine);
            m_engine = std::move(engine);
        }
    }

private:
    mutable std::mutex m_lock;
    std::shared_ptr<LinkEngine> m_engine;
};

// The connection state the link threads and the main thread share.
struct LinkState {
    static constexpr std::uint32_t kBatchLimit = 448;
    // Frames read and not yet dispatched; beyond it the bridge keeps them (16 MB here).
    static constexpr std::size_t kRxQueueLimit = 256;

    // Run flags: clearing one is the only stop request for its thread.
    std::atomic<bool> runTxLine{true};
    std::atomic<bool> runDeviceWatch{true};
    std::atomic<bool> runRxData{true};
    std::atomic<bool> runTxFileData{true};

    EngineSlot m_pZev;
    std::atomic<int> m_fRemoteAppOn{0};
    std::atomic<int> connected{0};
    std::atomic<int> peerPresent{1};
    std::atomic<bool> localHighSpeed{false};
    std::atomic<bool> remoteHighSpeed{false};
    std::atomic<bool> pause{false};
    LinkHoldTime holdTime; // a module's request for a longer link time-out
    std::atomic<bool> largeTransfer{false};
    std::atomic<bool> readStop{false};
    std::atomic<int> peerMode{3};
    std::atomic<bool> networkNoticeShown{false};

    // Transfer indicator inputs: the flag and the tick of its last change.
    std::atomic<bool> transferActive{false};
    std::atomic<std::uint32_t> transferActiveTick{0};

    // Start-up marks the device check and the device watch wait for.
    std::atomic<bool> userInterfaceBuilt{false};
    std::atomic<bool> startupComplete{false};
    std::atomic<bool> appExiting{false}; // gm_fAppExiting
};

} // namespace pontix
