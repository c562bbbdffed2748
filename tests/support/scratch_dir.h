#pragma once

#include <filesystem>
#include <string>

namespace pontix::test {

// A fresh folder under the test's scratch root, removed again when the object dies.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& hint = "t");
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// The root under which every test of this process keeps its files.
std::filesystem::path ScratchRoot();

} // namespace pontix::test
