#pragma once

#include <atomic>
#include <cstdint>
#include <random>

namespace pontix {

// The single ids and multi ids of the transfers this PC starts. Both PCs' ids meet in each
// side's transfer table, so the counter starts at a random point instead of at 1, which
// keeps two instances that start together from handing out the same ids.
class TransferIdSource {
public:
    TransferIdSource() : m_next(FirstId()) {}
    explicit TransferIdSource(std::uint32_t first) : m_next(first) {}

    // Never 0: the reply value 0 means "no group".
    std::uint32_t Next() {
        for (;;) {
            const std::uint32_t id = m_next.fetch_add(1);
            if (id != 0)
                return id;
        }
    }

private:
    static std::uint32_t FirstId() {
        std::random_device device;
        return (device() & 0x3FFFFFFFu) | 1u;
    }

    std::atomic<std::uint32_t> m_next;
};

} // namespace pontix
