#pragma once

#include "device/bridge_access.h"
#include "support/loopback_scsi_target.h"

#include <atomic>
#include <functional>
#include <memory>

namespace pontix::test {

// Hands out a forwarding view of one scripted LoopbackScsiTarget, so the test keeps the
// script while the engine owns its "device".
class FakeBridgeAccess : public BridgeAccess {
public:
    class Forward : public platform::ScsiTarget {
    public:
        explicit Forward(platform::ScsiTarget& to) : m_to(to) {}
        platform::ScsiResult Execute(std::span<const uint8_t> cdb,
                                     platform::ScsiDirection direction, uint8_t* buffer,
                                     uint32_t length, uint32_t timeoutSeconds) override {
            return m_to.Execute(cdb, direction, buffer, length, timeoutSeconds);
        }

    private:
        platform::ScsiTarget& m_to;
    };

    Transport ChooseTransport() override { return transport; }
    std::unique_ptr<platform::ScsiTarget> OpenRaw(char, uint32_t& error) override {
        ++rawOpens;
        error = openError;
        if (openError != 0)
            return nullptr;
        return std::make_unique<Forward>(*device);
    }
    std::unique_ptr<platform::BlockFile> CreateMailbox(char letter, uint32_t& error) override {
        ++mailboxOpens;
        if (!mailbox) {
            error = 2;
            return nullptr;
        }
        return mailbox(letter, error);
    }
    uint64_t CapacityKb(char) override { return capacityKb; }
    bool IsCdRom(char) override { return cdRom; }

    Transport transport = Transport::PassThrough;
    platform::ScsiTarget* device = &loopback;
    platform::LoopbackScsiTarget loopback;
    uint32_t openError = 0;
    std::atomic<int> rawOpens{0};
    std::atomic<int> mailboxOpens{0};
    uint64_t capacityKb = 2048;
    bool cdRom = false;
    std::function<std::unique_ptr<platform::BlockFile>(char, uint32_t&)> mailbox;
};

} // namespace pontix::test
