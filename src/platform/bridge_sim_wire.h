#pragma once

// The socket protocol between a host's bridge back ends and the bridge simulator
// `pontix-bridge`. Each simulator port listens on one stream Unix socket; a host
// connects and sends requests, each followed by exactly one answer, in order.
//
// Request (40 bytes, integers little-endian):
//   0  u32  magic "PXBR"
//   4  u8   kind: 1 SCSI command, 2 mailbox block read, 3 mailbox block write
//   5  u8   direction of a command's data phase: 0 none, 1 in (to the host), 2 out
//   6  u8   CDB length (6..16; 0 for block requests)
//   7  u8   reserved, 0
//   8  16   CDB bytes (unused bytes 0)
//  24  u32  time-out in seconds the host allows
//  28  u32  data length: data-in bytes wanted, or data-out bytes that follow
//  32  u64  mailbox offset of a block request
// followed by the data-out bytes of a command with direction out, or of a block write.
//
// Answer (40 bytes):
//   0  u32  magic "PXBA"
//   4  u32  transport error (Win32 code), 0 when the command reached the device
//   8  u8   SCSI status (0xFF when the device did not touch it)
//   9  3    reserved, 0
//  12  24   sense bytes
//  36  u32  bytes moved in the data phase
// followed by that many data-in bytes for a command with direction in, or a block read.
// A block request answers with status 0 and the transport error 0 on success.
//
// Both sides check every field before use: a bad magic, kind, direction or length ends
// the connection.

#include "platform/scsi_target.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace pontix::platform::simwire {

inline constexpr uint32_t kRequestMagic = 0x52425850; // "PXBR"
inline constexpr uint32_t kAnswerMagic = 0x41425850;  // "PXBA"
inline constexpr size_t kRequestSize = 40;
inline constexpr size_t kAnswerSize = 40;
// Largest data phase: the mailbox is 512 KB and one block write carries at most that
// plus its command block.
inline constexpr uint32_t kMaxData = 1u << 20;

enum class RequestKind : uint8_t { Command = 1, BlockRead = 2, BlockWrite = 3 };

struct Request {
    RequestKind kind = RequestKind::Command;
    ScsiDirection direction = ScsiDirection::None;
    uint8_t cdbLength = 0;
    std::array<uint8_t, 16> cdb{};
    uint32_t timeoutSeconds = 0;
    uint32_t length = 0;
    uint64_t offset = 0;

    // Bytes that follow the request on the wire.
    uint32_t OutgoingBytes() const {
        return (kind == RequestKind::BlockWrite ||
                (kind == RequestKind::Command && direction == ScsiDirection::Out))
                   ? length
                   : 0;
    }
    // Most bytes the answer may carry after it.
    uint32_t IncomingLimit() const {
        return (kind == RequestKind::BlockRead ||
                (kind == RequestKind::Command && direction == ScsiDirection::In))
                   ? length
                   : 0;
    }
};

struct Answer {
    uint32_t transportError = 0;
    uint8_t status = 0xFF;
    std::array<uint8_t, 24> sense{};
    uint32_t transferred = 0;
};

namespace detail {
inline void Put32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}
inline uint32_t Get32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
} // namespace detail

inline void EncodeRequest(const Request& request, uint8_t* out) {
    std::memset(out, 0, kRequestSize);
    detail::Put32(out, kRequestMagic);
    out[4] = static_cast<uint8_t>(request.kind);
    out[5] = static_cast<uint8_t>(request.direction);
    out[6] = request.cdbLength;
    std::memcpy(out + 8, request.cdb.data(), 16);
    detail::Put32(out + 24, request.timeoutSeconds);
    detail::Put32(out + 28, request.length);
    detail::Put32(out + 32, static_cast<uint32_t>(request.offset));
    detail::Put32(out + 36, static_cast<uint32_t>(request.offset >> 32));
}

// Checks and decodes a request header; false for anything malformed.
inline bool DecodeRequest(std::span<const uint8_t> bytes, Request& request) {
    if (bytes.size() < kRequestSize || detail::Get32(bytes.data()) != kRequestMagic)
        return false;
    const uint8_t kind = bytes[4], direction = bytes[5], cdbLength = bytes[6];
    if (kind < 1 || kind > 3 || direction > 2 || bytes[7] != 0)
        return false;
    request.kind = static_cast<RequestKind>(kind);
    request.direction = static_cast<ScsiDirection>(direction);
    request.cdbLength = cdbLength;
    std::memcpy(request.cdb.data(), bytes.data() + 8, 16);
    request.timeoutSeconds = detail::Get32(bytes.data() + 24);
    request.length = detail::Get32(bytes.data() + 28);
    request.offset = uint64_t(detail::Get32(bytes.data() + 32)) |
                     uint64_t(detail::Get32(bytes.data() + 36)) << 32;
    if (request.length > kMaxData)
        return false;
    if (request.kind == RequestKind::Command) {
        if (cdbLength < 6 || cdbLength > 16)
            return false;
        if (request.direction == ScsiDirection::None && request.length != 0)
            return false;
    } else {
        if (cdbLength != 0 || request.direction != ScsiDirection::None)
            return false;
        if (request.offset > (uint64_t(1) << 40))
            return false;
    }
    return true;
}

inline void EncodeAnswer(const Answer& answer, uint8_t* out) {
    std::memset(out, 0, kAnswerSize);
    detail::Put32(out, kAnswerMagic);
    detail::Put32(out + 4, answer.transportError);
    out[8] = answer.status;
    std::memcpy(out + 12, answer.sense.data(), 24);
    detail::Put32(out + 36, answer.transferred);
}

// Checks and decodes an answer to `request`: the data it announces must fit what the
// request asked for.
inline bool DecodeAnswer(std::span<const uint8_t> bytes, const Request& request, Answer& answer) {
    if (bytes.size() < kAnswerSize || detail::Get32(bytes.data()) != kAnswerMagic)
        return false;
    answer.transportError = detail::Get32(bytes.data() + 4);
    answer.status = bytes[8];
    std::memcpy(answer.sense.data(), bytes.data() + 12, 24);
    answer.transferred = detail::Get32(bytes.data() + 36);
    const uint32_t limit = request.IncomingLimit();
    // Data-out requests report how much the device took, but nothing follows.
    const uint32_t most = limit != 0 ? limit : request.OutgoingBytes();
    return answer.transferred <= most;
}

// Bytes of data that follow an answer on the wire.
inline uint32_t IncomingBytes(const Request& request, const Answer& answer) {
    return request.IncomingLimit() != 0 ? answer.transferred : 0;
}

} // namespace pontix::platform::simwire
