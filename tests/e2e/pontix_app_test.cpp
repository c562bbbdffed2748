// The application object on its own: instance names, a second instance, relocation off
// removable media, the end without a bridge, and a shutdown that gives a link thread up.
#include "link_instance.h"
#include "support/quiet_link_engine.h"
#include "support/scratch_dir.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace pontix::test {
namespace {

namespace fs = std::filesystem;

class NoBridges : public BridgeProvider {
public:
    std::vector<char> ScanBridges() override { return {}; }
    std::uint32_t LogicalDriveMask() override { return 0; }
    std::unique_ptr<LinkEngine> TakeIntoService(char, bool&) override { return nullptr; }
};

class AppFixture : public ::testing::Test {
protected:
    CPontixApp::Folders FoldersFor(const fs::path& program) {
        CPontixApp::Folders folders;
        folders.temporaryPath = (dir.path() / "tmp").string();
        folders.programPath = program.string();
        folders.onRemovableMedia = [this](const std::string& path) {
            return path.rfind((dir.path() / "media").string(), 0) == 0;
        };
        folders.startProgram = [this](const std::vector<std::string>& argv) {
            started.push_back(argv);
            return true;
        };
        return folders;
    }

    ScratchDir dir{"app"};
    Trace trace;
    NoBridges provider;
    LocalLocks locks;
    std::vector<std::vector<std::string>> started;
};

TEST_F(AppFixture, TheInstanceNameCarriesTheDriveLetterAndASecondInstanceEnds) {
    MainThreadMailbox mailbox1, mailbox2, mailbox3;
    CPontixApp first(trace, mailbox1, provider, locks, FoldersFor(dir.path() / "bin" / "pontix"));
    ASSERT_TRUE(first.InitInstance({"pontix", "Driver", "E:"}));
    EXPECT_EQ(first.InstanceMutexName(), "Global\\PontixSKL_E");
    EXPECT_EQ(first.DriveLetter(), 'E');

    CPontixApp second(trace, mailbox2, provider, locks, FoldersFor(dir.path() / "bin" / "pontix"));
    EXPECT_FALSE(second.InitInstance({"pontix", "Driver", "E"}));
    EXPECT_EQ(second.ExitInstance(), static_cast<int>(ExitCode::AnotherInstance));

    // Without "Driver" the name ends in the underscore: a different instance.
    CPontixApp third(trace, mailbox3, provider, locks, FoldersFor(dir.path() / "bin" / "pontix"));
    ASSERT_TRUE(third.InitInstance({"pontix"}));
    EXPECT_EQ(third.InstanceMutexName(), "Global\\PontixSKL_");
    EXPECT_FALSE(third.FirstInstance()); // the title mutex was taken by the first

    // No bridge anywhere: the device watch closes both.
    while (first.PumpMessages(std::chrono::milliseconds(50))) {
    }
    while (third.PumpMessages(std::chrono::milliseconds(50))) {
    }
    EXPECT_EQ(first.ExitInstance(), static_cast<int>(ExitCode::NoBridge));
    EXPECT_EQ(third.ExitInstance(), static_cast<int>(ExitCode::NoBridge));
}

TEST_F(AppFixture, StartedFromRemovableMediaItCopiesItselfAndStartsTheCopy) {
    const fs::path media = dir.path() / "media";
    fs::create_directories(media);
    std::ofstream(media / "pontix") << "program";
    std::ofstream(media / "pontix.txt") << "help";
    MainThreadMailbox mailbox;
    CPontixApp app(trace, mailbox, provider, locks, FoldersFor(media / "pontix"));
    EXPECT_FALSE(app.InitInstance({(media / "pontix").string(), "Driver", "F"}));
    EXPECT_EQ(app.ExitInstance(), static_cast<int>(ExitCode::Normal));

    const fs::path copy = dir.path() / "tmp" / "QRNX" / "pontix";
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_TRUE(fs::exists(dir.path() / "tmp" / "QRNX" / "pontix.txt"));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::vector<std::string>{copy.string(), "Driver", "F"}));

    // The copy, on a fixed disk, runs where it is.
    MainThreadMailbox again;
    CPontixApp relocated(trace, again, provider, locks, FoldersFor(copy));
    EXPECT_TRUE(relocated.InitInstance({copy.string(), "Driver", "F"}));
    EXPECT_EQ(started.size(), 1u);
    EXPECT_EQ(relocated.HelpPath(), (dir.path() / "tmp" / "QRNX" / "pontix.txt").string());
    relocated.ExitInstance();
}

