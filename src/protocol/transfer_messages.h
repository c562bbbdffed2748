#pragma once

// Single file transfers: REQ_UPLOAD_BEGIN, REQ_DOWNLOAD_FILE, REQ_UPLOAD_ABORT,
// REQ_DOWNLOAD_ABORT, REQ_FORGET_TRANSFER and RSP_FILE_ERROR. The data blocks are in
// data_block.h.

#include "protocol/peer_mode.h"
#include "protocol/remote_command_set.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pontix {

struct UploadBeginRequest {
    std::uint8_t m_replaceAllowed = 0; // 0 or 1
    std::uint32_t m_singleId = 0;
    std::uint64_t m_fileSize = 0;
    std::u16string m_targetPath{};
    bool m_pathTooLong = false; // above kMaxFilePathBytes
    bool operator==(const UploadBeginRequest&) const = default;
};

struct DownloadFileRequest {
    std::uint32_t m_singleId = 0;
    std::u16string m_sourcePath{};
    std::u16string m_targetPath{}; // the requester's own path, may be empty
    bool m_pathTooLong = false;    // either path above kMaxFilePathBytes; both are empty
    bool operator==(const DownloadFileRequest&) const = default;
};

// REQ_UPLOAD_ABORT (kReqUploadAbort) or REQ_DOWNLOAD_ABORT (kReqDownloadAbort).
struct AbortRequest {
    std::uint8_t m_code = kReqUploadAbort;
    std::uint32_t m_singleId = 0;
    std::uint32_t m_error = 0;
    std::optional<std::u16string> m_errorText{}; // ErrStr tail, for a mode 16 peer only
    bool operator==(const AbortRequest&) const = default;
};

// REQ_FORGET_TRANSFER: 8 bytes after the code, the last four unused. Inside a batch it
// takes exactly these 9 bytes.
struct ForgetTransferRequest {
    std::uint32_t m_singleId = 0;
    std::uint32_t m_unused = 0;
    bool operator==(const ForgetTransferRequest&) const = default;
};
inline constexpr std::size_t kForgetTransferSize = 9;

struct FileErrorAnswer {
    std::uint32_t m_singleId = 0;
    std::uint32_t m_error = 0;
    std::optional<std::u16string> m_errorText{};
    bool operator==(const FileErrorAnswer&) const = default;
};

std::optional<Bytes> BuildUploadBeginRequest(const UploadBeginRequest& request);
std::optional<UploadBeginRequest> ParseUploadBeginRequest(ByteView message,
                                                          PeerMode mode = PeerMode::Windows);

std::optional<Bytes> BuildDownloadFileRequest(const DownloadFileRequest& request);
std::optional<DownloadFileRequest> ParseDownloadFileRequest(ByteView message,
                                                            PeerMode mode = PeerMode::Windows);

// Nothing when the code is neither abort code.
std::optional<Bytes> BuildAbortRequest(const AbortRequest& request);
std::optional<AbortRequest> ParseAbortRequest(ByteView message, PeerMode mode = PeerMode::Windows);

Bytes BuildForgetTransferRequest(const ForgetTransferRequest& request);
std::optional<ForgetTransferRequest> ParseForgetTransferRequest(ByteView message,
                                                                PeerMode mode = PeerMode::Windows);

Bytes BuildFileErrorAnswer(const FileErrorAnswer& answer);
std::optional<FileErrorAnswer> ParseFileErrorAnswer(ByteView message,
                                                    PeerMode mode = PeerMode::Windows);

} // namespace pontix
