#include "protocol/folder_messages.h"

#include "protocol/byte_reader.h"
#include "protocol/byte_writer.h"
#include "protocol/wire_fields.h"

namespace pontix {

std::optional<Bytes> BuildDeleteRequest(const DeleteRequest& request) {
    if ((request.m_code != kReqDeleteFile && request.m_code != kReqDeleteFolder) ||
        !FitsWide16(request.m_path))
        return std::nullopt;
    ByteWriter writer;
    writer.WriteU8(request.m_code);
    writer.WriteU32(request.m_singleId);
    WriteWide16(writer, request.m_path);
    return writer.Take();
}

std::optional<DeleteRequest> ParseDeleteRequest(ByteView message, PeerMode mode) {
    ByteReader reader(message, ByteOrderOf(mode));
    DeleteRequest request;
    if (!(reader.ReadU8(request.m_code) &&
          (request.m_code == kReqDeleteFile || request.m_code == kReqDeleteFolder)))
        return std::nullopt;
    const std::size_t limit =
        request.m_code == kReqDeleteFile ? kMaxFilePathBytes : kMaxFolderPathBytes;
    if (!(reader.ReadU32(request.m_singleId) &&
          ReadLimitedPath(reader, limit, request.m_path, request.m_pathTooLong)))
        return std::nullopt;
    return request;
}

std::optional<Bytes> BuildMakeFolderRequest(const MakeFolderRequest& request) {
    if (!FitsWide16(request.m_path))
        return std::nullopt;
    ByteWriter writer;
    writer.WriteU8(kReqMakeFolder);
    writer.WriteU32(request.m_singleId);
    WriteWide16(writer, request.m_path);
    writer.WriteU8(0);
    return writer.Take();
}

std::optional<MakeFolderRequest> ParseMakeFolderRequest(ByteView message, PeerMode mode) {
    ByteReader reader(message, ByteOrderOf(mode));
    MakeFolderRequest request;
    std::uint8_t code = 0;
    if (!(reader.ReadU8(code) && code == kReqMakeFolder && reader.ReadU32(request.m_singleId) &&
          ReadLimitedPath(reader, kMaxMakeFolderPathBytes, request.m_path, request.m_pathTooLong)))
        return std::nullopt;
    return request;
}

std::optional<Bytes> BuildRenameRequest(const RenameRequest& request) {
    if (!FitsWide16(request.m_oldPath) || !FitsWide16(request.m_newPath))
        return std::nullopt;
    ByteWriter writer;
    writer.WriteU8(kReqRename);
    writer.WriteU32(request.m_singleId);
    writer.WriteU16(static_cast<std::uint16_t>(request.m_oldPath.size() * 2));
    writer.WriteU16(static_cast<std::uint16_t>(request.m_newPath.size() * 2));
    writer.WriteWideText(request.m_oldPath);
    writer.WriteWideText(request.m_newPath);
    return writer.Take();
}

std::optional<RenameRequest> ParseRenameRequest(ByteView message, PeerMode mode) {
    ByteReader reader(message, ByteOrderOf(mode));
    RenameRequest request;
    std::uint8_t code = 0;
    std::uint16_t oldBytes = 0;
    std::uint16_t newBytes = 0;
    if (!(reader.ReadU8(code) && code == kReqRename && reader.ReadU32(request.m_singleId) &&
          reader.ReadU16(oldBytes) && reader.ReadU16(newBytes)))
        return std::nullopt;
    if (oldBytes > kMaxFolderPathBytes || newBytes > kMaxFolderPathBytes) {
        request.m_pathTooLong = true;
        if (!reader.Skip(std::size_t{oldBytes} + newBytes))
            return std::nullopt;
        return request;
    }
    if (!(reader.ReadWideText(oldBytes, request.m_oldPath) &&
          reader.ReadWideText(newBytes, request.m_newPath)))
        return std::nullopt;
    return request;
}

} // namespace pontix
