#include "hosts/this_pc_files.h"

#include "hosts/path_functions.h"
#include "platform/file_system.h"
#include "platform/win32_error.h"

namespace pontix {

namespace {

bool IsShare(const std::u16string& path) {
    return path.size() > 2 && path[0] == u'\\' && path[1] == u'\\';
}

// The result of a store call, with its error as the last error.
bool Done(bool ok, const std::uint32_t& error) {
    if (!ok)
        platform::SetLastError(error);
    return ok;
}

} // namespace

std::uint32_t ThisPcFiles::GetAttributes(const std::u16string& path) const {
    if (!IsShare(path))
        return m_files.GetAttributes(path);
    const auto info = Info(path);
    return info ? info->attributes : platform::kInvalidFileAttributes;
}

std::optional<platform::FileInfo> ThisPcFiles::Info(const std::u16string& path) const {
    std::uint32_t error = 0;
    auto info = m_store.Info(WithoutTrailingSeparator(path), error);
    Done(info.has_value(), error);
    return info;
}

bool ThisPcFiles::SetAttributes(const std::u16string& path, std::uint32_t attributes) const {
    std::uint32_t error = 0;
    return Done(m_store.SetAttributes(path, attributes, error), error);
}

std::optional<std::vector<TransferFileStore::FolderEntry>>
ThisPcFiles::List(const std::u16string& folder) const {
    std::uint32_t error = 0;
    auto entries = m_store.List(WithoutTrailingSeparator(folder), u"*", error);
    Done(entries.has_value(), error);
    return entries;
}

bool ThisPcFiles::MakeFolder(const std::u16string& path) const {
    std::uint32_t error = 0;
    return Done(m_store.MakeFolder(WithoutTrailingSeparator(path), error), error);
}

bool ThisPcFiles::RemoveFolder(const std::u16string& path) const {
    if (!IsShare(path))
        return m_files.RemoveFolder(path);
    std::uint32_t error = 0;
    return Done(m_store.Delete(WithoutTrailingSeparator(path), error), error);
}

bool ThisPcFiles::DeleteFile(const std::u16string& path) const {
    std::uint32_t error = 0;
    return Done(m_store.Delete(path, error), error);
}

} // namespace pontix
