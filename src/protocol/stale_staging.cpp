#include "protocol/stale_staging.h"

#include "platform/file_times.h"
#include "protocol/staged_file.h"

namespace pontix {

namespace {

// The folders remembered before the old ones are forgotten.
constexpr std::size_t kRememberedFolders = 1024;

bool IsPlainFile(std::uint32_t attributes) {
    return (attributes & (platform::attr::kDirectory | platform::attr::kReparsePoint |
                          platform::attr::kSystem)) == 0;
}

} // namespace

bool StaleStagingSweeper::Due(std::u16string_view folder) {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(m_lock);
    const auto it = m_swept.find(folder);
    if (it != m_swept.end() && now - it->second < kSweepInterval)
        return false;
    if (m_swept.size() >= kRememberedFolders)
        std::erase_if(m_swept,
                      [&](const auto& entry) { return now - entry.second >= kSweepInterval; });
    if (m_swept.size() >= kRememberedFolders)
        m_swept.clear();
    m_swept.insert_or_assign(std::u16string(folder), now);
    return true;
}

std::size_t StaleStagingSweeper::SweepFolder(std::u16string_view folder) {
    if (folder.empty() || !Due(folder))
        return 0;
    std::uint32_t error = 0;
    const auto entries = m_store.List(folder, u".*.pxpart", error);
    if (!entries)
        return 0;
    const platform::FileTime now = platform::CurrentFileTime();
    const platform::FileTime staleAge =
        static_cast<platform::FileTime>(std::chrono::seconds(kStaleAge).count()) *
        platform::kFileTimeUnitsPerSecond;
    std::size_t removed = 0;
    for (const TransferFileStore::FolderEntry& entry : *entries) {
        if (!IsStagingName(entry.m_name) || !IsPlainFile(entry.m_info.attributes))
            continue;
        if (entry.m_info.lastWrite > now || now - entry.m_info.lastWrite < staleAge)
            continue;
        std::u16string path(folder);
        path += u'\\';
        path += entry.m_name;
        if (m_store.Delete(path, error))
            ++removed;
    }
    return removed;
}

} // namespace pontix
