#pragma once

#include <cstdint>
#include <string>

// Win32 error codes on Linux.
//
// Convention for the whole platform layer: a function that can fail returns bool, an
// optional or an invalid value (documented per function) and leaves the Win32 code of the
// failure in the calling thread's last error, read with LastError(), as the callers are
// written against GetLastError(). A successful call does not promise to clear it.
namespace pontix::platform {

namespace win32 {
constexpr uint32_t kSuccess = 0;
constexpr uint32_t kInvalidFunction = 1;
constexpr uint32_t kFileNotFound = 2;
constexpr uint32_t kPathNotFound = 3;
constexpr uint32_t kTooManyOpenFiles = 4;
constexpr uint32_t kAccessDenied = 5;
constexpr uint32_t kInvalidHandle = 6;
constexpr uint32_t kNotEnoughMemory = 8;
constexpr uint32_t kInvalidData = 13;
constexpr uint32_t kCurrentDirectory = 16;
constexpr uint32_t kNotSameDevice = 17;
constexpr uint32_t kNoMoreFiles = 18;
constexpr uint32_t kWriteProtect = 19;
constexpr uint32_t kNotReady = 21;
constexpr uint32_t kGenFailure = 31;
constexpr uint32_t kSharingViolation = 32;
constexpr uint32_t kLockViolation = 33;
constexpr uint32_t kHandleEof = 38;
constexpr uint32_t kNotSupported = 50;
constexpr uint32_t kBadNetPath = 53;
constexpr uint32_t kFileExists = 80;
constexpr uint32_t kInvalidParameter = 87;
constexpr uint32_t kBrokenPipe = 109;
constexpr uint32_t kDiskFull = 112;
constexpr uint32_t kSemTimeout = 121;
constexpr uint32_t kInsufficientBuffer = 122;
constexpr uint32_t kInvalidName = 123;
constexpr uint32_t kModNotFound = 126;
constexpr uint32_t kProcNotFound = 127;
constexpr uint32_t kDirNotEmpty = 145;
constexpr uint32_t kBusy = 170;
constexpr uint32_t kAlreadyExists = 183;
constexpr uint32_t kBadExeFormat = 193;
constexpr uint32_t kFilenameExceedRange = 206;
constexpr uint32_t kFileTooLarge = 223;
constexpr uint32_t kNoData = 232;
constexpr uint32_t kWaitTimeout = 258;
constexpr uint32_t kDirectory = 267;
constexpr uint32_t kOperationAborted = 995;
// A file that changed while it was being read for sending.
constexpr uint32_t kFileChanged = 1006;
constexpr uint32_t kIoDevice = 1117;
constexpr uint32_t kConnectionRefused = 1225;
constexpr uint32_t kTimeout = 1460;
constexpr uint32_t kCantResolveFilename = 1921;
// An errno without a Win32 counterpart travels as this bit plus the errno (the bit Win32
// reserves for application-defined codes), so no failure is ever reported as another one.
constexpr uint32_t kErrnoFlag = 0x20000000;
} // namespace win32

// The Win32 code that the system reports for this errno in general. Some operations refine
// it (a missing parent folder gives 3, an existing folder 183); they say so.
uint32_t Win32ErrorFromErrno(int err);

// The errno counterpart of a Win32 code, 0 when there is none.
int ErrnoFromWin32Error(uint32_t code);

// The system's own text for a code: the Linux text (strerror) of its errno counterpart, or
// this program's text of a failure that no errno names (1006). Code 0 gives the text of
// success; any other code without a counterpart gives an empty text, so the caller can
// compose its own fallback.
std::string SystemErrorText(uint32_t code);

// The run-time library's own text of an errno value (thread-safe strerror).
std::string ErrnoText(int err);

// The calling thread's last error.
uint32_t LastError();
void SetLastError(uint32_t code);

// Sets the last error from an errno and returns the code.
uint32_t SetLastErrorFromErrno(int err);

} // namespace pontix::platform
