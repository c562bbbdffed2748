#pragma once

#include <string_view>

namespace pontix {

// Texts the copy driver and the remote host use that have neither a key nor a number.
namespace host_text {
inline constexpr std::string_view kLargeFileNeedsNtfs =
    "Large File(>4GB) is only supported in NTFS";
inline constexpr std::string_view kSourceHostEmpty = "Source host mode is empty!";
inline constexpr std::string_view kTargetHostEmpty = "Target host mode is empty!";
// What a tree copy reports when the other PC went away while it made a folder.
inline constexpr std::string_view kRemoteOffLine = "REMOTE_OFF_LINE";
} // namespace host_text

} // namespace pontix
