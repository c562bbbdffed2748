#pragma once

// Staging files that a transfer cut off by a crash or a kill left behind are removed when a
// later transfer begins writing into their folder. Only plain files of this program's
// staging name pattern that nobody has written to for an hour go: a running transfer writes
// its staging file far more often than that, and a user's file never has such a name.

#include "protocol/transfer_file_store.h"

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace pontix {

class StaleStagingSweeper {
public:
    // A staging file unwritten for this long belongs to no running transfer.
    static constexpr std::chrono::minutes kStaleAge{60};
    // A folder is looked through at most once in this time, so a transfer of many files
    // into one folder lists it once rather than once per file.
    static constexpr std::chrono::minutes kSweepInterval{10};

    explicit StaleStagingSweeper(TransferFileStore& store) : m_store(store) {}

    // Removes the stale staging files of `folder` (Windows form, without a trailing
    // separator), unless it was looked through less than kSweepInterval ago. The number of
    // files removed.
    std::size_t SweepFolder(std::u16string_view folder);

private:
    // Whether the folder is due, noting that it is looked through now.
    bool Due(std::u16string_view folder);

    TransferFileStore& m_store;
    std::mutex m_lock; // guards m_swept
    std::map<std::u16string, std::chrono::steady_clock::time_point, std::less<>> m_swept;
};

} // namespace pontix
