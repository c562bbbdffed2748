#pragma once

#include "app/trace.h"
#include "device/bridge_access.h"
#include "device/engine_shared.h"
#include "device/um_engine.h"
#include "platform/scsi_target.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace pontix {

// The bridge engine: one per bridge drive letter. It composes the bridge's vendor
// commands, sends them through SCSI pass-through (or the user-mode mailbox engine) and
// turns the outcome into engine status codes (device/engine_status.h).
//
// Thread safety: every operation may be called from any thread; commands of one engine
// are serialised. The frame operations are meant for one thread (the transmit line).
class CZevEng {
public:
    static constexpr uint32_t kFrameSize = 65536;
    static constexpr uint32_t kTimeoutSeconds = 5;

    CZevEng(Trace& trace, BridgeAccess& access, EngineShared& shared);
    CZevEng(Trace& trace, BridgeAccess& access, EngineShared& shared, UMEngine::Options options);
    ~CZevEng();
    CZevEng(const CZevEng&) = delete;
    CZevEng& operator=(const CZevEng&) = delete;

    // Opens the drive; 1 or 0. A failed pass-through open is never retried by this object.
    int OpenDevice(char letter);
    void CloseDevice();

    // The single sending path; returns an engine status code. `transferred` receives the
    // bytes the device moved (pass-through only).
    uint16_t DoCmd(std::span<const uint8_t> cdb, platform::ScsiDirection direction, uint8_t* buffer,
                   uint32_t length, uint32_t timeoutSeconds = kTimeoutSeconds,
                   uint32_t* transferred = nullptr);

    // 1 success, 0 failure (system error stored), 2 device not open.
    int zev_SetControl(uint8_t function, uint16_t value);
    // `out` receives 16 bytes for function 3, else 8.
    uint16_t zev_GetState(uint8_t function, uint16_t argument, uint8_t* out);
    uint16_t zev_TxRead_1(uint8_t* buffer);
    uint16_t zev_TxWrite_1(const uint8_t* data, uint32_t length);
    uint16_t zev_SetResendFlag();
    uint16_t zev_RxQueueFullAck();
    int zev_D93A(uint8_t* out);
    int zev_Is6511();
    // The USB speeds of this PC's port and the other one (generations 1 and 2); leaves
    // both as they are when the bridge does not tell them.
    void zev_CheckSpeed(bool& localHighSpeed, bool& remoteHighSpeed);
    int zev_GetSite();
    int zev_DiskBlocksIn(uint8_t* buffer, uint32_t length);
    uint16_t zev_DiskBlocksOut(const uint8_t* buffer, uint32_t length);
    int GenericDevice();
    uint16_t sys_TestUnitReady_1();

    // Builds a 16-byte vendor CDB: opcode, sub-command, function, 16-bit argument,
    // optional 32-bit sequence, the "ZE" signature.
    static std::array<uint8_t, 16> VendorCdb(uint8_t opcode, uint8_t sub, uint8_t function = 0,
                                             uint16_t argument = 0, uint32_t sequence = 0);

    char DriveLetter() const { return m_letter.load(); }
    bool IsPassThrough() const { return m_fPassThrough.load() != 0; }
    bool IsOpen() const;
    uint32_t Generation() const { return m_generation.load(); }
    bool NewerRevision() const { return m_newerRevision.load() != 0; }
    uint32_t LastError() const { return m_lastError.load(); }
    uint32_t ResendCounter() const { return m_resendCounter.load(); }
    EngineShared& Shared() { return m_shared; }
    Trace& TraceOut() { return m_trace; }
    BridgeAccess& Access() { return m_access; }

    // Set once the engine is taken into service: the destructor then shortens the link
    // time-out so the other side learns of the close quickly.
    void SetAnnounceOnClose(bool on) { m_announceOnClose.store(on); }
    // Set when the virtual CD-ROM was set up: the destructor then stops it.
    void SetVirtualCdActive(bool on) { m_virtualCdActive.store(on); }
    bool VirtualCdActive() const { return m_virtualCdActive.load(); }

    // The virtual CD description block and the image path (see device/virtual_cd.h).
    std::array<uint8_t, 512>& CdStaging() { return m_cdStaging; }
    void SetCdImagePath(const std::string& path);
    std::string CdImagePath() const;
    std::mutex& CdImageLock() { return m_cdLock; }

private:
    enum class Handle { Absent, Valid, Invalid };

    bool EnsureOpen();
    uint16_t DoPassThrough(std::span<const uint8_t> cdb, platform::ScsiDirection direction,
                           uint8_t* buffer, uint32_t length, uint32_t timeoutSeconds,
                           uint32_t* transferred);
    void NoteActivity(uint16_t code, bool reached);
    void RestorePresenceIfLost();
    void LogHook(const char* format, std::span<const uint8_t> cdb, uint16_t code);

    Trace& m_trace;
    BridgeAccess& m_access;
    EngineShared& m_shared;
    UMEngine::Options m_umOptions;
    const std::chrono::steady_clock::time_point m_created;

    std::atomic<char> m_letter{0};
    std::atomic<Handle> m_handle{Handle::Absent};
    std::unique_ptr<platform::ScsiTarget> m_target;
    std::atomic<uint32_t> m_fPassThrough{1};
    bool m_mayFallBack = false;
    std::unique_ptr<UMEngine> m_umEngine;

    std::atomic<uint32_t> m_generation{0};
    std::atomic<uint32_t> m_newerRevision{0};
    std::atomic<uint32_t> m_lastFrameNumber{0};
    std::atomic<uint32_t> m_resendCounter{0};
    std::atomic<uint32_t> m_lastError{0};
    std::atomic<bool> m_announceOnClose{false};
    std::atomic<bool> m_virtualCdActive{false};

    // Presence bookkeeping: the bridge forgets this PC's presence when the port drops
    // or the host stays silent past the link time-out, and nothing in the link's state
    // machine would announce it again.
    std::atomic<bool> m_presenceAnnounced{false};
    std::atomic<bool> m_presenceLost{false};
    std::atomic<uint32_t> m_linkTimeoutValue{0};
    std::atomic<int64_t> m_lastActivityMs{0};

    std::array<uint8_t, 20> m_zeroPattern{};
    std::array<uint8_t, 512> m_cdStaging{};
    std::vector<uint8_t> m_writeStaging;
    std::string m_cdImagePath;

    std::mutex m_openLock;
    std::mutex m_userModeLock;
    std::mutex m_cdLock;
    std::mutex m_passThroughLock;
    std::mutex m_stagingLock;
    mutable std::mutex m_pathLock;
};

} // namespace pontix
