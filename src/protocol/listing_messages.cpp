#include "protocol/listing_messages.h"

#include "protocol/byte_reader.h"
#include "protocol/byte_writer.h"
#include "protocol/wire_fields.h"

namespace pontix {

Bytes BuildListCurrentRequest() {
    return Bytes{kReqListCurrent};
}

bool ParseListCurrentRequest(ByteView message) {
    return !message.empty() && message[0] == kReqListCurrent;
}

std::optional<Bytes> BuildListFolderRequest(const ListFolderRequest& request) {
    if (!FitsWide16(request.m_path))
        return std::nullopt;
    ByteWriter writer;
    writer.WriteU8(kReqListFolder);
    WriteWide16(writer, request.m_path);
    return writer.Take();
}

std::optional<ListFolderRequest> ParseListFolderRequest(ByteView message, PeerMode mode) {
    ByteReader reader(message, ByteOrderOf(mode));
    ListFolderRequest request;
    std::uint8_t code = 0;
    if (!(reader.ReadU8(code) && code == kReqListFolder &&
          ReadLimitedPath(reader, kMaxListPathBytes, request.m_path, request.m_pathTooLong)))
        return std::nullopt;
    return request;
}

std::optional<Bytes> BuildListingAnswer(const ListingAnswer& answer) {
    if (answer.m_records.size() > kMaxListingRecords)
        return std::nullopt;
    ByteWriter writer(kListingHeadSize + answer.m_records.size() * kDirectoryRecordSize +
                      kListingTailSize);
    writer.WriteU8(kRspListing);
    writer.WriteU16(static_cast<std::uint16_t>(answer.m_records.size()));
    for (const DirectoryRecord& record : answer.m_records) {
        const std::size_t nameBytes = record.m_name.size() * 2;
        if (nameBytes > kDirectoryNameFieldBytes)
            return std::nullopt;
        writer.WriteU32(record.m_attributes);
        writer.WriteU64(record.m_creationTime);
        writer.WriteU64(record.m_lastAccessTime);
        writer.WriteU64(record.m_lastWriteTime);
        writer.WriteU64(record.m_size);
        writer.WriteU32(static_cast<std::uint32_t>(nameBytes));
        writer.WriteWideText(record.m_name);
        writer.WriteZeros(kDirectoryNameFieldBytes - nameBytes);
    }
    writer.WriteU64(answer.m_freeBytes);
    return writer.Take();
}

namespace {

bool ReadRecord(ByteReader& reader, DirectoryRecord& record) {
    std::uint32_t nameBytes = 0;
    ByteView nameField;
    if (!(reader.ReadU32(record.m_attributes) && reader.ReadU64(record.m_creationTime) &&
          reader.ReadU64(record.m_lastAccessTime) && reader.ReadU64(record.m_lastWriteTime) &&
          reader.ReadU64(record.m_size) && reader.ReadU32(nameBytes) &&
          nameBytes <= kDirectoryNameFieldBytes &&
          reader.ReadBytes(kDirectoryNameFieldBytes, nameField)))
        return false;
    ByteReader nameReader(nameField, reader.Order());
    return nameReader.ReadWideText(nameBytes, record.m_name);
}

} // namespace

std::optional<ListingAnswer> ParseListingAnswer(ByteView message, PeerMode mode) {
    ByteReader reader(message, ByteOrderOf(mode));
    std::uint8_t code = 0;
    std::uint16_t count = 0;
    if (!(reader.ReadU8(code) && code == kRspListing && reader.ReadU16(count)))
        return std::nullopt;
    if (reader.Remaining() < std::size_t{count} * kDirectoryRecordSize + kListingTailSize)
        return std::nullopt;
    ListingAnswer answer;
    answer.m_records.resize(count);
    for (DirectoryRecord& record : answer.m_records)
        if (!ReadRecord(reader, record))
            return std::nullopt;
    if (!reader.ReadU64(answer.m_freeBytes))
        return std::nullopt;
    return answer;
}

} // namespace pontix
