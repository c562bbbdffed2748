#pragma once

// What a side tells the other after login: RSP_DRIVES (its drive letters and types) and
// RSP_SPECIAL_FOLDERS (desktop, documents and the other well-known folders). Both travel
// in one link frame.

#include "protocol/peer_mode.h"
#include "protocol/remote_command_set.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pontix {

struct DriveRecord {
    std::uint8_t m_letter = 'C';
    std::uint8_t m_type = kDriveFixed; // the low four bits of the type byte
    // Two texts per drive that a mode 16 or 32 side appends; their meaning is that
    // side's own, they are only kept.
    std::optional<std::u16string> m_peerText1{};
    std::optional<std::u16string> m_peerText2{};
    bool operator==(const DriveRecord&) const = default;
};

struct DrivesAnswer {
    std::vector<DriveRecord> m_drives{};
    // The mode that the high bits of the type bytes name (the last drive's); nothing
    // when the list is empty.
    std::optional<PeerMode> m_peerMode{};
    bool operator==(const DrivesAnswer&) const = default;
};

struct SpecialFolder {
    std::uint32_t m_id = kFolderDesktop;
    std::u16string m_path{};
    bool operator==(const SpecialFolder&) const = default;
};

struct SpecialFoldersAnswer {
    std::vector<SpecialFolder> m_folders{};
    bool operator==(const SpecialFoldersAnswer&) const = default;
};

// This program answers as a Windows-class side: nothing when m_peerMode names another
// mode, when a drive carries peer texts, or when the list is longer than its count.
std::optional<Bytes> BuildDrivesAnswer(const DrivesAnswer& answer);
// The count is read in the order of `mode`; the drive texts in the order that the type
// bytes name.
std::optional<DrivesAnswer> ParseDrivesAnswer(ByteView message, PeerMode mode = PeerMode::Windows);

// Folders with an empty path are left out. Nothing for more than 255 folders or a message
// beyond one frame.
std::optional<Bytes> BuildSpecialFoldersAnswer(const SpecialFoldersAnswer& answer);
std::optional<SpecialFoldersAnswer> ParseSpecialFoldersAnswer(ByteView message,
                                                              PeerMode mode = PeerMode::Windows);

} // namespace pontix
