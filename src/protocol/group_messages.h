#pragma once

// Groups of files moved as one job (a multi id): the requests that announce, check,
// cancel and create them, and the answers that report on them.

#include "protocol/byte_reader.h"
#include "protocol/byte_writer.h"
#include "protocol/peer_mode.h"
#include "protocol/remote_command_set.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pontix {

// One file of a list: its single id and its path on the side that owns the file.
struct FileListEntry {
    std::uint32_t m_singleId = 0;
    std::u16string m_path{};
    bool m_pathTooLong = false; // above the request's limit: refuse this entry, path empty
    // The second text that a mode 16 peer adds to each entry of REQ_DOWNLOAD_FILES; its
    // meaning is the peer's own, it is only kept.
    std::optional<std::u16string> m_peerText{};
    bool operator==(const FileListEntry&) const = default;
};

// How the entries of a list are read.
struct FileListForm {
    std::size_t m_maxPathBytes = 0xFFFF; // larger paths are flagged m_pathTooLong
    bool m_withPeerText = false;
};

// Entries of a list: fails before reserving anything when `count` entries of the smallest
// size cannot be in the remaining bytes.
bool ReadFileList(ByteReader& reader, std::size_t count, FileListForm form,
                  std::vector<FileListEntry>& out);
// Fails when a path does not fit its 16-bit count (nothing is written then).
bool WriteFileList(ByteWriter& writer, const std::vector<FileListEntry>& entries);

// REQ_DOWNLOAD_FILES (kReqDownloadFiles), REQ_UPLOAD_FILES (kReqUploadFiles, paths up to
// 2,048 bytes) and REQ_MAKE_FOLDERS (kReqMakeFolders, up to 2,048 bytes).
struct FileListRequest {
    std::uint8_t m_code = kReqDownloadFiles;
    std::uint32_t m_multiId = 0;
    std::vector<FileListEntry> m_entries{};
    bool operator==(const FileListRequest&) const = default;
};

// REQ_UPLOAD_CHECK (kReqUploadCheck) or REQ_UPLOAD_CHECK_EX (kReqUploadCheckEx).
struct UploadCheckRequest {
    std::uint8_t m_code = kReqUploadCheck;
    std::uint32_t m_singleId = 0;
    std::uint64_t m_totalSize = 0;
    std::uint16_t m_checkFileSystem = 0; // 1: the volume must hold files over 4 GiB
    std::vector<FileListEntry> m_entries{};
    bool operator==(const UploadCheckRequest&) const = default;
};

struct CancelDownloadsRequest {
    std::uint32_t m_multiId = 0;
    std::uint32_t m_error = 0;
    std::optional<std::u16string> m_errorText{}; // ErrStr tail, mode 16
    bool operator==(const CancelDownloadsRequest&) const = default;
};

struct CancelUploadsRequest {
    std::uint32_t m_multiId = 0;
    bool operator==(const CancelUploadsRequest&) const = default;
};

// RSP_ZERO_FILES (kRspZeroFiles) or RSP_MISSING_FILES (kRspMissingFiles).
struct IdListAnswer {
    std::uint8_t m_code = kRspZeroFiles;
    std::uint32_t m_multiId = 0;
    std::vector<std::uint32_t> m_singleIds{};
    bool operator==(const IdListAnswer&) const = default;
};

struct GroupDoneAnswer {
    std::uint32_t m_multiId = 0;
    std::uint16_t m_whoId = kWhoExplorer; // 0 when the answer ends after the multi id
    bool operator==(const GroupDoneAnswer&) const = default;
};

// A target whose look-up failed with an error other than file-not-found.
struct FailedTarget {
    std::uint32_t m_error = 0;
    std::uint32_t m_singleId = 0;
    bool operator==(const FailedTarget&) const = default;
};

// RSP_UPLOAD_CHECK (kRspUploadCheck) or RSP_UPLOAD_CHECK_EX (kRspUploadCheckEx, which
// alone carries m_failed).
struct UploadCheckAnswer {
    std::uint8_t m_code = kRspUploadCheck;
    std::uint8_t m_serverReadOnly = 0;
    std::uint8_t m_enoughSpace = 0;
    std::uint8_t m_fileSystemFits = 0;
    std::uint8_t m_volumeReadOnly = 0;
    std::uint32_t m_singleId = 0;
    std::vector<std::uint32_t> m_existing{};
    std::vector<FailedTarget> m_failed{};
    bool operator==(const UploadCheckAnswer&) const = default;
};

struct GroupErrorAnswer {
    std::uint32_t m_multiId = 0;
    std::uint32_t m_error = 0;
    std::uint32_t m_singleId = 0; // the failing file
    std::optional<std::u16string> m_errorText{};
    bool operator==(const GroupErrorAnswer&) const = default;
};

// Builders give nothing when a list is longer than its 16-bit count, a path does not fit
// its count, or the code is not one of the struct's codes.
std::optional<Bytes> BuildFileListRequest(const FileListRequest& request);
std::optional<FileListRequest> ParseFileListRequest(ByteView message,
                                                    PeerMode mode = PeerMode::Windows);

std::optional<Bytes> BuildUploadCheckRequest(const UploadCheckRequest& request);
std::optional<UploadCheckRequest> ParseUploadCheckRequest(ByteView message,
                                                          PeerMode mode = PeerMode::Windows);

Bytes BuildCancelDownloadsRequest(const CancelDownloadsRequest& request);
std::optional<CancelDownloadsRequest>
ParseCancelDownloadsRequest(ByteView message, PeerMode mode = PeerMode::Windows);

Bytes BuildCancelUploadsRequest(const CancelUploadsRequest& request);
std::optional<CancelUploadsRequest> ParseCancelUploadsRequest(ByteView message,
                                                              PeerMode mode = PeerMode::Windows);

std::optional<Bytes> BuildIdListAnswer(const IdListAnswer& answer);
std::optional<IdListAnswer> ParseIdListAnswer(ByteView message, PeerMode mode = PeerMode::Windows);

Bytes BuildGroupDoneAnswer(const GroupDoneAnswer& answer);
std::optional<GroupDoneAnswer> ParseGroupDoneAnswer(ByteView message,
                                                    PeerMode mode = PeerMode::Windows);

std::optional<Bytes> BuildUploadCheckAnswer(const UploadCheckAnswer& answer);
std::optional<UploadCheckAnswer> ParseUploadCheckAnswer(ByteView message,
                                                        PeerMode mode = PeerMode::Windows);

Bytes BuildGroupErrorAnswer(const GroupErrorAnswer& answer);
std::optional<GroupErrorAnswer> ParseGroupErrorAnswer(ByteView message,
                                                      PeerMode mode = PeerMode::Windows);

} // namespace pontix
