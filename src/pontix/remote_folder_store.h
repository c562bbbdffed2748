#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace pontix {

// The special folders the other PC named in its login answer, kept until it goes off line.
class RemoteFolderStore {
public:
    void Set(std::uint32_t id, const std::u16string& path) {
        std::lock_guard lock(m_lock);
        m_folders[id] = path;
    }
    std::map<std::uint32_t, std::u16string> All() const {
        std::lock_guard lock(m_lock);
        return m_folders;
    }
    void Clear() {
        std::lock_guard lock(m_lock);
        m_folders.clear();
    }

private:
    mutable std::mutex m_lock;
    std::map<std::uint32_t, std::u16string> m_folders;
};

} // namespace pontix
