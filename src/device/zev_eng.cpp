#include "device/zev_eng.h"

#include "device/engine_status.h"
#include "device/sense_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace pontix {

using platform::ScsiDirection;
namespace st = engine_status;

namespace {

constexpr uint8_t kControlFunctionLinkTimeout = 4;
constexpr uint8_t kControlFunctionPresence = 5;
constexpr uint16_t kPresenceValue = 127;
constexpr uint16_t kCloseLinkTimeout = 1000;
// The link time-out of function 4 counts in steps of 5 ms.
constexpr int64_t kLinkTimeoutStepMs = 5;

uint32_t ReadLe32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

std::string Hex(const uint8_t* bytes, size_t count) {
    std::string text;
    char item[4];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(item, sizeof item, "%02X ", bytes[i]);
        text += item;
    }
    return text;
}

} // namespace

CZevEng::CZevEng(Trace& trace, BridgeAccess& access, EngineShared& shared)
    : CZevEng(trace, access, shared, UMEngine::Options()) {}

CZevEng::CZevEng(Trace& trace, BridgeAccess& access, EngineShared& shared,
                 UMEngine::Options options)
    : m_trace(trace), m_access(access), m_shared(shared), m_umOptions(options),
      m_created(std::chrono::steady_clock::now()), m_writeStaging(kFrameSize, 0) {
    switch (m_access.ChooseTransport()) {
    case BridgeAccess::Transport::PassThrough:
        m_fPassThrough = 1;
        break;
    case BridgeAccess::Transport::PassThroughElseUserMode:
        m_fPassThrough = 1;
        m_mayFallBack = true;
        break;
    case BridgeAccess::Transport::UserMode:
        m_fPassThrough = 0;
        m_umEngine = std::make_unique<UMEngine>(m_trace, m_access, m_umOptions);
        break;
    }
    m_zeroPattern.fill(0);
}

CZevEng::~CZevEng() {
    if (m_announceOnClose.load())
        zev_SetControl(kControlFunctionLinkTimeout, kCloseLinkTimeout);
    if (m_virtualCdActive.load())
        zev_SetControl(0x07, 0x0002);
    CloseDevice();
}

std::array<uint8_t, 16> CZevEng::VendorCdb(uint8_t opcode, uint8_t sub, uint8_t function,
                                           uint16_t argument, uint32_t sequence) {
    std::array<uint8_t, 16> cdb{};
    cdb[0] = opcode;
    cdb[1] = sub;
    cdb[2] = function;
    cdb[3] = static_cast<uint8_t>(argument >> 8);
    cdb[4] = static_cast<uint8_t>(argument);
    cdb[5] = static_cast<uint8_t>(sequence >> 24);
    cdb[6] = static_cast<uint8_t>(sequence >> 16);
    cdb[7] = static_cast<uint8_t>(sequence >> 8);
    cdb[8] = static_cast<uint8_t>(sequence);
    cdb[14] = 'Z';
    cdb[15] = 'E';
    return cdb;
}

bool CZevEng::IsOpen() const {
    return m_handle.load() == Handle::Valid;
}

int CZevEng::OpenDevice(char letter) {
    std::lock_guard openLock(m_openLock);
    if (m_fPassThrough.load() != 0) {
        const Handle handle = m_handle.load();
        if (handle == Handle::Valid)
            return 1;
        if (handle == Handle::Invalid)
            return 0;
        uint32_t error = 0;
        auto target = m_access.OpenRaw(letter, error);
        if (target) {
            std::lock_guard lock(m_passThroughLock);
            m_target = std::move(target);
            m_letter = letter;
            m_handle = Handle::Valid;
            return 1;
        }
        m_lastError = error;
        if (!(m_mayFallBack && error == platform::kScsiErrorAccessDenied)) {
            m_handle = Handle::Invalid;
            return 0;
        }
        // No rights on the device node: the mailbox on the bridge's volume instead.
        std::lock_guard lock(m_userModeLock);
        m_fPassThrough = 0;
        m_umEngine = std::make_unique<UMEngine>(m_trace, m_access, m_umOptions);
    }
    m_letter = letter;
    int opened;
    {
        std::lock_guard lock(m_userModeLock);
        opened = m_umEngine->Open(letter);
    }
    if (opened == 0)
        return 0;
    m_handle = Handle::Valid;
    std::array<uint8_t, 36> identify{};
    DoCmd(VendorCdb(0xF0, 0x00, 0x00), ScsiDirection::In, identify.data(), 36);
    return 1;
}

