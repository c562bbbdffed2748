#include "platform/mount_table_watch.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pontix::platform {
namespace {

bool HasMountPoint(const std::vector<MountEntry>& mounts, const std::string& point) {
    for (const MountEntry& mount : mounts)
        if (mount.mountPoint == point)
            return true;
    return false;
}

TEST(MountTableWatch, GivesTheMountTableAndKeepsItWhileNothingChanges) {
    MountTableWatch watch;
    const auto first = watch.Current();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.size(), ReadMountTable().size());
    EXPECT_TRUE(HasMountPoint(first, "/"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(watch.Current().size(), first.size());
}

// A mount made after the watch began shows at the next question. It is made in a mount
// namespace of a child process of its own, so the machine's table is never touched; without
// the right to make one the test is skipped.
TEST(MountTableWatch, AMountMadeLaterIsSeenAtTheNextQuestion) {
    test::ScratchDir scratch;
    const std::string point = scratch.path().string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(77);
        MountTableWatch watch;
        if (HasMountPoint(watch.Current(), point))
            ::_exit(1);
        if (::mount("tmpfs", point.c_str(), "tmpfs", 0, nullptr) != 0)
            ::_exit(77);
        ::_exit(HasMountPoint(watch.Current(), point) ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no right to make a mount namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: mount seen before it was made, 2: not seen after";
}

} // namespace
} // namespace pontix::platform
