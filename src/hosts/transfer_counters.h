#pragma once

#include <atomic>
#include <cstdint>

namespace pontix {

// What a transfer has actually done: the folders in place at the target, the files that
// arrived whole and their bytes. Skipped and failed files are not counted. The hosts add as
// they finish each item; a client program's job reads the totals from another thread.
class TransferCounters {
public:
    void Reset() {
        m_files.store(0);
        m_folders.store(0);
        m_bytes.store(0);
        m_skippedSpecial.store(0);
    }
    void AddFile(std::uint64_t bytes) { AddFiles(1, bytes); }
    void AddFiles(std::uint64_t files, std::uint64_t bytes) {
        m_files.fetch_add(files);
        m_bytes.fetch_add(bytes);
    }
    void AddFolder() { m_folders.fetch_add(1); }
    // A device, fifo or socket left out of a tree: it has no content to copy.
    void AddSkippedSpecial() { m_skippedSpecial.fetch_add(1); }

    std::uint64_t Files() const { return m_files.load(); }
    std::uint64_t Folders() const { return m_folders.load(); }
    std::uint64_t Bytes() const { return m_bytes.load(); }
    std::uint64_t SkippedSpecial() const { return m_skippedSpecial.load(); }

private:
    std::atomic<std::uint64_t> m_files{0};
    std::atomic<std::uint64_t> m_folders{0};
    std::atomic<std::uint64_t> m_bytes{0};
    std::atomic<std::uint64_t> m_skippedSpecial{0};
};

} // namespace pontix
