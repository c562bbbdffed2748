#pragma once

// Changes to files and folders on the other side: REQ_DELETE_FOLDER, REQ_DELETE_FILE,
// REQ_MAKE_FOLDER and REQ_RENAME.

#include "protocol/peer_mode.h"
#include "protocol/remote_command_set.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pontix {

// REQ_DELETE_FOLDER (kReqDeleteFolder, paths up to 2,048 bytes) or REQ_DELETE_FILE
// (kReqDeleteFile, up to 1,024 bytes).
struct DeleteRequest {
    std::uint8_t m_code = kReqDeleteFile;
    std::uint32_t m_singleId = 0;
    std::u16string m_path{};
    bool m_pathTooLong = false; // refuse with status 1, kErrorFilenameTooLong
    bool operator==(const DeleteRequest&) const = default;
};

struct MakeFolderRequest {
    std::uint32_t m_singleId = 0;
    std::u16string m_path{};
    bool m_pathTooLong = false;
    bool operator==(const MakeFolderRequest&) const = default;
};

struct RenameRequest {
    std::uint32_t m_singleId = 0;
    std::u16string m_oldPath{};
    std::u16string m_newPath{};
    bool m_pathTooLong = false; // either path above 2,048 bytes; both paths are empty
    bool operator==(const RenameRequest&) const = default;
};

// Builders give nothing when a path does not fit its 16-bit count (or, for the delete
// request, when the code is neither delete code).
std::optional<Bytes> BuildDeleteRequest(const DeleteRequest& request);
std::optional<DeleteRequest> ParseDeleteRequest(ByteView message,
                                                PeerMode mode = PeerMode::Windows);

// The request ends in one zero byte; a request without it is taken all the same.
std::optional<Bytes> BuildMakeFolderRequest(const MakeFolderRequest& request);
std::optional<MakeFolderRequest> ParseMakeFolderRequest(ByteView message,
                                                        PeerMode mode = PeerMode::Windows);

std::optional<Bytes> BuildRenameRequest(const RenameRequest& request);
std::optional<RenameRequest> ParseRenameRequest(ByteView message,
                                                PeerMode mode = PeerMode::Windows);

} // namespace pontix
