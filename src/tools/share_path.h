#pragma once

#include <optional>
#include <string>
#include <string_view>

// A network share named as pontixctl's local side: "//server/share/dir" or
// "smb://server/share/dir" (the server may carry ":port"), which pontix reaches in its
// Windows form "\\server\share\dir".
namespace pontix::tools {

// Whether the word is meant as a share (it starts with "//" or "smb://"), well formed or not.
bool NamesShare(std::string_view word);

// The Windows form of a share word. Nothing, with a sentence for the user in error, when the
// word is not a well-formed share: no server or share, a bad port, a user name in it, a
// name with a character Windows names cannot hold, or "." and ".." (which would leave the
// folder named).
std::optional<std::string> ShareToWindows(std::string_view word, std::string& error);

} // namespace pontix::tools
