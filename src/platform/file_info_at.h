#pragma once

#include "platform/file_attributes.h"

#include <ctime>
#include <optional>
#include <string>

// Internal to the platform layer: the FileInfo of a name in an open folder (or of a path
// when dirFd is AT_FDCWD), without following a final symbolic link for its attributes.
// Sets errno on failure.
namespace pontix::platform::detail {

std::optional<FileInfo> InfoAt(int dirFd, const std::string& name, const std::string& leafName);

// The access and write times as utimensat and futimens take them; a time not given is left
// unchanged.
void TimesForUpdate(const FileTime* lastAccess, const FileTime* lastWrite,
                    struct timespec (&times)[2]);

// The bits of user.DOSATTRIB of a path (0 when absent or unsupported).
uint32_t StoredAttributes(const std::string& path);

} // namespace pontix::platform::detail
