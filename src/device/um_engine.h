#pragma once

#include "app/trace.h"
#include "device/bridge_access.h"
#include "platform/block_file.h"
#include "platform/scsi_target.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace pontix {

// The user-mode transport: vendor commands travel through the mailbox file "Open.bin"
// on the bridge's own volume, whose sectors the bridge firmware watches.
class UMEngine {
public:
    // Mailbox offsets.
    static constexpr uint64_t kCommandOffset = 0;
    static constexpr uint64_t kStatusOffset = 512;
    static constexpr uint64_t kStateOffset = 2560;
    static constexpr uint64_t kFrameStatusOffset = 3072;
    static constexpr uint64_t kFrameOffset = 4608;
    static constexpr uint64_t kCdImageOffset = 5632;
    static constexpr uint32_t kMailboxSize = 512 * 1024;

    struct Options {
        // How long the bridge gets to notice a freshly created mailbox before the open
        // pattern is written.
        int settleMs = 1000;
    };

    UMEngine(Trace& trace, BridgeAccess& access, Options options);
    ~UMEngine();
    UMEngine(const UMEngine&) = delete;
    UMEngine& operator=(const UMEngine&) = delete;

    // 1 when the mailbox is open and the bridge answered the open pattern, else 0.
    int Open(char letter);
    void Close();
    bool IsOpen() const;

    // One vendor command through the mailbox; an engine status code.
    uint16_t Execute(const uint8_t* cdb, uint8_t cdbLength, platform::ScsiDirection direction,
                     uint8_t* buffer, uint32_t length, uint32_t generation);

    // Raw mailbox access: 0, 2 when the file refused the transfer.
    uint16_t Read(uint64_t offset, uint8_t* buffer, uint32_t length);
    uint16_t Write(uint64_t offset, const uint8_t* buffer, uint32_t length);

    // The device status byte of a status block as an engine status code.
    static uint16_t MapDeviceStatus(uint8_t status, uint32_t generation);

    // Whether the mailbox path carries this command at all (others get code 7).
    static bool IsCarried(const uint8_t* cdb, uint8_t cdbLength);

private:
    void BuildPattern(uint8_t function);
    void FillCommandBlock(const uint8_t* cdb, uint8_t cdbLength);

    Trace& m_trace;
    BridgeAccess& m_access;
    Options m_options;
    mutable std::mutex m_lock;
    std::unique_ptr<platform::BlockFile> m_file;
    std::array<uint8_t, 512> m_commandBlock{};
    std::vector<uint8_t> m_work;
};

} // namespace pontix
