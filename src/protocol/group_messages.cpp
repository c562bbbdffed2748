#include "protocol/group_messages.h"

#include "protocol/wire_fields.h"

namespace pontix {

namespace {

constexpr std::size_t kSmallestEntryBytes = 6; // single id and an empty path

std::size_t PathLimitOf(std::uint8_t code) {
    return code == kReqDownloadFiles ? 0xFFFF : kMaxFolderPathBytes;
}

bool IsFileListCode(std::uint8_t code) {
    return code == kReqDownloadFiles || code == kReqUploadFiles || code == kReqMakeFolders;
}

} // namespace

bool ReadFileList(ByteReader& reader, std::size_t count, FileListForm form,
                  std::vector<FileListEntry>& out) {
    if (reader.Remaining() / kSmallestEntryBytes < count)
        return false;
    std::vector<FileListEntry> entries(count);
    for (FileListEntry& entry : entries) {
        if (!(reader.ReadU32(entry.m_singleId) &&
              ReadLimitedPath(reader, form.m_maxPathBytes, entry.m_path, entry.m_pathTooLong)))
            return false;
        if (form.m_withPeerText) {
            std::u16string text;
            if (!ReadWide16(reader, text))
                return false;
            entry.m_peerText = std::move(text);
        }
    }
    out = std::move(entries);
    return true;
}

bool WriteFileList(ByteWriter& writer, const std::vector<FileListEntry>& entries) {
    for (const FileListEntry& entry : entries)
        if (!FitsWide16(entry.m_path))
            return false;
    for (const FileListEntry& entry : entries) {
        writer.WriteU32(entry.m_singleId);
        WriteWide16(writer, entry.m_path);
    }
    return true;
}

std::optional<Bytes> BuildFileListRequest(const FileListRequest& request) {
    if (!IsFileListCode(request.m_code) || request.m_entries.size() > kMaxShortListEntries)
        return std::nullopt;
    ByteWriter writer;
    writer.WriteU8(request.m_code);
    writer.WriteU32(request.m_multiId);
    writer.WriteU16(static_cast<std::uint16_t>(request.m_entries.size()));
    if (!WriteFileList(writer, request.m_entries))
        return std::nullopt;
    return writer.Take();
}

std::optional<FileListRequest> ParseFileListRequest(ByteView message, PeerMode mode) {
    ByteReader reader(message, ByteOrderOf(mode));
    FileListRequest request;
    std::uint16_t count = 0;
    if (!(reader.ReadU8(request.m_code) && IsFileListCode(request.m_code) &&
          reader.ReadU32(request.m_multiId) && reader.ReadU16(count)))
        return std::nullopt;
    FileListForm form;
    form.m_maxPathBytes = PathLimitOf(request.m_code);
    form.m_withPeerText = request.m_code == kReqDownloadFiles && mode == PeerMode::BigEndianPosix;
    if (!ReadFileList(reader, count, form, request.m_entries))
        return std::nullopt;
    return request;
}

std::optional<Bytes> BuildUploadCheckRequest(const UploadCheckRequest& request) {
    if ((request.m_code != kReqUploadCheck && request.m_code != kReqUploadCheckEx) ||
        request.m_entries.size() > kMaxShortListEntries)
        return std::nullopt;
    ByteWriter writer;
    writer.WriteU8(request.m_code);
    writer.WriteU32(request.m_singleId);
    writer.WriteU64(request.m_totalSize);
    writer.WriteU16(request.m_checkFileSystem);
    writer.WriteU16(static_cast<std::uint16_t>(request.m_entries.size()));
    if (!WriteFileList(writer, request.m_entries))
        return std::nullopt;
    return writer.Take();
}

std::optional<UploadCheckRequest> ParseUploadCheckRequest(ByteView message, PeerMode mode) {
    ByteReader reader(message, ByteOrderOf(mode));
    UploadCheckRequest request;
    std::uint16_t count = 0;
    if (!(reader.ReadU8(request.m_code) &&
          (request.m_code == kReqUploadCheck || request.m_code == kReqUploadCheckEx) &&
          reader.ReadU32(request.m_singleId) && reader.ReadU64(request.m_totalSize) &&
          reader.ReadU16(request.m_checkFileSystem) && reader.ReadU16(count) &&
          ReadFileList(reader, count, FileListForm{}, request.m_entries)))
        return std::nullopt;
    return request;
}

Bytes BuildCancelDownloadsRequest(const CancelDownloadsRequest& request) {
    ByteWriter writer;
    writer.WriteU8(kReqCancelDownloads);
    writer.WriteU32(request.m_multiId);
    writer.WriteU32(request.m_error);
    if (request.m_errorText)
        WriteErrStrTail(writer, *request.m_errorText);
    return writer.Take();
}

std::optional<CancelDownloadsRequest> ParseCancelDownloadsRequest(ByteView message, PeerMode mode) {
    ByteReader reader(message, ByteOrderOf(mode));
    CancelDownloadsRequest request;
    std::uint8_t code = 0;
    if (!(reader.ReadU8(code) && code == kReqCancelDownloads && reader.ReadU32(request.m_multiId) &&
          reader.ReadU32(request.m_error) && ReadOptionalErrStrTail(reader, request.m_errorText)))
        return std::nullopt;
    return request;
}

Bytes BuildCancelUploadsRequest(const CancelUploadsRequest& request) {
    ByteWriter writer;
    writer.WriteU8(kReqCancelUploads);
    writer.WriteU32(request.m_multiId);
    return writer.Take();
}

std::optional<CancelUploadsRequest> ParseCancelUploadsRequest(ByteView message, PeerMode mode) {
    ByteReader reader(message, ByteOrderOf(mode));
    CancelUploadsRequest request;
    std::uint8_t code = 0;
    if (!(reader.ReadU8(code) && code == kReqCancelUploads && reader.ReadU32(request.m_multiId)))
        return std::nullopt;
    return request;
}

std::optional<Bytes> BuildIdListAnswer(const IdListAnswer& answer) {
    if ((answer.m_code != kRspZeroFiles && answer.m_code != kRspMissingFiles) ||
        answer.m_singleIds.size() > kMaxShortListEntries)
        return std::nullopt;
    ByteWriter writer;
    writer.WriteU8(answer.m_code);
    writer.WriteU32(answer.m_multiId);
    writer.WriteU16(static_cast<std::uint16_t>(answer.m_singleIds.size()));
    for (std::uint32_t id : answer.m_singleIds)
        writer.WriteU32(id);
    return writer.Take();
}

std::optional<IdListAnswer> ParseIdListAnswer(ByteView message, PeerMode mode) {
    ByteReader reader(message, ByteOrderOf(mode));
    IdListAnswer answer;
    std::uint16_t count = 0;
    if (!(reader.ReadU8(answer.m_code) &&
          (answer.m_code == kRspZeroFiles || answer.m_code == kRspMissingFiles) &&
          reader.ReadU32(answer.m_multiId) && reader.ReadU16(count) &&
          ReadU32List(reader, count, answer.m_singleIds)))
        return std::nullopt;
    return answer;
}

Bytes BuildGroupDoneAnswer(const GroupDoneAnswer& answer) {
    ByteWriter writer;
    writer.WriteU8(kRspGroupDone);
    writer.WriteU32(answer.m_multiId);
    writer.WriteU16(answer.m_whoId);
    return writer.Take();
}

std::optional<GroupDoneAnswer> ParseGroupDoneAnswer(ByteView message, PeerMode mode) {
    ByteReader reader(message, ByteOrderOf(mode));
    GroupDoneAnswer answer;
    std::uint8_t code = 0;
    if (!(reader.ReadU8(code) && code == kRspGroupDone && reader.ReadU32(answer.m_multiId)))
        return std::nullopt;
    if (!reader.ReadU16(answer.m_whoId))
        answer.m_whoId = kWhoExplorer; // an older sender ends after the multi id
    return answer;
}

std::optional<Bytes> BuildUploadCheckAnswer(const UploadCheckAnswer& answer) {
    const bool extended = answer.m_code == kRspUploadCheckEx;
    if ((answer.m_code != kRspUploadCheck && !extended) || (!extended && !answer.m_failed.empty()))
        return std::nullopt;
    ByteWriter writer;
    writer.WriteU8(answer.m_code);
    writer.WriteU8(answer.m_serverReadOnly);
    writer.WriteU8(answer.m_enoughSpace);
    writer.WriteU8(answer.m_fileSystemFits);
    writer.WriteU8(answer.m_volumeReadOnly);
    writer.WriteU32(answer.m_singleId);
    writer.WriteU32(static_cast<std::uint32_t>(answer.m_existing.size()));
    if (extended)
        writer.WriteU32(static_cast<std::uint32_t>(answer.m_failed.size()));
    for (std::uint32_t id : answer.m_existing)
        writer.WriteU32(id);
    for (const FailedTarget& failed : answer.m_failed) {
        writer.WriteU32(failed.m_error);
        writer.WriteU32(failed.m_singleId);
    }
    return writer.Take();
}

std::optional<UploadCheckAnswer> ParseUploadCheckAnswer(ByteView message, PeerMode mode) {
    ByteReader reader(message, ByteOrderOf(mode));
    UploadCheckAnswer answer;
    std::uint32_t existingCount = 0;
    std::uint32_t failedCount = 0;
    if (!(reader.ReadU8(answer.m_code) &&
          (answer.m_code == kRspUploadCheck || answer.m_code == kRspUploadCheckEx) &&
          reader.ReadU8(answer.m_serverReadOnly) && reader.ReadU8(answer.m_enoughSpace) &&
          reader.ReadU8(answer.m_fileSystemFits) && reader.ReadU8(answer.m_volumeReadOnly) &&
          reader.ReadU32(answer.m_singleId) && reader.ReadU32(existingCount)))
        return std::nullopt;
    if (answer.m_code == kRspUploadCheckEx && !reader.ReadU32(failedCount))
        return std::nullopt;
    std::vector<std::uint32_t> failedValues;
    if (!(ReadU32List(reader, existingCount, answer.m_existing) &&
          reader.Remaining() / 8 >= failedCount &&
          ReadU32List(reader, std::size_t{failedCount} * 2, failedValues)))
        return std::nullopt;
    answer.m_failed.resize(failedCount);
    for (std::size_t i = 0; i < answer.m_failed.size(); ++i)
        answer.m_failed[i] = FailedTarget{failedValues[2 * i], failedValues[2 * i + 1]};
    return answer;
}

Bytes BuildGroupErrorAnswer(const GroupErrorAnswer& answer) {
    ByteWriter writer;
    writer.WriteU8(kRspGroupError);
    writer.WriteU32(answer.m_multiId);
    writer.WriteU32(answer.m_error);
    writer.WriteU32(answer.m_singleId);
    if (answer.m_errorText)
        WriteErrStrTail(writer, *answer.m_errorText);
    return writer.Take();
}

std::optional<GroupErrorAnswer> ParseGroupErrorAnswer(ByteView message, PeerMode mode) {
    ByteReader reader(message, ByteOrderOf(mode));
    GroupErrorAnswer answer;
    std::uint8_t code = 0;
    if (!(reader.ReadU8(code) && code == kRspGroupError && reader.ReadU32(answer.m_multiId) &&
          reader.ReadU32(answer.m_error) && reader.ReadU32(answer.m_singleId) &&
          ReadOptionalErrStrTail(reader, answer.m_errorText)))
        return std::nullopt;
    return answer;
}

} // namespace pontix
