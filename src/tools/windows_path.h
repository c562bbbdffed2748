#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Paths in the Windows form that the service speaks ("C:\dir\name").
namespace pontix::tools {

// The path with '\' between its names, no trailing separator and no empty names; a drive
// root is "C:" (upper-case letter). '/' is read as a separator too, so "c:/dir/" gives
// "C:\dir". Nothing when the path does not start with a drive letter and a colon.
std::optional<std::string> NormaliseWindowsPath(std::string_view path);

// "C:\a\b" gives "C:\a" and "b"; "C:\b" gives "C:" and "b". Nothing for a drive root.
std::optional<std::pair<std::string, std::string>> SplitParent(const std::string& normalised);

// "C:" + "x" gives "C:\x", "C:\a" + "x" gives "C:\a\x".
std::string JoinWindowsPath(const std::string& folder, const std::string& name);

} // namespace pontix::tools
