#pragma once

// Reads a text that an ELF file exports under a symbol name (a module's
// "Zev_Dynamic_Lib_Version") straight from the file, without loading it: a file fetched
// from the other PC must not run any of its code here before the user accepted it.

#include "platform/version.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pontix {

// The NUL-terminated text (at most maxLength bytes) at the symbol's address in a
// little-endian ELF file, 32 or 64 bits. Nothing when the file is no such ELF file, has no
// dynamic symbol of that name, or any offset or size in it points outside the file.
std::optional<std::string> ExportedText(const std::string& nativePath, std::string_view symbol,
                                        std::size_t maxLength = 64);

// The module version rule for a file on disk: its exported "Zev_Dynamic_Lib_Version" text
// read as a file version; 0.0.0.0 for a file without it (or no file at all).
platform::VersionQuad ExportedFileVersion(const std::string& nativePath);

} // namespace pontix
