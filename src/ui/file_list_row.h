#pragma once

// One row of a file list: a drive of My Computer or an item of a folder listing.
#include "platform/file_times.h"

#include <cstdint>
#include <string>

namespace pontix::ui {

struct ListRow {
    char m_kind = 'F'; // 'D' a drive, 'F' a file or folder
    int m_image = 10;  // ItemImage
    std::string m_name;
    std::u16string m_wideName;
    std::string m_typeText;
    std::string m_sizeText;     // of a file; the total size of a drive
    std::string m_freeSizeText; // of a drive
    std::string m_writeTimeText;
    bool m_isFolder = false;
    bool m_isLink = false;
    std::uint32_t m_attributes = 0;
    std::uint64_t m_size = 0;
    platform::FileTime m_creation = 0;
    platform::FileTime m_lastWrite = 0;
    platform::FileTime m_lastAccess = 0;
};

} // namespace pontix::ui
