#include "tools/local_paths.h"

#include "platform/file_times.h"
#include "tools/windows_path.h"

#include <filesystem>
#include <system_error>

namespace pontix::tools {

namespace fs = std::filesystem;

LocalPaths::LocalPaths(const std::string& configFolder)
    : m_drives(configFolder), m_files(m_drives) {}

std::optional<std::string> LocalPaths::ToWindows(const std::string& linuxPath,
                                                 std::string& error) const {
    std::error_code ec;
    const fs::path absolute = fs::absolute(linuxPath, ec).lexically_normal();
    if (ec) {
        error = linuxPath + ": " + ec.message();
        return std::nullopt;
    }
    std::string native = absolute.string();
    if (native.size() > 1 && native.back() == '/')
        native.pop_back();
    auto windows = m_files.Paths().ToWindows(native);
    if (!windows) {
        // The drive folder may be named through a symbolic link.
        const fs::path canonical = fs::weakly_canonical(absolute, ec);
        if (!ec)
            windows = m_files.Paths().ToWindows(canonical.string());
    }
    const auto normalised = windows ? NormaliseWindowsPath(*windows) : std::nullopt;
    if (!normalised) {
        error = linuxPath + ": not on any drive of " + m_drives.ConfigFolder() +
                "/drives.ini (pontix only reaches folders that are drives there)";
        return std::nullopt;
    }
    return normalised;
}

std::optional<ItemProperties> LocalPaths::Properties(const std::string& windowsPath) const {
    const auto info = m_files.GetInfo(platform::WindowsPath(windowsPath));
    if (!info)
        return std::nullopt;
    ItemProperties properties;
    properties.attributes = info->attributes;
    properties.size = info->size;
    properties.creation = platform::LocalFileTimeFromFileTime(info->creation);
    properties.lastAccess = platform::LocalFileTimeFromFileTime(info->lastAccess);
    properties.lastWrite = platform::LocalFileTimeFromFileTime(info->lastWrite);
    return properties;
}

uint64_t LocalPaths::TotalSize(const std::string& linuxPath) const {
    std::error_code ec;
    if (!fs::is_directory(linuxPath, ec)) {
        const auto size = fs::file_size(linuxPath, ec);
        return ec ? 0 : size;
    }
    uint64_t total = 0;
    for (fs::recursive_directory_iterator it(linuxPath, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code sizeError;
        if (it->is_regular_file(sizeError)) {
            const auto size = it->file_size(sizeError);
            if (!sizeError)
                total += size;
        }
    }
    return total;
}

} // namespace pontix::tools
