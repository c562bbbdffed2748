#pragma once

// REQ_LOGIN and REQ_LOGOUT: the identity of the side that logs in, in its ANSI code page
// (UTF-8, code page 65001, on Linux). The login answer is in result_message.h.

#include "protocol/peer_mode.h"
#include "protocol/remote_command_set.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pontix {

inline constexpr std::uint16_t kCodePageUtf8 = 65001;

struct LoginRequest {
    std::uint8_t m_osClass = 0; // with the sender's mode bits
    std::uint16_t m_codePage = kCodePageUtf8;
    std::string m_identity{}; // at most 255 bytes
    bool operator==(const LoginRequest&) const = default;
};

struct LogoutRequest {
    std::string m_identity{}; // at most 255 bytes
    bool operator==(const LogoutRequest&) const = default;
};

// Nothing when the identity is longer than its one-byte count.
std::optional<Bytes> BuildLoginRequest(const LoginRequest& request);
std::optional<Bytes> BuildLogoutRequest(const LogoutRequest& request);

// The login request states its own mode in its OS class byte, so it is read in the byte
// order that this byte names.
std::optional<LoginRequest> ParseLoginRequest(ByteView message);
std::optional<LogoutRequest> ParseLogoutRequest(ByteView message);

} // namespace pontix
