#include "protocol/file_time_setter.h"

#include "platform/file_attributes.h"
#include "platform/file_times.h"

namespace pontix {

namespace {

// A local FILETIME (or 1970-based seconds) as the UTC FILETIME the disk keeps.
std::optional<platform::FileTime> ToUtc(std::uint64_t value, bool unixTimes) {
    if (value == 0)
        return std::nullopt;
    if (unixTimes)
        return platform::FileTimeFromUnix(static_cast<std::int64_t>(value));
    return platform::FileTimeFromLocalFileTime(value);
}

} // namespace

std::uint32_t FileTimeSetter::Apply(const std::u16string& path, const FileTimesValues& values) {
    const auto creation = ToUtc(values.m_creationTime, values.m_unixTimes);
    const auto access = ToUtc(values.m_lastAccessTime, values.m_unixTimes);
    const auto write = ToUtc(values.m_lastWriteTime, values.m_unixTimes);
    std::uint32_t error = 0;
    // Times first: a read-only attribute set before them could stand in their way.
    if ((creation || access || write) &&
        !m_store.SetTimes(path, creation ? &*creation : nullptr, access ? &*access : nullptr,
                          write ? &*write : nullptr, error))
        return error;
    // The type bits describe what the file is; they cannot be set.
    const std::uint32_t settable =
        values.m_attributes & ~(platform::attr::kDirectory | platform::attr::kReparsePoint);
    if (!m_store.SetAttributes(path, settable, error))
        return error;
    return 0;
}

} // namespace pontix
