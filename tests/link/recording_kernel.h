#pragma once

#include "link/kernel_dispatcher.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace pontix::test {

// A kernel that keeps every packet it is given. Inside a batch a test packet is
// [code][length, 16 bits LE][length bytes]; a whole message is taken entirely.
class RecordingKernel : public KernelDispatcher {
public:
    int Dispatch(const std::uint8_t* packet, std::size_t available,
                 std::size_t& consumed) override {
        std::lock_guard lock(m_lock);
        if (m_packetMode && available >= 3) {
            consumed = std::min<std::size_t>(available, 3 + (packet[1] | packet[2] << 8));
        } else {
            consumed = available;
        }
        m_packets.emplace_back(packet, packet + consumed);
        return m_stopAfter == 0 || m_packets.size() < m_stopAfter ? 1 : 0;
    }

    std::vector<std::vector<std::uint8_t>> Packets() const {
        std::lock_guard lock(m_lock);
        return m_packets;
    }
    std::size_t Count() const {
        std::lock_guard lock(m_lock);
        return m_packets.size();
    }
    void SetPacketMode(bool on) { m_packetMode = on; }
    void StopAfter(std::size_t packets) { m_stopAfter = packets; }

private:
    mutable std::mutex m_lock;
    std::vector<std::vector<std::uint8_t>> m_packets;
    bool m_packetMode = false;
    std::size_t m_stopAfter = 0;
};

// Bytes of a test message: the code, then a pattern that depends on the seed.
inline std::vector<std::uint8_t> MakeMessage(std::uint8_t code, std::size_t length,
                                             std::uint32_t seed) {
    std::vector<std::uint8_t> bytes(length);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 16);
    }
    if (!bytes.empty())
        bytes[0] = code;
    return bytes;
}

} // namespace pontix::test
