#include "protocol/result_message.h"

#include "protocol/byte_writer.h"
#include "protocol/wire_fields.h"

#include <algorithm>
#include <string_view>

namespace pontix {

namespace {
constexpr std::string_view kOsVersionMark = "OSVERSION";
} // namespace

std::optional<Bytes> BuildResultAnswer(const ResultAnswer& answer) {
    const std::size_t tail = answer.m_errorText ? 10 + answer.m_errorText->size() * 2 : 0;
    if (kResultHeadSize + answer.m_data.size() + tail > kOneFrameMessageMax)
        return std::nullopt;
    ByteWriter writer(kResultHeadSize + answer.m_data.size() + tail);
    writer.WriteU8(kRspResult);
    writer.WriteU8(answer.m_requestCode);
    writer.WriteU8(answer.m_status);
    writer.WriteU32(answer.m_id);
    writer.WriteU32(answer.m_error);
    writer.WriteU32(answer.m_value1);
    writer.WriteU32(answer.m_value2);
    writer.WriteU8(answer.m_dataKind);
    writer.WriteU32(static_cast<std::uint32_t>(answer.m_data.size()));
    writer.WriteBytes(answer.m_data);
    if (answer.m_errorText)
        WriteErrStrTail(writer, *answer.m_errorText);
    return writer.Take();
}

std::optional<ResultAnswer> ParseResultAnswer(ByteView message, PeerMode mode) {
    ByteReader reader(message, ByteOrderOf(mode));
    std::uint8_t code = 0;
    ResultAnswer answer;
    std::uint32_t dataLength = 0;
    ByteView data;
    if (!(reader.ReadU8(code) && code == kRspResult && reader.ReadU8(answer.m_requestCode) &&
          reader.ReadU8(answer.m_status) && reader.ReadU32(answer.m_id) &&
          reader.ReadU32(answer.m_error) && reader.ReadU32(answer.m_value1) &&
          reader.ReadU32(answer.m_value2) && reader.ReadU8(answer.m_dataKind) &&
          reader.ReadU32(dataLength) && reader.ReadBytes(dataLength, data) &&
          ReadOptionalErrStrTail(reader, answer.m_errorText)))
        return std::nullopt;
    answer.m_data.assign(data.begin(), data.end());
    return answer;
}

ResultAnswer MakeLoginResult(std::uint8_t osClass) {
    ResultAnswer answer;
    answer.m_requestCode = kReqLogin;
    answer.m_status = kStatusDone;
    answer.m_id = osClass * 0x01010101u;
    answer.m_dataKind = kDataKindOsVersion;
    answer.m_data.assign(kOsVersionMark.begin(), kOsVersionMark.end());
    answer.m_data.push_back(osClass);
    return answer;
}

std::optional<std::uint8_t> OsClassOfLoginResult(const ResultAnswer& answer) {
    if (answer.m_dataKind != kDataKindOsVersion || answer.m_data.size() < kOsVersionMark.size() + 1)
        return std::nullopt;
    if (!std::equal(kOsVersionMark.begin(), kOsVersionMark.end(), answer.m_data.begin()))
        return std::nullopt;
    return answer.m_data[kOsVersionMark.size()];
}

} // namespace pontix
