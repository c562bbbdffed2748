#include "protocol/misc_messages.h"

#include "protocol/byte_reader.h"
#include "protocol/byte_writer.h"
#include "protocol/wire_fields.h"

namespace pontix {

Bytes BuildSignalRequest(const SignalRequest& request) {
    return Bytes{kReqSignal, static_cast<std::uint8_t>(request.m_value)};
}

std::optional<SignalRequest> ParseSignalRequest(ByteView message) {
    if (message.size() < 2 || message[0] != kReqSignal)
        return std::nullopt;
    return SignalRequest{static_cast<std::int8_t>(message[1])};
}

std::optional<Bytes> BuildExtraXmlRequest(const ExtraXmlRequest& request) {
    if ((request.m_code != kReqExtraXml && request.m_code != kReqExtraXmlAlternate) ||
        request.m_xml.size() > kMaxExtraXmlBytes)
        return std::nullopt;
    ByteWriter writer(5 + request.m_xml.size());
    writer.WriteU8(request.m_code);
    writer.WriteU32(static_cast<std::uint32_t>(request.m_xml.size()));
    writer.WriteNarrowText(request.m_xml);
    return writer.Take();
}

std::optional<ExtraXmlRequest> ParseExtraXmlRequest(ByteView message, PeerMode mode) {
    ByteReader reader(message, ByteOrderOf(mode));
    ExtraXmlRequest request;
    std::uint32_t length = 0;
    if (!(reader.ReadU8(request.m_code) &&
          (request.m_code == kReqExtraXml || request.m_code == kReqExtraXmlAlternate) &&
          reader.ReadU32(length) && length <= kMaxExtraXmlBytes &&
          reader.ReadNarrowText(length, request.m_xml)))
        return std::nullopt;
    return request;
}

Bytes BuildErrorTextsRequest(const ErrorTextsRequest& request) {
    ByteWriter writer(5 + 4 * request.m_errors.size());
    writer.WriteU8(kReqErrorTexts);
    writer.WriteU32(static_cast<std::uint32_t>(request.m_errors.size()));
    for (std::uint32_t error : request.m_errors)
        writer.WriteU32(error);
    return writer.Take();
}

std::optional<ErrorTextsRequest> ParseErrorTextsRequest(ByteView message, PeerMode mode) {
    ByteReader reader(message, ByteOrderOf(mode));
    ErrorTextsRequest request;
    std::uint8_t code = 0;
    std::uint32_t count = 0;
    if (!(reader.ReadU8(code) && code == kReqErrorTexts && reader.ReadU32(count) &&
          ReadU32List(reader, count, request.m_errors)))
        return std::nullopt;
    return request;
}

Bytes BuildErrorTextsAnswer(const ErrorTextsAnswer& answer) {
    ByteWriter writer;
    writer.WriteU8(kRspErrorTexts);
    writer.WriteU32(static_cast<std::uint32_t>(answer.m_entries.size()));
    for (const ErrorText& entry : answer.m_entries) {
        writer.WriteU32(entry.m_error);
        writer.WriteU32(static_cast<std::uint32_t>(entry.m_text.size() * 2));
        writer.WriteWideText(entry.m_text);
    }
    return writer.Take();
}

std::optional<ErrorTextsAnswer> ParseErrorTextsAnswer(ByteView message, PeerMode mode) {
    ByteReader reader(message, ByteOrderOf(mode));
    ErrorTextsAnswer answer;
    std::uint8_t code = 0;
    std::uint32_t count = 0;
    if (!(reader.ReadU8(code) && code == kRspErrorTexts && reader.ReadU32(count)))
        return std::nullopt;
    constexpr std::size_t kSmallestEntryBytes = 8;
    if (reader.Remaining() / kSmallestEntryBytes < count)
        return std::nullopt;
    answer.m_entries.resize(count);
    for (ErrorText& entry : answer.m_entries) {
        std::uint32_t length = 0;
        if (!(reader.ReadU32(entry.m_error) && reader.ReadU32(length) &&
              reader.ReadWideText(length, entry.m_text)))
            return std::nullopt;
    }
    return answer;
}

} // namespace pontix
