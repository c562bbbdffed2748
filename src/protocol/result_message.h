#pragma once

// RSP_RESULT: the answer that ends most requests. 24 bytes before its data, even when it
// carries none; a mode 16 peer appends an ErrStr tail.

#include "protocol/peer_mode.h"
#include "protocol/remote_command_set.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pontix {

struct ResultAnswer {
    std::uint8_t m_requestCode = 0;
    std::uint8_t m_status = kStatusDone;
    std::uint32_t m_id = 0;    // single id, multi id or value, as the request defines
    std::uint32_t m_error = 0; // Windows error
    std::uint32_t m_value1 = 0;
    std::uint32_t m_value2 = 0;
    std::uint8_t m_dataKind = kDataKindNone;
    Bytes m_data{};
    std::optional<std::u16string> m_errorText{}; // ErrStr tail

    // The file size that answers to a download carry in the two value fields.
    std::uint64_t FileSize() const { return (std::uint64_t{m_value2} << 32) | m_value1; }
    void SetFileSize(std::uint64_t size) {
        m_value1 = static_cast<std::uint32_t>(size);
        m_value2 = static_cast<std::uint32_t>(size >> 32);
    }

    bool operator==(const ResultAnswer&) const = default;
};

// Nothing when the answer would not travel in one link frame.
std::optional<Bytes> BuildResultAnswer(const ResultAnswer& answer);
std::optional<ResultAnswer> ParseResultAnswer(ByteView message, PeerMode mode = PeerMode::Windows);

// The answer to REQ_LOGIN: status 0, the OS class byte in all four bytes of the id field,
// data kind 3 and the ten bytes "OSVERSION" plus the OS class byte (with this side's mode
// bits).
ResultAnswer MakeLoginResult(std::uint8_t osClass);

// The peer's OS class byte from a login answer, only when its data kind is 3 and its
// data begins with "OSVERSION".
std::optional<std::uint8_t> OsClassOfLoginResult(const ResultAnswer& answer);

} // namespace pontix