void CZevEng::CloseDevice() {
    std::lock_guard openLock(m_openLock);
    if (m_fPassThrough.load() != 0) {
        std::lock_guard lock(m_passThroughLock);
        m_target.reset();
    } else if (m_umEngine) {
        std::lock_guard lock(m_userModeLock);
        m_umEngine->Close();
    }
    if (m_handle.load() == Handle::Valid)
        m_handle = Handle::Absent;
}

bool CZevEng::EnsureOpen() {
    if (m_handle.load() == Handle::Valid)
        return true;
    const char letter = m_letter.load();
    return letter != 0 && OpenDevice(letter) == 1;
}

void CZevEng::LogHook(const char* format, std::span<const uint8_t> cdb, uint16_t code) {
    // Composed for a debugger hook that keeps nothing; only built when tracing is on.
    if (!m_trace.IsOn(TraceChannel::General))
        return;
    char text[160];
    std::snprintf(text, sizeof text, format,
                  Hex(cdb.data(), std::min<size_t>(cdb.size(), 3)).c_str(), code,
                  static_cast<int>(m_lastError.load()));
    (void)text;
}

void CZevEng::NoteActivity(uint16_t code, bool reached) {
    if (reached) {
        const auto now = std::chrono::steady_clock::now() - m_created;
        m_lastActivityMs = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    }
    if (code == st::kLinkDown10 || code == st::kLinkDown11 || code == st::kNoDevice)
        m_presenceLost = true;
}

uint16_t CZevEng::DoPassThrough(std::span<const uint8_t> cdb, ScsiDirection direction,
                                uint8_t* buffer, uint32_t length, uint32_t timeoutSeconds,
                                uint32_t* transferred) {
    platform::ScsiResult result;
    {
        std::lock_guard lock(m_passThroughLock);
        if (!m_target)
            return st::kNoDevice;
        result = m_target->Execute(cdb, length == 0 ? ScsiDirection::None : direction, buffer,
                                   length, std::max<uint32_t>(kTimeoutSeconds, timeoutSeconds));
    }
    if (transferred != nullptr)
        *transferred = result.transferred;
    uint16_t code;
    if (result.transportError != 0) {
        m_lastError = result.transportError;
        code = st::kFailure;
        if (result.transportError == platform::kScsiErrorDeviceGone ||
            result.transportError == platform::kScsiErrorBusy)
            code = st::kNoDevice;
        else if (result.transportError == platform::kScsiErrorTimeout)
            code = st::kTimeout;
        LogHook("DoCmd IO Error CDB [%s] %04X,GetlastError is %d", cdb, code);
        NoteActivity(code, false);
        return code;
    }
    if (result.status == 0) {
        code = st::kSuccess;
    } else if (result.status == 0xFF) {
        m_lastError = 0;
        code = st::kFailure;
        LogHook("DoCmd CDB [%s] Error 0xff [%04X],GetlastError is %d", cdb, code);
    } else {
        code = SenseToStatus(result.sense[2], result.sense[12], result.sense[13]);
    }
    NoteActivity(code, true);
    return code;
}

uint16_t CZevEng::DoCmd(std::span<const uint8_t> cdb, ScsiDirection direction, uint8_t* buffer,
                        uint32_t length, uint32_t timeoutSeconds, uint32_t* transferred) {
    if (cdb.size() == 16)
        m_shared.commandsSent.fetch_add(1, std::memory_order_relaxed);
    if (m_fPassThrough.load() != 0)
        return DoPassThrough(cdb, direction, buffer, length, timeoutSeconds, transferred);
    uint16_t code;
    {
        std::lock_guard lock(m_userModeLock);
        if (!m_umEngine)
            return st::kNoDevice;
        code = m_umEngine->Execute(cdb.data(), static_cast<uint8_t>(cdb.size()), direction, buffer,
                                   length, m_generation.load());
    }
    if (transferred != nullptr)
        *transferred = code == 0 ? length : 0;
    NoteActivity(code, code != st::kNoDevice);
    return code;
}

