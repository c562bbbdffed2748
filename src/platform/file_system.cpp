#include "platform/file_system.h"

#include "platform/native_file_ops.h"
#include "platform/text_encoding.h"
#include "platform/win32_error.h"

namespace pontix::platform {

WindowsPath::WindowsPath(const char16_t* path)
    : m_utf8(AnsiFromUtf16(path ? std::u16string_view(path) : std::u16string_view())) {}
WindowsPath::WindowsPath(std::u16string_view path) : m_utf8(AnsiFromUtf16(path)) {}
WindowsPath::WindowsPath(const std::u16string& path) : m_utf8(AnsiFromUtf16(path)) {}

std::optional<std::string> FileSystem::ToNative(const WindowsPath& path, LeafLink leaf) const {
    return m_paths.ToNative(std::string_view(path.Utf8()), leaf);
}

uint32_t FileSystem::GetAttributes(const WindowsPath& path) const {
    auto native = ToNative(path, LeafLink::Keep);
    return native ? native::GetAttributes(*native) : kInvalidFileAttributes;
}

std::optional<FileInfo> FileSystem::GetInfo(const WindowsPath& path) const {
    auto native = ToNative(path, LeafLink::Keep);
    if (!native)
        return std::nullopt;
    return native::GetInfo(*native);
}

bool FileSystem::SetAttributes(const WindowsPath& path, uint32_t attributes) const {
    auto native = ToNative(path, LeafLink::Keep);
    return native && native::SetAttributes(*native, attributes);
}

std::optional<File> FileSystem::OpenFile(const WindowsPath& path, FileAccess access,
                                         CreateDisposition disposition, uint32_t flags) const {
    auto native = ToNative(path);
    if (!native)
        return std::nullopt;
    return File::Open(*native, access, disposition, flags);
}

bool FileSystem::CreateFolder(const WindowsPath& path) const {
    auto native = ToNative(path, LeafLink::Keep);
    return native && native::CreateFolder(*native);
}

bool FileSystem::DeleteFile(const WindowsPath& path) const {
    auto native = ToNative(path, LeafLink::Keep);
    return native && native::DeleteFile(*native);
}

bool FileSystem::RemoveFolder(const WindowsPath& path) const {
    auto native = ToNative(path, LeafLink::Keep);
    if (native && m_paths.IsDriveFolder(*native)) {
        SetLastError(win32::kAccessDenied);
        return false;
    }
    return native && native::RemoveFolder(*native);
}

bool FileSystem::Move(const WindowsPath& from, const WindowsPath& to, bool replace) const {
    auto source = ToNative(from, LeafLink::Keep);
    if (!source)
        return false;
    auto target = ToNative(to, LeafLink::Keep);
    return target && native::Move(*source, *target, replace);
}

bool FileSystem::SetTimes(const WindowsPath& path, const FileTime* creation,
                          const FileTime* lastAccess, const FileTime* lastWrite) const {
    auto native = ToNative(path);
    return native && native::SetTimes(*native, creation, lastAccess, lastWrite);
}

std::optional<TrashOutcome> FileSystem::MoveToTrash(const WindowsPath& path) const {
    auto native = ToNative(path, LeafLink::Keep);
    if (!native)
        return std::nullopt;
    if (m_paths.IsDriveFolder(*native)) {
        SetLastError(win32::kAccessDenied);
        return std::nullopt;
    }
    return MoveToTrashOrDelete(*native);
}

std::optional<FindFiles> FileSystem::FindFirst(const WindowsPath& pattern) const {
    const std::string& text = pattern.Utf8();
    const auto separator = text.find_last_of("\\/");
    std::string folder = text;
    std::string leaf;
    if (separator != std::string::npos && separator >= 2) {
        folder = text.substr(0, separator + 1);
        leaf = text.substr(separator + 1);
    } else if (text.size() > 2 && text[1] == ':') {
        folder = text.substr(0, 2);
        leaf = text.substr(2);
    }
    if (leaf.empty())
        leaf.assign(1, '*');
    // The leaf is matched against native names, where U+F05C stands for '\'.
    auto nativeLeaf = JoinNativePath("", leaf);
    auto native = ToNative(folder);
    if (!native || !nativeLeaf)
        return std::nullopt;
    const std::string name = nativeLeaf->empty() ? "*" : nativeLeaf->substr(1);
    return FindFiles::Open(*native, name);
}

std::optional<FreeSpace> FileSystem::GetFreeSpace(const WindowsPath& path) const {
    const std::string& text = path.Utf8();
    if (!text.empty()) {
        auto entry = m_paths.Drives().Entry(text[0]);
        if (entry && entry->kind != DriveTargetKind::Folder && text.size() >= 2 && text[1] == ':') {
            FreeSpace space;
            space.bytesPerSector = 512;
            space.total = entry->capacity;
            space.totalClusters = entry->capacity / 512;
            return space;
        }
    }
    auto native = ToNative(path);
    if (!native)
        return std::nullopt;
    return FreeSpaceOf(*native);
}

std::optional<VolumeInformation> FileSystem::GetVolumeInformation(const WindowsPath& path) const {
    auto native = ToNative(path);
    if (!native)
        return std::nullopt;
    auto entry = m_paths.Drives().Entry(path.Utf8()[0]);
    return VolumeInformationOf(*native, entry ? entry->label : std::string());
}

std::optional<bool> FileSystem::CanHoldLargeFiles(const WindowsPath& path) const {
    auto info = GetVolumeInformation(path);
    if (!info)
        return std::nullopt;
    return FileSystemHoldsLargeFiles(info->fileSystemName);
}

} // namespace pontix::platform
