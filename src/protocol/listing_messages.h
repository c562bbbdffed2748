#pragma once

// Folder listings: REQ_LIST_CURRENT, REQ_LIST_FOLDER and RSP_LISTING with its 552-byte
// directory entry records.

#include "protocol/peer_mode.h"
#include "protocol/remote_command_set.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pontix {

struct ListFolderRequest {
    std::u16string m_path{};
    bool m_pathTooLong = false; // above kMaxListPathBytes: refuse, m_path is empty
    bool operator==(const ListFolderRequest&) const = default;
};

// One entry of a listing. Times are local FILETIME from a Windows-class side, seconds
// since 1970 sign-extended to 64 bits from a mode 16 or 32 side (see peer_mode.h).
struct DirectoryRecord {
    std::uint32_t m_attributes = 0;
    std::uint64_t m_creationTime = 0;
    std::uint64_t m_lastAccessTime = 0;
    std::uint64_t m_lastWriteTime = 0;
    std::uint64_t m_size = 0;
    std::u16string m_name{}; // at most 256 code units
    bool operator==(const DirectoryRecord&) const = default;
};

struct ListingAnswer {
    std::vector<DirectoryRecord> m_records{};
    std::uint64_t m_freeBytes = 0; // available to the caller on the listed volume
    bool operator==(const ListingAnswer&) const = default;
};

Bytes BuildListCurrentRequest();
bool ParseListCurrentRequest(ByteView message);

// Nothing when the path does not fit its 16-bit count.
std::optional<Bytes> BuildListFolderRequest(const ListFolderRequest& request);
std::optional<ListFolderRequest> ParseListFolderRequest(ByteView message,
                                                        PeerMode mode = PeerMode::Windows);

// Nothing for more than kMaxListingRecords records (the count is 16 bits) or a name
// longer than its 512-byte field; the sender then answers the listing as failed. The
// caller cuts the message into frames.
std::optional<Bytes> BuildListingAnswer(const ListingAnswer& answer);
std::optional<ListingAnswer> ParseListingAnswer(ByteView message,
                                                PeerMode mode = PeerMode::Windows);

} // namespace pontix