// A bridge whose engine holds the transmit line's first state query until released, so
// that the line overstays its bound at shutdown.
struct HeldCall {
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false, released = false, returned = false;
    std::atomic<bool> ownerDestroyed{false};
    bool returnedIntoDestroyedOwner = false;

    void Hold() {
        std::unique_lock guard(lock);
        if (entered)
            return;
        entered = true;
        changed.notify_all();
        changed.wait(guard, [&] { return released; });
        returnedIntoDestroyedOwner = ownerDestroyed.load();
        returned = true;
    }
    void Release() {
        std::lock_guard guard(lock);
        released = true;
        changed.notify_all();
    }
    bool Entered() {
        std::lock_guard guard(lock);
        return entered;
    }
};

class HeldEngine : public QuietLinkEngine {
public:
    explicit HeldEngine(std::shared_ptr<HeldCall> call) : m_call(std::move(call)) {}
    std::uint16_t zev_GetState(std::uint8_t function, std::uint16_t, std::uint8_t* out) override {
        std::memset(out, 0, function == 3 ? 16 : 8);
        if (function == 3)
            m_call->Hold();
        return 0;
    }

private:
    std::shared_ptr<HeldCall> m_call;
};

class HeldBridge : public BridgeProvider {
public:
    explicit HeldBridge(std::shared_ptr<HeldCall> call) : m_call(std::move(call)) {}
    std::vector<char> ScanBridges() override { return {'E'}; }
    std::uint32_t LogicalDriveMask() override { return 1u << 4; }
    std::unique_ptr<LinkEngine> TakeIntoService(char, bool&) override {
        return std::make_unique<HeldEngine>(m_call);
    }

private:
    std::shared_ptr<HeldCall> m_call;
};

TEST_F(AppFixture, ALinkThreadThatOverstaysItsBoundFindsNothingFreedUnderIt) {
    auto call = std::make_shared<HeldCall>();
    HeldBridge bridge(call);
    MainThreadMailbox mailbox;
    auto app = std::make_unique<CPontixApp>(trace, mailbox, bridge, locks,
                                            FoldersFor(dir.path() / "bin" / "pontix"));
    ASSERT_TRUE(app->InitInstance({"pontix", "Driver", "E"}));
    // The device check takes the engine into service; the transmit line's poll then hangs.
    ASSERT_TRUE(WaitFor([&] {
        app->PumpMessages(std::chrono::milliseconds(10));
        return call->Entered();
    }));
    app->ExitInstance();
    ASSERT_TRUE(app->LinkThreadsGivenUp());

    std::thread owner([&] {
        app.reset();
        call->ownerDestroyed.store(true);
    });
    // Freeing the application object must wait for the thread: give it time to go wrong.
    WaitFor([&] { return call->ownerDestroyed.load(); }, 2);
    call->Release();
    owner.join();
    std::lock_guard guard(call->lock);
    EXPECT_TRUE(call->returned);
    EXPECT_FALSE(call->returnedIntoDestroyedOwner)
        << "the application object was freed while its transmit line was still in a call";
}

TEST_F(AppFixture, OldTemporaryFilesAreDeletedAtStart) {
    const fs::path temp = dir.path() / "tmp" / "QRN_Temp";
    fs::create_directories(temp);
    std::ofstream(temp / "GSMiscInfo.dat") << "old";
    MainThreadMailbox mailbox;
    CPontixApp app(trace, mailbox, provider, locks, FoldersFor(dir.path() / "bin" / "pontix"));
    ASSERT_TRUE(app.InitInstance({"pontix"}));
    EXPECT_FALSE(fs::exists(temp / "GSMiscInfo.dat"));
    app.ExitInstance();
}

} // namespace
} // namespace pontix::test