int CZevEng::zev_SetControl(uint8_t function, uint16_t value) {
    if (!EnsureOpen())
        return 2;
    const uint32_t sequence = m_shared.controlSequence.fetch_add(2);
    const auto cdb = VendorCdb(0xD8, 0x01, function, value, sequence);
    const uint16_t code = DoCmd(cdb, ScsiDirection::None, nullptr, 0);
    if (code != st::kSuccess) {
        m_shared.commandsFailed.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
    if (function == kControlFunctionLinkTimeout)
        m_linkTimeoutValue = value;
    if (function == kControlFunctionPresence) {
        m_presenceAnnounced = value == kPresenceValue;
        m_presenceLost = false;
    }
    return 1;
}

void CZevEng::RestorePresenceIfLost() {
    if (!m_presenceAnnounced.load())
        return;
    bool lost = m_presenceLost.load();
    const uint32_t timeoutValue = m_linkTimeoutValue.load();
    if (!lost && timeoutValue != 0) {
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - m_created)
                             .count();
        // Half the time-out: announcing again early costs one command, late stalls the link.
        lost = now - m_lastActivityMs.load() > int64_t(timeoutValue) * kLinkTimeoutStepMs / 2;
    }
    if (!lost)
        return;
    PX_TRACE(m_trace, TraceChannel::General, "PX::zev_GetState presence announced again\r\n");
    if (timeoutValue != 0)
        zev_SetControl(kControlFunctionLinkTimeout, static_cast<uint16_t>(timeoutValue));
    zev_SetControl(kControlFunctionPresence, kPresenceValue);
}

uint16_t CZevEng::zev_GetState(uint8_t function, uint16_t argument, uint8_t* out) {
    const uint32_t wanted = function == 3 ? 16 : 8;
    if (!EnsureOpen()) {
        std::memset(out, 0, wanted);
        return st::kNoDevice;
    }
    if (function == 3)
        RestorePresenceIfLost();
    uint8_t answer[32] = {};
    uint32_t moved = 0;
    const auto cdb = VendorCdb(0xD8, 0x00, function, argument);
    uint16_t code = DoCmd(cdb, ScsiDirection::In, answer, wanted, kTimeoutSeconds, &moved);
    const uint32_t generation = m_generation.load();
    if (m_fPassThrough.load() != 0) {
        if (code == st::kSuccess && function == 5 && moved != 2)
            code = st::kCheckConditionZero;
    } else {
        if (code != st::kSuccess)
            code = code == st::kNoDevice ? st::kNoDevice : st::kFailure;
        else if ((generation == 1 || generation == 2) && function == 3 && answer[0] == 0)
            code = st::kNoDevice;
    }
    std::memcpy(out, answer, wanted);

    const uint8_t state = answer[0];
    if (state == 1 || state == 7)
        m_shared.linkBusy = 1;
    else if (state == 0 && generation == 0)
        m_shared.linkBusy = 0;
    else if ((state == 8 || state == 16) && (generation == 1 || generation == 2))
        m_shared.linkBusy = 0;
    return code;
}

uint16_t CZevEng::zev_TxRead_1(uint8_t* buffer) {
    const uint32_t sequence = m_shared.transferSequence.fetch_add(1) + 1;
    const auto cdb = VendorCdb(0xD9, 0x28, 0x64, 0, sequence);
    uint16_t code = DoCmd(cdb, ScsiDirection::In, buffer, kFrameSize);
    if (code != st::kSuccess) {
        PX_TRACE(m_trace, TraceChannel::General, "PX::zev_TxRead_1 Fail err[0x%04X]\r\n", code);
        if (code == st::kReadTimeout)
            m_shared.readTimeouts.fetch_add(1, std::memory_order_relaxed);
        if (code == st::kLinkDown10 || code == st::kLinkDown11 || code == st::kLinkDown)
            code = st::kLinkDown;
        return code;
    }
    if (m_fPassThrough.load() == 0 && std::memcmp(buffer, m_zeroPattern.data(), 20) == 0) {
        PX_TRACE(m_trace, TraceChannel::General,
                 "PX::zev_TxRead_1 Fail err[ZevEng_TxRead_All_Zero]\r\n");
        return st::kAllZeroFrame;
    }
    const uint32_t frameNumber = ReadLe32(buffer);
    if (frameNumber == m_lastFrameNumber.load()) {
        PX_TRACE(m_trace, TraceChannel::General,
                 "PX::zev_TxRead_1 Fail err[ZevEng_TxRead_Skip]\r\n");
        return st::kRepeatedFrame;
    }
    m_lastFrameNumber = frameNumber;
    if (std::memcmp(buffer, buffer + kFrameSize - 20, 12) != 0) {
        if (m_trace.IsOn(TraceChannel::General)) {
            m_trace.Printf(
                "PX::zev_TxRead_1 Fail err[ZevEng_TxRead_nok] - First,Last 20 bytes cmperr\r\n");
            m_trace.Printf("%s - %s\r\n", Hex(buffer, 20).c_str(),
                           Hex(buffer + kFrameSize - 20, 20).c_str());
        }
        m_lastFrameNumber = frameNumber - 1;
        return st::kTornFrame;
    }
    m_shared.readErrors = 0;
    m_resendCounter = 0;
    m_shared.framesReceived.fetch_add(1, std::memory_order_relaxed);
    return st::kSuccess;
}

