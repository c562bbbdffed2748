#pragma once

// Sets the attributes and three times that travel with a file (REQ_FILE_TIMES, or the
// values a transfer table entry keeps).

#include "protocol/transfer_file_store.h"

#include <cstdint>
#include <string>

namespace pontix {

struct FileTimesValues {
    std::uint32_t m_attributes = 0;
    std::uint64_t m_creationTime = 0; // local FILETIME, or seconds since 1970
    std::uint64_t m_lastAccessTime = 0;
    std::uint64_t m_lastWriteTime = 0;
    bool m_unixTimes = false; // the times are seconds since 1970 (a mode 32 peer)
};

class FileTimeSetter {
public:
    explicit FileTimeSetter(TransferFileStore& store) : m_store(store) {}

    // Times of zero are left as they are; the creation time cannot be set on every file
    // system and is passed on for those that can. 0 or the Windows error.
    std::uint32_t Apply(const std::u16string& path, const FileTimesValues& values);

private:
    TransferFileStore& m_store;
};

} // namespace pontix
