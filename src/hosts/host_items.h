#pragma once

#include "platform/file_times.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The records of the drive, folder and network listings, and the transfer records handed to
// the multi-file copies. The caller owns what a listing returns.
namespace pontix {

// The tags that name the two computers everywhere; compared exactly.
inline constexpr std::string_view kLocalHostTag = "LocalHost";
inline constexpr std::string_view kRemoteHostTag = "RemoteHost";

class CDriveItem {
public:
    virtual ~CDriveItem() = default;

    uint32_t m_driveType = 0; // GetDriveType: 2 removable, 3 fixed, 4 remote, 5 CD-ROM, 6 RAM
    std::string m_name;       // "C:"
    std::u16string m_wideName;
    std::string m_totalSize; // FormatSizeUnits with 3 steps; empty when unknown
    std::string m_freeSize;

    int WideNameLength() const { return static_cast<int>(m_wideName.size() * 2); }
};

// How the three times of a CFileItem count.
enum class ItemTimeForm {
    FileTime,    // 100-ns units since 1601 (the ANSI listing)
    UnixSeconds, // seconds since 1970, sign-extended (the wide listing)
};

class CFileItem {
public:
    virtual ~CFileItem() = default;

    int m_tag = 0; // free for the views
    uint32_t m_attributes = 0;
    std::string m_name; // without a path
    std::u16string m_wideName;
    std::string m_writeTimeText; // local last-write time, "date time"
    bool m_isFolder = false;
    bool m_isReparsePoint = false;
    std::string m_sizeText; // FormatSizeText
    uint64_t m_size = 0;
    std::string m_typeText; // free for the views
    ItemTimeForm m_timeForm = ItemTimeForm::FileTime;
    int64_t m_creation = 0;
    int64_t m_lastWrite = 0;
    int64_t m_lastAccess = 0;

    int WideNameLength() const { return static_cast<int>(m_wideName.size() * 2); }
};

class CNetItem {
public:
    virtual ~CNetItem() = default;

    std::string m_name;
    std::string m_comment;
};

// What a folder listing gives: a list, nothing to show and no error (a drive that is not
// ready), or a failure whose reason was already shown when that was asked for.
enum class ListOutcome { Listed, NothingToShow, Failed };

struct FileList {
    ListOutcome m_outcome = ListOutcome::Listed;
    std::vector<CFileItem> m_items;
};

struct NetList {
    ListOutcome m_outcome = ListOutcome::Listed;
    std::vector<CNetItem> m_items;
};

// One item handed to the multi-file copies and the remote tree copy.
struct TransferItem {
    std::string m_path; // ANSI
    std::u16string m_widePath;
    uint64_t m_size = 0;
    platform::FileTime m_creation = 0;
    platform::FileTime m_lastAccess = 0;
    platform::FileTime m_lastWrite = 0;
    uint32_t m_attributes = 0;
    // The person kept the existing target (answered No): nothing arrived, so a move leaves
    // this source where it is.
    bool m_kept = false;

    int WidePathLength() const { return static_cast<int>(m_widePath.size() * 2); }
};

} // namespace pontix
