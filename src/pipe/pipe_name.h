#pragma once

#include <optional>
#include <string>
#include <string_view>

// Pipe names keep their Windows form "\\.\pipe\NAME"; the pipe itself is the Unix socket
// <runtime>/pipe/NAME. Only local names are pipes: the host part must be ".".
namespace pontix {

inline constexpr std::string_view kPipeNamePrefix = "\\\\.\\pipe\\";

// NAME of "\\.\pipe\NAME" (the prefix compared without regard to case). Nothing when the
// name is not a local pipe name or NAME cannot be one file name (empty, ".", "..", a '/',
// a '\\' or a zero byte in it), since it names a file in the runtime folder.
std::optional<std::string> PipeBaseName(std::string_view pipeName);

// "\\.\pipe\" followed by the plain name; a name already in that form is kept.
std::string FullPipeName(std::string_view name);

// The socket path of the pipe; the pipe folder is created when missing. Nothing with the
// last error set: 123 for a name that is not a pipe name, else the runtime folder's error.
std::optional<std::string> PipeSocketPath(std::string_view pipeName);

} // namespace pontix
