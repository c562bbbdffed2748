#include "platform/win32_error.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

namespace pontix::platform {
namespace {

TEST(Win32Error, MapsTheErrnosTheCallersRelyOn) {
    const struct {
        int err;
        uint32_t code;
    } cases[] = {
        {0, 0},        {ENOENT, 2},       {ENOTDIR, 3},     {EACCES, 5},         {EPERM, 5},
        {EISDIR, 5},   {EROFS, 19},       {EBUSY, 32},      {EEXIST, 80},        {EINVAL, 87},
        {ENOSPC, 112}, {EDQUOT, 112},     {ENOTEMPTY, 145}, {ENAMETOOLONG, 206}, {EXDEV, 17},
        {EILSEQ, 123}, {ETIMEDOUT, 1460},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Win32ErrorFromErrno(c.err), c.code) << std::strerror(c.err);
}

TEST(Win32Error, UnmappedErrnoKeepsItsIdentity) {
    const uint32_t code = Win32ErrorFromErrno(EHOSTUNREACH);
    EXPECT_NE(code & win32::kErrnoFlag, 0u);
    EXPECT_EQ(ErrnoFromWin32Error(code), EHOSTUNREACH);
    EXPECT_EQ(SystemErrorText(code), std::strerror(EHOSTUNREACH));
}

TEST(Win32Error, SystemTextIsTheLinuxTextOfTheCounterpart) {
    EXPECT_EQ(SystemErrorText(2), std::strerror(ENOENT));
    EXPECT_EQ(SystemErrorText(3), std::strerror(ENOENT));
    EXPECT_EQ(SystemErrorText(5), std::strerror(EACCES));
    EXPECT_EQ(SystemErrorText(112), std::strerror(ENOSPC));
    EXPECT_EQ(SystemErrorText(183), std::strerror(EEXIST));
    EXPECT_EQ(SystemErrorText(19), std::strerror(EROFS));
    EXPECT_FALSE(SystemErrorText(0).empty());
}

TEST(Win32Error, ErrnoTextIsTheRunTimeLibraryText) {
    for (int err : {ENOENT, EACCES, EEXIST, EHOSTUNREACH})
        EXPECT_EQ(ErrnoText(err), std::strerror(err)) << err;
}

TEST(Win32Error, CodeWithoutCounterpartHasNoText) {
    EXPECT_EQ(ErrnoFromWin32Error(12345), 0);
    EXPECT_TRUE(SystemErrorText(12345).empty());
}

TEST(Win32Error, LastErrorBelongsToTheThread) {
    SetLastError(5);
    std::thread other([] {
        EXPECT_EQ(LastError(), 0u);
        SetLastErrorFromErrno(ENOSPC);
        EXPECT_EQ(LastError(), 112u);
    });
    other.join();
    EXPECT_EQ(LastError(), 5u);
}

} // namespace
} // namespace pontix::platform
