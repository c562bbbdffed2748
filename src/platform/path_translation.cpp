#include "platform/path_translation.h"

#include "platform/text_encoding.h"
#include "platform/win32_error.h"

#include <cctype>
#include <vector>

namespace pontix::platform {

namespace {

// U+F05C in UTF-8.
constexpr std::string_view kStandInUtf8 = "\xEF\x81\x9C";

std::string ReplaceAll(const std::string& text, std::string_view from, std::string_view to) {
    std::string result;
    result.reserve(text.size());
    size_t start = 0;
    size_t pos = 0;
    while ((pos = text.find(from, start)) != std::string::npos) {
        result.append(text, start, pos - start);
        result.append(to);
        start = pos + from.size();
    }
    result.append(text, start);
    return result;
}

std::vector<std::string> SplitNative(std::string_view path) {
    std::vector<std::string> parts;
    std::string current;
    for (const char c : path) {
        if (c == '/') {
            if (!current.empty())
                parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        parts.push_back(current);
    return parts;
}

} // namespace

std::optional<std::string> JoinNativePath(const std::string& rootFolder,
                                          std::string_view windowsRelative) {
    if (windowsRelative.find('\0') != std::string_view::npos) {
        SetLastError(win32::kInvalidName);
        return std::nullopt;
    }
    std::vector<std::string> parts;
    std::string current;
    const auto flush = [&] {
        if (current.empty() || current == ".") {
            // nothing to add
        } else if (current == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else {
            parts.push_back(ReplaceAll(current, kStandInUtf8, "\\"));
        }
        current.clear();
    };
    for (const char c : windowsRelative) {
        if (c == '\\' || c == '/')
            flush();
        else
            current += c;
    }
    flush();
    std::string native = rootFolder;
    for (const auto& part : parts) {
        if (native.empty() || native.back() != '/')
            native += '/';
        native += part;
    }
    if (native.empty())
        native.push_back('/');
    return native;
}

std::string WindowsRelativeFromNative(std::string_view nativeRelative) {
    std::string out;
    for (const auto& part : SplitNative(nativeRelative)) {
        if (!out.empty())
            out += '\\';
        out += ReplaceAll(part, "\\", kStandInUtf8);
    }
    return out;
}

std::optional<std::string> PathTranslator::ToNative(std::string_view windowsPath,
                                                    LeafLink leaf) const {
    if (windowsPath.size() < 2 || windowsPath[1] != ':' ||
        !std::isalpha(static_cast<unsigned char>(windowsPath[0]))) {
        SetLastError(win32::kInvalidName);
        return std::nullopt;
    }
    auto entry = m_drives.Entry(windowsPath[0]);
    if (!entry) {
        SetLastError(win32::kPathNotFound);
        return std::nullopt;
    }
    if (entry->kind != DriveTargetKind::Folder) {
        SetLastError(win32::kNotReady);
        return std::nullopt;
    }
    auto native = JoinNativePath(entry->target, windowsPath.substr(2));
    if (native && !StaysInsideFolder(entry->target, *native, leaf, m_realRoots, m_insideFolders)) {
        SetLastError(win32::kAccessDenied);
        return std::nullopt;
    }
    return native;
}

std::optional<std::string> PathTranslator::ToNative(std::u16string_view windowsPath,
                                                    LeafLink leaf) const {
    return ToNative(AnsiFromUtf16(windowsPath), leaf);
}

bool PathTranslator::IsDriveFolder(const std::string& nativePath) const {
    const std::string entry = RealEntryPath(nativePath);
    if (entry.empty())
        return false;
    for (const auto& drive : m_drives.Entries()) {
        // The folder itself, or a link that stands for it in the drive table.
        if (drive.kind == DriveTargetKind::Folder &&
            (RealPath(drive.target) == entry || RealEntryPath(drive.target) == entry))
            return true;
    }
    return false;
}

std::optional<std::string> PathTranslator::ToWindows(std::string_view nativePath) const {
    if (nativePath.empty() || nativePath[0] != '/') {
        SetLastError(win32::kInvalidParameter);
        return std::nullopt;
    }
    // Normalise first so that "/srv/data/../x" is judged by where it really points.
    auto normal = JoinNativePath("/", ReplaceAll(std::string(nativePath), "\\", kStandInUtf8));
    if (!normal)
        return std::nullopt;
    const std::string& path = *normal;
    std::optional<DriveEntry> best;
    for (const auto& entry : m_drives.Entries()) {
        if (entry.kind != DriveTargetKind::Folder)
            continue;
        const std::string& root = entry.target;
        const bool contains =
            root == "/" || (path.compare(0, root.size(), root) == 0 &&
                            (path.size() == root.size() || path[root.size()] == '/'));
        if (contains && (!best || root.size() > best->target.size()))
            best = entry;
    }
    if (!best) {
        SetLastError(win32::kPathNotFound);
        return std::nullopt;
    }
    const std::string relative = best->target == "/" ? path : path.substr(best->target.size());
    return DriveRoot(best->letter) + WindowsRelativeFromNative(relative);
}

std::optional<std::u16string> PathTranslator::ToWindowsWide(std::string_view nativePath) const {
    auto path = ToWindows(nativePath);
    if (!path)
        return std::nullopt;
    return Utf16FromAnsi(*path);
}

} // namespace pontix::platform
