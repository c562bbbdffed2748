#include "device/um_engine.h"

#include "device/engine_status.h"

#include <chrono>
#include <cstring>
#include <random>
#include <thread>

namespace pontix {

using platform::ScsiDirection;

namespace {
constexpr uint8_t kOpenFunction = 0x0A;
constexpr uint8_t kCloseFunction = 0x07;
constexpr uint8_t kBlockMarker[6] = {0x66, 0x11, 0x01, 0xFF, 0xFF, 0xFF};
} // namespace

UMEngine::UMEngine(Trace& trace, BridgeAccess& access, Options options)
    : m_trace(trace), m_access(access), m_options(options), m_work(kMailboxSize, 0) {}

UMEngine::~UMEngine() {
    Close();
}

bool UMEngine::IsOpen() const {
    std::lock_guard lock(m_lock);
    return m_file != nullptr;
}

uint16_t UMEngine::Read(uint64_t offset, uint8_t* buffer, uint32_t length) {
    if (!m_file)
        return engine_status::kNoDevice;
    if (uint32_t error = m_file->ReadAt(offset, buffer, length); error != 0) {
        PX_TRACE(m_trace, TraceChannel::General, "UMEngine::Read Err[%u]\r\n", error);
        return engine_status::kNoDevice;
    }
    return 0;
}

uint16_t UMEngine::Write(uint64_t offset, const uint8_t* buffer, uint32_t length) {
    if (!m_file)
        return engine_status::kNoDevice;
    if (uint32_t error = m_file->WriteAt(offset, buffer, length); error != 0) {
        PX_TRACE(m_trace, TraceChannel::General, "UMEngine::User Mode Write Error[%u]\r\n", error);
        return engine_status::kNoDevice;
    }
    return 0;
}

void UMEngine::BuildPattern(uint8_t function) {
    std::memset(m_work.data(), 0xFF, 6 * 512);
    uint8_t* block0 = m_work.data();
    std::memcpy(block0, "USBC", 4);
    block0[15] = 0xDB;
    block0[16] = function;
    block0[29] = 'Z';
    block0[30] = 'E';
    std::mt19937 random(
        static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    for (int block = 1; block <= 5; ++block) {
        uint8_t* at = m_work.data() + block * 512;
        for (int i = 0; i < 512 - 6; ++i)
            at[i] = static_cast<uint8_t>(random());
        std::memcpy(at + 512 - 6, kBlockMarker, sizeof kBlockMarker);
    }
    const uint8_t* source = m_work.data() + 512;
    for (int i = 0; i < 4; ++i) {
        uint8_t* check = m_work.data() + (2 + i) * 512;
        for (int j = 0; j < 4; ++j)
            check[j] = source[j] ^ source[i];
    }
}

int UMEngine::Open(char letter) {
    std::lock_guard lock(m_lock);
    if (m_file)
        return 1;
    const uint64_t capacityKb = m_access.CapacityKb(letter);
    if (capacityKb <= 128 || capacityKb > 4095) {
        PX_TRACE(m_trace, TraceChannel::General, "UM::%c TotalSpace %llX Fail\\", letter,
                 static_cast<unsigned long long>(capacityKb));
        return 0;
    }
    uint32_t error = 0;
    auto file = m_access.CreateMailbox(letter, error);
    if (!file) {
        PX_TRACE(m_trace, TraceChannel::General,
                 "Open Virtual LUN fail: PathName: %c:\\Open.bin, "
                 "UserMode->OpenDevice->Create handle=%d\t GetLastError = %u",
                 letter, -1, error);
        return 0;
    }
    m_file = std::move(file);
    std::fill(m_work.begin(), m_work.end(), 0);
    if (Write(0, m_work.data(), kMailboxSize) != 0) {
        m_file.reset();
        return 0;
    }
    if (m_options.settleMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(m_options.settleMs));

    BuildPattern(kOpenFunction);
    uint8_t status[512];
    Read(kStatusOffset, status, sizeof status);
    bool opened = Write(0, m_work.data(), 6 * 512) == 0;
    m_file->Flush();
    opened = opened && Read(kStatusOffset, status, sizeof status) == 0 && status[0] == 0xDB &&
             status[1] == 0x0A;
    std::fill(m_work.begin(), m_work.end(), 0);
    if (!opened)
        m_file.reset();
    return opened ? 1 : 0;
}

void UMEngine::Close() {
    std::lock_guard lock(m_lock);
    if (!m_file)
        return;
    std::fill(m_work.begin(), m_work.end(), 0);
    // The close pattern is prepared and the status block read, but the pattern is not
    // written: the bridge drops a mailbox that is no longer written to.
    BuildPattern(kCloseFunction);
    uint8_t status[512];
    Read(kStatusOffset, status, sizeof status);
    m_file.reset();
}

bool UMEngine::IsCarried(const uint8_t* cdb, uint8_t cdbLength) {
    if (cdbLength < 3)
        return false;
    const uint8_t op = cdb[0], sub = cdb[1];
    switch (op) {
    case 0xD8:
        return sub == 0 || sub == 1;
    case 0xD9:
        return sub == 0x28 || sub == 0x2A;
    case 0xDB:
        return (sub >= 1 && sub <= 7) || sub == 0x0A;
    case 0xE0:
        return sub == 0x11 || sub == 0x15 || sub == 0x16;
    case 0xF0:
        return sub == 0x00 || sub == 0x04 || sub == 0x05 || sub == 0x09 || sub == 0x10 ||
               sub == 0x11 || sub == 0x1B;
    default:
        return false;
    }
}

uint16_t UMEngine::MapDeviceStatus(uint8_t status, uint32_t generation) {
    if (generation == 0) {
        static constexpr uint16_t kGeneration0[18] = {0,  8,  5,  6,  6,  8, 0x301, 0,  11,
                                                      15, 18, 13, 19, 14, 6, 6,     26, 27};
        return status < 18 ? kGeneration0[status] : 1;
    }
    switch (status) {
    case 1:
        return 8;
    default:
        return status > 32 ? 2 : status;
    }
}

void UMEngine::FillCommandBlock(const uint8_t* cdb, uint8_t cdbLength) {
    m_commandBlock.fill(0);
    std::memcpy(m_commandBlock.data(), "USBC", 4);
    std::memcpy(m_commandBlock.data() + 15, cdb, std::min<uint8_t>(cdbLength, 16));
}

uint16_t UMEngine::Execute(const uint8_t* cdb, uint8_t cdbLength, ScsiDirection direction,
                           uint8_t* buffer, uint32_t length, uint32_t generation) {
    std::lock_guard lock(m_lock);
    if (!IsCarried(cdb, cdbLength))
        return engine_status::kUnsupported;
    if (!m_file)
        return engine_status::kNoDevice;
    const uint8_t op = cdb[0], sub = cdb[1];
    uint8_t status[512];

    if (op == 0xD9 && (sub == 0x28 || sub == 0x2A)) {
        const uint16_t moved =
            sub == 0x28 ? Read(kFrameOffset, buffer, length) : Write(kFrameOffset, buffer, length);
        if (moved != 0)
            return moved;
        if (uint16_t code = Read(kFrameStatusOffset, status, sizeof status))
            return code;
        return MapDeviceStatus(status[0], generation);
    }
    if (op == 0xF0 && sub == 0x10) {
        Write(kCdImageOffset, buffer, length);
        return 1;
    }
    if (op == 0xD8 && sub == 0x00 && cdb[2] == 0x03) {
        if (cdb[3] == 0 && cdb[4] == 0) {
            if (uint16_t code = Read(kStateOffset, status, sizeof status))
                return code;
        } else {
            FillCommandBlock(cdb, cdbLength);
            if (uint16_t code = Write(kCommandOffset, m_commandBlock.data(), 512))
                return code;
            if (uint16_t code = Read(kStatusOffset, status, sizeof status))
                return code;
        }
        std::memcpy(buffer, status, std::min<uint32_t>(length, sizeof status));
        if (cdb[3] == 0 && cdb[4] == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 0;
    }

    // Everything else: command block at 0 (data out after it, whole blocks), status
    // block at 512 (data in after it).
    const uint32_t dataBlocks = (length + 511) / 512;
    if (dataBlocks > kMailboxSize / 512 - 2)
        return engine_status::kFailure;
    FillCommandBlock(cdb, cdbLength);
    const bool out = direction == ScsiDirection::Out && length != 0;
    const bool in = direction == ScsiDirection::In && length != 0;
    std::memcpy(m_work.data(), m_commandBlock.data(), 512);
    uint32_t writeLength = 512;
    if (out) {
        std::memset(m_work.data() + 512, 0, dataBlocks * 512);
        std::memcpy(m_work.data() + 512, buffer, length);
        writeLength += dataBlocks * 512;
    }
    if (uint16_t code = Write(kCommandOffset, m_work.data(), writeLength))
        return code;
    const uint32_t readLength = 512 + (in ? dataBlocks * 512 : 0);
    if (uint16_t code = Read(kStatusOffset, m_work.data(), readLength))
        return code;
    if (in)
        std::memcpy(buffer, m_work.data() + 512, length);
    const uint8_t device = m_work[6];
    if (device == 7 && m_work[15] == 0x28)
        return 0;
    return MapDeviceStatus(device, generation);
}

} // namespace pontix
