#pragma once

// One row of a file list: a drive of My Computer, an item of a folder listing, or an entry of
// the network neighbourhood (a workgroup, a computer or a share).
#include "platform/file_times.h"

#include <cstdint>
#include <string>

namespace pontix::ui {

struct ListRow {
    char m_kind = 'F'; // 'D' a drive, 'F' a file or folder, 'N' a network entry
    int m_image = 10;  // ItemImage
    std::string m_name;
    std::u16string m_wideName;
    std::string m_typeText;
    std::string m_sizeText;     // of a file; the total size of a drive
    std::string m_freeSizeText; // of a drive
    std::string m_writeTimeText;
    std::string m_comment; // of a network entry
    bool m_isFolder = false;
    bool m_isLink = false;
    std::uint32_t m_attributes = 0;
    std::uint64_t m_size = 0;
    platform::FileTime m_creation = 0;
    platform::FileTime m_lastWrite = 0;
    platform::FileTime m_lastAccess = 0;
};

} // namespace pontix::ui