uint16_t CZevEng::zev_TxWrite_1(const uint8_t* data, uint32_t length) {
    std::lock_guard lock(m_stagingLock);
    const uint8_t* frame = data;
    if (length != kFrameSize) {
        // Short frames go out from the staging buffer; its tail keeps earlier bytes.
        std::memcpy(m_writeStaging.data(), data, std::min(length, kFrameSize));
        frame = m_writeStaging.data();
    }
    m_shared.transferSequence.fetch_add(1);
    const auto cdb = VendorCdb(0xD9, 0x2A, 0xFF);
    uint16_t code = DoCmd(cdb, ScsiDirection::Out, const_cast<uint8_t*>(frame), kFrameSize);
    if (code == st::kSuccess) {
        m_shared.writeErrors = 0;
        m_shared.framesSent.fetch_add(1, std::memory_order_relaxed);
    } else if (code == st::kCheckConditionZero) {
        m_shared.writeErrors.fetch_add(1, std::memory_order_relaxed);
        code = st::kWriteRefused;
    }
    return code;
}

uint16_t CZevEng::zev_SetResendFlag() {
    PX_TRACE(m_trace, TraceChannel::General, "PX::zev_SetResendFlag start !!!!\r\n");
    if (!EnsureOpen()) {
        PX_TRACE(m_trace, TraceChannel::General,
                 "PX::zev_SetResendFlag end-ZevEng_No_Device !!!!\r\n");
        return st::kNoDevice;
    }
    const uint32_t generation = m_generation.load();
    std::array<uint8_t, 16> cdb = generation == 0   ? VendorCdb(0xD8, 0x00, 0x0B)
                                  : generation <= 2 ? VendorCdb(0xD8, 0x01, 0x0B)
                                                    : VendorCdb(0x00, 0x00, 0x00);
    const uint16_t code = DoCmd(cdb, ScsiDirection::None, nullptr, 0);
    uint32_t counter = m_resendCounter.load() + 1;
    m_resendCounter = counter > 5 ? 0 : counter;
    PX_TRACE(m_trace, TraceChannel::General, "PX::zev_SetResendFlag end-[0x%04X] !!!!\r\n", code);
    return code;
}

uint16_t CZevEng::zev_RxQueueFullAck() {
    return DoCmd(VendorCdb(0xD9, 0x39), ScsiDirection::None, nullptr, 0);
}

int CZevEng::zev_D93A(uint8_t* out) {
    return DoCmd(VendorCdb(0xD9, 0x3A, 0x01), ScsiDirection::In, out, 9) == st::kSuccess ? 1 : 0;
}

int CZevEng::GenericDevice() {
    const uint8_t inquiry[6] = {0x12, 0x00, 0x00, 0x00, 0x24, 0x00};
    uint8_t answer[36] = {};
    if (DoCmd(inquiry, ScsiDirection::In, answer, 36) != st::kSuccess)
        return 0;
    return std::memcmp(answer + 8, "Generic", 7) == 0 ? 1 : 0;
}

