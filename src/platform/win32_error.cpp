#include "platform/win32_error.h"

#include <cerrno>
#include <cstring>

namespace pontix::platform {

namespace {

thread_local uint32_t t_lastError = 0;

struct ErrnoPair {
    int err;
    uint32_t code;
};

// First match wins in both directions, so the preferred errno of a code comes first.
constexpr ErrnoPair kPairs[] = {
    {ENOENT, win32::kFileNotFound},
    {ENOENT, win32::kPathNotFound},
    {ENOTDIR, win32::kPathNotFound},
    {EACCES, win32::kAccessDenied},
    {EPERM, win32::kAccessDenied},
    {EISDIR, win32::kAccessDenied},
    {EMFILE, win32::kTooManyOpenFiles},
    {ENFILE, win32::kTooManyOpenFiles},
    {EBADF, win32::kInvalidHandle},
    {ENOMEM, win32::kNotEnoughMemory},
    {EXDEV, win32::kNotSameDevice},
    {EROFS, win32::kWriteProtect},
    {ENXIO, win32::kNotReady},
    {ENODEV, win32::kNotReady},
    {ENOMEDIUM, win32::kNotReady},
    {EBUSY, win32::kSharingViolation},
    {ETXTBSY, win32::kSharingViolation},
    {EWOULDBLOCK, win32::kLockViolation},
    {EOPNOTSUPP, win32::kNotSupported},
    {EEXIST, win32::kFileExists},
    {EINVAL, win32::kInvalidParameter},
    {EPIPE, win32::kBrokenPipe},
    {ENOSPC, win32::kDiskFull},
    {EDQUOT, win32::kDiskFull},
    {EILSEQ, win32::kInvalidName},
    {ENOTEMPTY, win32::kDirNotEmpty},
    {ENAMETOOLONG, win32::kFilenameExceedRange},
    {EFBIG, win32::kFileTooLarge},
    {ETIMEDOUT, win32::kTimeout},
    {ETIMEDOUT, win32::kSemTimeout},
    {ETIMEDOUT, win32::kWaitTimeout},
    {EIO, win32::kIoDevice},
    {ECONNREFUSED, win32::kConnectionRefused},
    {ELOOP, win32::kCantResolveFilename},
    {ECANCELED, win32::kOperationAborted},
    {ENOEXEC, win32::kBadExeFormat},
    {ENOSYS, win32::kInvalidFunction},
    {EBUSY, win32::kCurrentDirectory},
    {EBUSY, win32::kBusy},
    {EEXIST, win32::kAlreadyExists},
    {ENOENT, win32::kModNotFound},
    {ENOENT, win32::kProcNotFound},
    {ENOTDIR, win32::kDirectory},
    {ENODATA, win32::kHandleEof},
    {EAGAIN, win32::kNoData},
};

struct OwnText {
    uint32_t code;
    const char* text;
};

// Failures that no errno names, in this program's words.
constexpr OwnText kOwnTexts[] = {
    {win32::kFileChanged, "The file changed while it was being sent"},
    {win32::kBadNetPath, "The network path was not found."},
};

} // namespace

uint32_t Win32ErrorFromErrno(int err) {
    if (err == 0)
        return win32::kSuccess;
    for (const auto& pair : kPairs) {
        if (pair.err == err)
            return pair.code;
    }
    return win32::kErrnoFlag | static_cast<uint32_t>(err);
}

int ErrnoFromWin32Error(uint32_t code) {
    if (code == win32::kSuccess)
        return 0;
    if ((code & win32::kErrnoFlag) != 0 && (code & ~win32::kErrnoFlag) < 0x10000)
        return static_cast<int>(code & ~win32::kErrnoFlag);
    for (const auto& pair : kPairs) {
        if (pair.code == code)
            return pair.err;
    }
    return 0;
}

std::string SystemErrorText(uint32_t code) {
    for (const auto& own : kOwnTexts)
        if (own.code == code)
            return own.text;
    const int err = ErrnoFromWin32Error(code);
    if (err == 0 && code != win32::kSuccess)
        return {};
    char buffer[256];
    // The GNU strerror_r may return a static text instead of filling the buffer.
    const char* text = strerror_r(err, buffer, sizeof buffer);
    return text ? std::string(text) : std::string();
}

std::string ErrnoText(int err) {
    char buffer[256];
    const char* text = strerror_r(err, buffer, sizeof buffer);
    return text ? std::string(text) : std::string();
}

uint32_t LastError() {
    return t_lastError;
}

void SetLastError(uint32_t code) {
    t_lastError = code;
}

uint32_t SetLastErrorFromErrno(int err) {
    t_lastError = Win32ErrorFromErrno(err);
    return t_lastError;
}

} // namespace pontix::platform
