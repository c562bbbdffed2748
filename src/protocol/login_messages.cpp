#include "protocol/login_messages.h"

#include "protocol/byte_reader.h"
#include "protocol/byte_writer.h"

namespace pontix {

std::optional<Bytes> BuildLoginRequest(const LoginRequest& request) {
    if (request.m_identity.size() > 0xFF)
        return std::nullopt;
    ByteWriter writer;
    writer.WriteU8(kReqLogin);
    writer.WriteU8(request.m_osClass);
    writer.WriteU16(request.m_codePage);
    writer.WriteU8(static_cast<std::uint8_t>(request.m_identity.size()));
    writer.WriteNarrowText(request.m_identity);
    return writer.Take();
}

std::optional<Bytes> BuildLogoutRequest(const LogoutRequest& request) {
    if (request.m_identity.size() > 0xFF)
        return std::nullopt;
    ByteWriter writer;
    writer.WriteU8(kReqLogout);
    writer.WriteU8(static_cast<std::uint8_t>(request.m_identity.size()));
    writer.WriteNarrowText(request.m_identity);
    return writer.Take();
}

std::optional<LoginRequest> ParseLoginRequest(ByteView message) {
    LoginRequest request;
    std::uint8_t code = 0;
    if (message.size() < 2 || message[0] != kReqLogin)
        return std::nullopt;
    ByteReader reader(message, ByteOrderOf(PeerModeFromOsClass(message[1])));
    std::uint8_t length = 0;
    if (!(reader.ReadU8(code) && reader.ReadU8(request.m_osClass) &&
          reader.ReadU16(request.m_codePage) && reader.ReadU8(length) &&
          reader.ReadNarrowText(length, request.m_identity)))
        return std::nullopt;
    return request;
}

std::optional<LogoutRequest> ParseLogoutRequest(ByteView message) {
    ByteReader reader(message);
    LogoutRequest request;
    std::uint8_t code = 0;
    std::uint8_t length = 0;
    if (!(reader.ReadU8(code) && code == kReqLogout && reader.ReadU8(length) &&
          reader.ReadNarrowText(length, request.m_identity)))
        return std::nullopt;
    return request;
}

} // namespace pontix