int CZevEng::zev_Is6511() {
    PX_TRACE(m_trace, TraceChannel::General, "CZevEng::zev_Is6511(): enter...");
    const char letter = m_letter.load();
    if (letter == 0 || OpenDevice(letter) != 1) {
        PX_TRACE(m_trace, TraceChannel::General, "CZevEng::zev_Is6511(): fail to open device (%c)!",
                 letter != 0 ? letter : '?');
        return 0;
    }
    if (m_fPassThrough.load() != 0 && !m_access.IsCdRom(letter) && GenericDevice() == 1) {
        PX_TRACE(m_trace, TraceChannel::General,
                 "CZevEng::zev_Is6511(): GenericDevice()==TRUE, leave");
        return 0;
    }
    PX_TRACE(m_trace, TraceChannel::General, "Driver %c:\\ Is6611", letter);
    uint8_t answer[36] = {};
    const uint16_t code = DoCmd(VendorCdb(0xF0, 0x00, 0x00), ScsiDirection::In, answer, 36);
    static constexpr uint8_t kSignature[5] = {0x00, 0x00, 0x66, 0x22, 0x00};
    int isBridge = 0;
    if (code == st::kSuccess && std::memcmp(answer, kSignature, 5) == 0) {
        isBridge = 1;
        const std::string date(reinterpret_cast<const char*>(answer + 6), 6);
        m_generation = date == "080613" ? 0 : date == "080822" ? 1 : date == "090301" ? 2 : 3;
        m_newerRevision = answer[5] > 2 ? 1 : 0;
    }
    PX_TRACE(m_trace, TraceChannel::General, "CZevEng::zev_Is6511(): leave...");
    return isBridge;
}

void CZevEng::zev_CheckSpeed(bool& localHighSpeed, bool& remoteHighSpeed) {
    const uint32_t generation = m_generation.load();
    if (generation != 1 && generation != 2)
        return;
    uint8_t answer[23] = {};
    if (DoCmd(VendorCdb(0xF0, 0x00, 0x00), ScsiDirection::In, answer, 23) != st::kSuccess)
        return;
    const bool first = answer[21] == 0x20, second = answer[22] == 0x20;
    if (answer[13] == 0) {
        localHighSpeed = first;
        remoteHighSpeed = second;
    } else if (answer[13] == 1) {
        localHighSpeed = second;
        remoteHighSpeed = first;
    }
}

int CZevEng::zev_GetSite() {
    uint8_t answer[2] = {};
    const uint16_t code = DoCmd(VendorCdb(0xF0, 0x04), ScsiDirection::In, answer, 2);
    if (code != st::kSuccess)
        return code;
    return answer[1] == 0 ? 1 : 0;
}

int CZevEng::zev_DiskBlocksIn(uint8_t* buffer, uint32_t length) {
    return DoCmd(VendorCdb(0xDA, 0x28, 0x64), ScsiDirection::In, buffer, length) == st::kSuccess
               ? 0
               : 1;
}

uint16_t CZevEng::zev_DiskBlocksOut(const uint8_t* buffer, uint32_t length) {
    return DoCmd(VendorCdb(0xDA, 0x2A), ScsiDirection::Out, const_cast<uint8_t*>(buffer), length);
}

uint16_t CZevEng::sys_TestUnitReady_1() {
    if (m_fPassThrough.load() == 0) {
        // The mailbox carries no standard commands: the unit is ready while the mailbox
        // answers.
        uint8_t block[512];
        std::lock_guard lock(m_userModeLock);
        const bool ready = m_umEngine && m_umEngine->IsOpen() &&
                           m_umEngine->Read(UMEngine::kStatusOffset, block, sizeof block) == 0;
        return ready ? 0 : 2;
    }
    const uint8_t cdb[6] = {0, 0, 0, 0, 0, 0};
    const uint16_t code = DoCmd(cdb, ScsiDirection::None, nullptr, 0);
    if (code == st::kSuccess || code == st::kMediumNotPresent)
        return 0;
    PX_TRACE(m_trace, TraceChannel::General,
             "PX::sys_TestUnitReady_1 err(0x%04X) , Lasterr(%u)\r\n", code, m_lastError.load());
    return m_lastError.load() == platform::kScsiErrorDeviceGone ? 2 : 1;
}

void CZevEng::SetCdImagePath(const std::string& path) {
    std::lock_guard lock(m_pathLock);
    m_cdImagePath = path;
}

std::string CZevEng::CdImagePath() const {
    std::lock_guard lock(m_pathLock);
    return m_cdImagePath;
}

} // namespace pontix
