#include "support/scratch_dir.h"

#include <atomic>
#include <chrono>
#include <random>
#include <system_error>

namespace pontix::test {

namespace {
std::atomic<unsigned> g_counter{0};
}

std::filesystem::path ScratchRoot() {
    static const std::filesystem::path root = [] {
        std::random_device rd;
        auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        auto dir = std::filesystem::temp_directory_path() /
                   ("pontix-test-" + std::to_string(stamp) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
        return dir;
    }();
    return root;
}

ScratchDir::ScratchDir(const std::string& hint)
    : m_path(ScratchRoot() / (hint + "-" + std::to_string(g_counter++))) {
    std::filesystem::create_directories(m_path);
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    for (auto it = std::filesystem::recursive_directory_iterator(
             m_path, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(m_path, ec);
}

} // namespace pontix::test
