#pragma once

#include "hosts/transfer_counters.h"
#include "platform/file_times.h"

#include <cstdint>
#include <string>
#include <string_view>

// File and volume helpers shared by the hosts. Paths are in the Windows form; failures leave
// the Win32 code in `error` (or in the platform's last error).
namespace pontix {

class HostTexts;
class ThisPcFiles;
class Trace;
namespace platform {
class FileSystem;
}

struct TargetVolumeCheck {
    bool m_hasSpace = false;
    bool m_fileSystemOk = true;
    bool m_readOnly = false;
};

// Space, file system and write protection of the volume that will receive `totalBytes` at
// `target` (its first letter is the drive). The file system is checked only when asked.
TargetVolumeCheck CheckTargetVolume(const platform::FileSystem& files, Trace& trace,
                                    std::string_view target, uint64_t totalBytes,
                                    bool checkFileSystem);

// Clears the read-only attribute and deletes the file; "" or the failure text
// "Delete "<path>" fail, reason: <system text>".
std::string DeleteFileClearingReadOnly(const ThisPcFiles& files, const HostTexts& texts,
                                       std::u16string_view path);

// Whether a tree copy or move takes an entry of this PC's listing (its attributes as listed):
// a link to a folder is never followed, and a link to a file is taken, as the file it points
// at, only when that lies inside the drive. A device, fifo or socket is left out (it would
// arrive as an empty file, or hang the reading) and counted. What is skipped is traced.
bool TreeCopyTakes(const platform::FileSystem& files, Trace& trace, TransferCounters& counters,
                   std::u16string_view path, uint32_t attributes);

// The same for an entry of the other PC's listing: a link to a folder is skipped (traced);
// whether a link to a file may be read is for the other PC to say.
bool TreeCopyTakesRemote(Trace& trace, std::u16string_view path, uint32_t attributes);

// A UTC FILETIME as local "date time" text ("2024-03-01 13:05:09").
std::string LocalTimeText(platform::FileTime utc);

} // namespace pontix
