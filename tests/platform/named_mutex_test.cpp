#include "platform/named_mutex.h"
#include "platform/win32_error.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pontix::platform {
namespace {

TEST(NamedMutex, SecondCreatorSeesItExists) {
    test::ScratchDir run("run");
    auto first = NamedMutex::Create("Global\\PontixSKLE", run.path().string());
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->Owned());
    EXPECT_FALSE(first->AlreadyExisted());

    auto second = NamedMutex::Create("Global\\PontixSKLE", run.path().string());
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->AlreadyExisted());
    EXPECT_FALSE(second->Owned());
    EXPECT_EQ(LastError(), win32::kAlreadyExists);

    // Another name is another mutex.
    auto other = NamedMutex::Create("Global\\PontixSKLF", run.path().string());
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->Owned());

    first->Release();
    EXPECT_TRUE(second->TryAcquire());
    EXPECT_TRUE(second->Owned());
}

TEST(NamedMutex, DefaultsToTheRuntimeFolder) {
    auto mutex = NamedMutex::Create("Arvelle");
    ASSERT_TRUE(mutex);
    EXPECT_TRUE(mutex->Owned());
}

TEST(NamedMutex, NamesCannotLeaveTheMutexFolder) {
    EXPECT_EQ(NamedMutex::FileNameFor("Global\\PontixSKL_"), "Global%5CPontixSKL_.lock");
    EXPECT_EQ(NamedMutex::FileNameFor("../x"), "%2E.%2Fx.lock");
    EXPECT_EQ(NamedMutex::FileNameFor("a.b"), "a.b.lock");
    EXPECT_FALSE(NamedMutex::Create(""));
}

TEST(NamedMutex, OwnershipSpansProcessesAndDiesWithTheOwner) {
    test::ScratchDir run("run");
    const std::string folder = run.path().string();
    int toChild[2];
    int toParent[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(toParent), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto mutex = NamedMutex::Create("instance", folder);
        const char state = mutex && mutex->Owned() ? 'o' : 'x';
        (void)!::write(toParent[1], &state, 1);
        char go = 0;
        (void)!::read(toChild[0], &go, 1); // hold until told
        ::_exit(0);
    }
    char state = 0;
    ASSERT_EQ(::read(toParent[0], &state, 1), 1);
    EXPECT_EQ(state, 'o');
    auto mine = NamedMutex::Create("instance", folder);
    ASSERT_TRUE(mine);
    EXPECT_TRUE(mine->AlreadyExisted());
    const char go = 'g';
    ASSERT_EQ(::write(toChild[1], &go, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(mine->TryAcquire());
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]})
        ::close(fd);
}

} // namespace
} // namespace pontix::platform
