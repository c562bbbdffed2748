#include "hosts/file_functions.h"

#include "app/trace.h"
#include "hosts/host_texts.h"
#include "hosts/network_access.h"
#include "hosts/path_functions.h"
#include "hosts/this_pc_files.h"
#include "platform/file_system.h"
#include "platform/folders.h"
#include "platform/text_encoding.h"
#include "platform/win32_error.h"

#include <cstdio>

namespace pontix {

namespace {

constexpr uint32_t kDeleteFailReasonId = 61471;

std::string DriveRootOf(std::string_view path) {
    if (path.empty())
        return {};
    return std::string(1, path.front()) + ":\\";
}

} // namespace

TargetVolumeCheck CheckTargetVolume(const platform::FileSystem& files, Trace& trace,
                                    std::string_view target, uint64_t totalBytes,
                                    bool checkFileSystem) {
    TargetVolumeCheck check;
    // A share's server checks its own space: a full share fails the write there (112).
    if (IsUncPath(target)) {
        check.m_hasSpace = true;
        return check;
    }
    const std::string root = DriveRootOf(target);
    if (auto space = files.GetFreeSpace(root))
        check.m_hasSpace = space->freeToCaller > totalBytes;
    auto volume = files.GetVolumeInformation(root);
    if (checkFileSystem && volume) {
        const std::string name = UpperAscii(volume->fileSystemName);
        PX_TRACE(trace, TraceChannel::General, "file system is %s", name.c_str());
        check.m_fileSystemOk = platform::FileSystemHoldsLargeFiles(name);
    }
    if (volume && (volume->flags & platform::volume_flags::kReadOnlyVolume)) {
        check.m_readOnly = true;
        PX_TRACE(trace, TraceChannel::General, "ReadOnly");
    }
    return check;
}

std::string DeleteFileClearingReadOnly(const ThisPcFiles& files, const HostTexts& texts,
                                       std::u16string_view path) {
    const std::u16string file(path);
    const uint32_t attributes = files.GetAttributes(file);
    bool done = true;
    if (attributes != platform::kInvalidFileAttributes &&
        (attributes & platform::attr::kReadOnly)) {
        done = files.SetAttributes(file, attributes & ~platform::attr::kReadOnly);
    }
    if (done)
        done = files.DeleteFile(file);
    if (done)
        return {};
    const std::string reason = texts.GetSystemErrorText(platform::LastError());
    return HostTexts::Format(
        texts.Load("IDS_VARDO_MSG_ERR_DELETE_FAIL_REASON", kDeleteFailReasonId),
        {platform::AnsiFromUtf16(path), reason});
}

namespace {

bool IsLinkToFolder(uint32_t attributes) {
    namespace attr = platform::attr;
    return (attributes & attr::kReparsePoint) && (attributes & attr::kDirectory);
}

void TraceSkippedLink(Trace& trace, std::u16string_view path, bool folder) {
    PX_TRACE(trace, TraceChannel::General, "PX::link %s skipped: %s",
             platform::AnsiFromUtf16(path).c_str(),
             folder ? "a link to a folder is not followed" : "it leads out of its drive");
}

} // namespace

bool TreeCopyTakes(const platform::FileSystem& files, Trace& trace, TransferCounters& counters,
                   std::u16string_view path, uint32_t attributes) {
    if (platform::IsSpecialFile(attributes)) {
        PX_TRACE(trace, TraceChannel::General,
                 "PX::%s skipped: a device, fifo or socket has no content to copy",
                 platform::AnsiFromUtf16(path).c_str());
        counters.AddSkippedSpecial();
        return false;
    }
    if ((attributes & platform::attr::kReparsePoint) == 0)
        return true;
    const bool folder = IsLinkToFolder(attributes);
    if (!folder && files.ToNative(path))
        return true;
    TraceSkippedLink(trace, path, folder);
    return false;
}

bool TreeCopyTakesRemote(Trace& trace, std::u16string_view path, uint32_t attributes) {
    if (!IsLinkToFolder(attributes))
        return true;
    TraceSkippedLink(trace, path, true);
    return false;
}

std::string LocalTimeText(platform::FileTime utc) {
    const platform::CalendarTime t =
        platform::CalendarFromFileTime(platform::LocalFileTimeFromFileTime(utc));
    char date[32];
    char time[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", t.year, t.month, t.day);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return std::string(date) + " " + time;
}

} // namespace pontix
