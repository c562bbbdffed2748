#include "protocol/transfer_messages.h"

#include "protocol/byte_reader.h"
#include "protocol/byte_writer.h"
#include "protocol/wire_fields.h"

namespace pontix {

std::optional<Bytes> BuildUploadBeginRequest(const UploadBeginRequest& request) {
    if (!FitsWide16(request.m_targetPath))
        return std::nullopt;
    ByteWriter writer;
    writer.WriteU8(kReqUploadBegin);
    writer.WriteU8(request.m_replaceAllowed);
    writer.WriteU32(request.m_singleId);
    writer.WriteU64(request.m_fileSize);
    WriteWide16(writer, request.m_targetPath);
    return writer.Take();
}

std::optional<UploadBeginRequest> ParseUploadBeginRequest(ByteView message, PeerMode mode) {
    ByteReader reader(message, ByteOrderOf(mode));
    UploadBeginRequest request;
    std::uint8_t code = 0;
    if (!(reader.ReadU8(code) && code == kReqUploadBegin &&
          reader.ReadU8(request.m_replaceAllowed) && reader.ReadU32(request.m_singleId) &&
          reader.ReadU64(request.m_fileSize) &&
          ReadLimitedPath(reader, kMaxFilePathBytes, request.m_targetPath, request.m_pathTooLong)))
        return std::nullopt;
    return request;
}

std::optional<Bytes> BuildDownloadFileRequest(const DownloadFileRequest& request) {
    if (!FitsWide16(request.m_sourcePath) || !FitsWide16(request.m_targetPath))
        return std::nullopt;
    ByteWriter writer;
    writer.WriteU8(kReqDownloadFile);
    writer.WriteU32(request.m_singleId);
    WriteWide16(writer, request.m_sourcePath);
    WriteWide16(writer, request.m_targetPath);
    return writer.Take();
}

std::optional<DownloadFileRequest> ParseDownloadFileRequest(ByteView message, PeerMode mode) {
    ByteReader reader(message, ByteOrderOf(mode));
    DownloadFileRequest request;
    std::uint8_t code = 0;
    bool sourceTooLong = false;
    bool targetTooLong = false;
    if (!(reader.ReadU8(code) && code == kReqDownloadFile && reader.ReadU32(request.m_singleId) &&
          ReadLimitedPath(reader, kMaxFilePathBytes, request.m_sourcePath, sourceTooLong) &&
          ReadLimitedPath(reader, kMaxFilePathBytes, request.m_targetPath, targetTooLong)))
        return std::nullopt;
    if (sourceTooLong || targetTooLong) {
        request.m_pathTooLong = true;
        request.m_sourcePath.clear();
        request.m_targetPath.clear();
    }
    return request;
}

std::optional<Bytes> BuildAbortRequest(const AbortRequest& request) {
    if (request.m_code != kReqUploadAbort && request.m_code != kReqDownloadAbort)
        return std::nullopt;
    ByteWriter writer;
    writer.WriteU8(request.m_code);
    writer.WriteU32(request.m_singleId);
    writer.WriteU32(request.m_error);
    if (request.m_errorText)
        WriteErrStrTail(writer, *request.m_errorText);
    return writer.Take();
}

std::optional<AbortRequest> ParseAbortRequest(ByteView message, PeerMode mode) {
    ByteReader reader(message, ByteOrderOf(mode));
    AbortRequest request;
    if (!(reader.ReadU8(request.m_code) &&
          (request.m_code == kReqUploadAbort || request.m_code == kReqDownloadAbort) &&
          reader.ReadU32(request.m_singleId) && reader.ReadU32(request.m_error) &&
          ReadOptionalErrStrTail(reader, request.m_errorText)))
        return std::nullopt;
    return request;
}

Bytes BuildForgetTransferRequest(const ForgetTransferRequest& request) {
    ByteWriter writer(kForgetTransferSize);
    writer.WriteU8(kReqForgetTransfer);
    writer.WriteU32(request.m_singleId);
    writer.WriteU32(request.m_unused);
    return writer.Take();
}

std::optional<ForgetTransferRequest> ParseForgetTransferRequest(ByteView message, PeerMode mode) {
    ByteReader reader(message, ByteOrderOf(mode));
    ForgetTransferRequest request;
    std::uint8_t code = 0;
    if (!(reader.ReadU8(code) && code == kReqForgetTransfer && reader.ReadU32(request.m_singleId) &&
          reader.ReadU32(request.m_unused)))
        return std::nullopt;
    return request;
}

Bytes BuildFileErrorAnswer(const FileErrorAnswer& answer) {
    ByteWriter writer;
    writer.WriteU8(kRspFileError);
    writer.WriteU32(answer.m_singleId);
    writer.WriteU32(answer.m_error);
    if (answer.m_errorText)
        WriteErrStrTail(writer, *answer.m_errorText);
    return writer.Take();
}

std::optional<FileErrorAnswer> ParseFileErrorAnswer(ByteView message, PeerMode mode) {
    ByteReader reader(message, ByteOrderOf(mode));
    FileErrorAnswer answer;
    std::uint8_t code = 0;
    if (!(reader.ReadU8(code) && code == kRspFileError && reader.ReadU32(answer.m_singleId) &&
          reader.ReadU32(answer.m_error) && ReadOptionalErrStrTail(reader, answer.m_errorText)))
        return std::nullopt;
    return answer;
}

} // namespace pontix
