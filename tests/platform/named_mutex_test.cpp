#include "child_test.h"
#include "platform/named_mutex.h"
#include "platform/win32_error.h"
#include "support/scratch_dir.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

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

constexpr const char* kMutexHolderRole = "mutex-holder";

// The second process of the test below: takes the mutex, reports whether it owns it in the
// file "state" and holds it until the file "go" appears (or a minute has passed, so that an
// abandoned child never lingers).
TEST(NamedMutexChildProcess, HoldsTheMutexUntilTold) {
    const auto folder = test::ChildFolderFor(kMutexHolderRole);
    if (!folder)
        GTEST_SKIP() << "runs only as the second process of a two-process test";
    namespace fs = std::filesystem;
    const fs::path exchange(*folder);
    auto mutex = NamedMutex::Create("instance", (exchange / "run").string());
    std::ofstream(exchange / "state.tmp") << (mutex && mutex->Owned() ? 'o' : 'x');
    fs::rename(exchange / "state.tmp", exchange / "state");
    for (int i = 0; i < 12000 && !fs::exists(exchange / "go"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST(NamedMutex, OwnershipSpansProcessesAndDiesWithTheOwner) {
    namespace fs = std::filesystem;
    test::ScratchDir exchange("exchange");
    const std::string folder = (exchange / "run").string();
    fs::create_directories(folder);
    auto child = test::StartChildTest("NamedMutexChildProcess.HoldsTheMutexUntilTold",
                                      kMutexHolderRole, exchange.path().string());
    ASSERT_TRUE(child) << LastError();
    // Waiting on the child doubles as the pause between looks, and ends the wait if it dies.
    while (!fs::exists(exchange / "state") && !child->Wait(5)) {
    }
    std::ifstream stateFile(exchange / "state");
    char state = 0;
    stateFile >> state;
    EXPECT_EQ(state, 'o');
    auto mine = NamedMutex::Create("instance", folder);
    ASSERT_TRUE(mine);
    EXPECT_TRUE(mine->AlreadyExisted());
    std::ofstream(exchange / "go") << 'g';
    ASSERT_TRUE(child->Wait(0xFFFFFFFF));
    EXPECT_EQ(child->ExitCode(), 0);
    EXPECT_TRUE(mine->TryAcquire());
}

} // namespace
} // namespace pontix::platform
