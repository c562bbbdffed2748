#include "hosts/file_functions.h"

#include "app/trace.h"
#include "hosts/host_texts.h"
#include "hosts/path_functions.h"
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

std::string DeleteFileClearingReadOnly(const platform::FileSystem& files, const HostTexts& texts,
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
