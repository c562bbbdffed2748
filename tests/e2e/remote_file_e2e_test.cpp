// The remote file service end to end in one process: two complete instances (application
// object, link threads, kernels) on the two ports of the bridge simulator's sockets, each
// with its own drive C:. One side's client kernel works on the other side's files.

#include "app/frame_messages.h"
#include "link_instance.h"
#include "platform/drive_table.h"
#include "platform/file_system.h"
#include "protocol/data_block.h"
#include "protocol/remote_file_hooks.h"
#include "protocol/transfer_file_store.h"
#include "service_instance.h"
#include "sim/bridge_server.h"
#include "sim/bridge_simulator.h"
#include "support/scratch_dir.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pontix::test {
namespace {

class RemoteFileE2e : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("HOME", (dir.path() / "home").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir.path() / "home" / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir.path() / "home" / "config").c_str(), 1);
        std::filesystem::create_directories(dir.path() / "home");
        ASSERT_EQ(server.Start(), 0u);
        a = std::make_unique<ServiceInstance>(server.PortPath(0), dir.path() / "a",
                                              dir.path() / "home");
        b = std::make_unique<ServiceInstance>(server.PortPath(1), dir.path() / "b",
                                              dir.path() / "home");
        a->Start();
        b->Start();
        ASSERT_TRUE(WaitFor([&] {
            return a->Client().LoggedIn() && b->Client().LoggedIn() &&
                   !a->Client().RemoteDrives().empty() && !b->Client().RemoteDrives().empty();
        })) << "the login answers did not arrive";
    }
    void TearDown() override {
        a.reset();
        b.reset();
        server.Stop();
    }

    ScratchDir dir{"remote-e2e"};
    sim::BridgeSimulator simulator;
    sim::BridgeServer server{simulator, dir.path().string()};
    std::unique_ptr<ServiceInstance> a, b;
};

TEST_F(RemoteFileE2e, ListsMakesRenamesAndDeletesOnTheOtherPc) {
    std::filesystem::create_directories(b->Native("empty"));
    std::filesystem::create_directories(b->Native("many"));
    for (int i = 0; i < 5000; ++i)
        std::ofstream(b->Native("many/n" + std::to_string(i))) << i;

    for (const auto& [folder, count] : {std::pair{"empty", 0u}, std::pair{"many", 5000u}}) {
        a->Client().AnswerEvent().Reset();
        ASSERT_TRUE(a->Client().ListFolder(ServiceInstance::Windows(folder)));
        EXPECT_EQ(a->Client().AnswerEvent().Wait(kWait), (Reply{0, 0}));
        EXPECT_EQ(a->Client().RemoteListing().m_records.size(), count);
    }

    EXPECT_EQ(a->Do([&] { return a->Client().MakeFolder(ServiceInstance::Windows("p/q"), 1); }),
              (Reply{0, 0}));
    b->MakeFile("p/one", 5, 1);
    b->MakeFile("p/two", 5, 2);
    EXPECT_EQ(a->Do([&] {
        return a->Client().Rename(ServiceInstance::Windows("p/one"),
                                  ServiceInstance::Windows("p/two"), 2);
    }),
              (Reply{kStatusTargetExists, 0}));
    EXPECT_EQ(a->Client().LastError().m_error, 183u);
    EXPECT_EQ(a->Do([&] { return a->Client().DeleteFile(ServiceInstance::Windows("p/one"), 3); }),
              (Reply{0, 0}));
    EXPECT_EQ(a->Do([&] { return a->Client().DeleteFolder(ServiceInstance::Windows("p/q"), 4); }),
              (Reply{0, 0}));
    EXPECT_EQ(b->Names("p"), std::vector<std::string>{"two"});

    b->Server().SetReadOnly(true);
    EXPECT_EQ(a->Do([&] { return a->Client().DeleteFile(ServiceInstance::Windows("p/two"), 5); }),
              (Reply{kStatusReadOnly, 0}));
    EXPECT_EQ(b->Names("p"), std::vector<std::string>{"two"});
}

TEST_F(RemoteFileE2e, ALogoutIsAnsweredBeforeTheOtherPcTakesItsSideDown) {
    const std::string identity = b->Server().Identity();
    ASSERT_FALSE(identity.empty());
    ASSERT_TRUE(a->Client().LoggedIn());
    // B answers RSP_RESULT(2, 0), then goes off line, which empties its queues. The bridge
    // stays healthy, so only that answer tells A's client kernel it is logged out.
    ASSERT_TRUE(a->Client().DoLogout(identity));
    EXPECT_TRUE(WaitFor([&] { return !a->Client().LoggedIn(); }, 30));
}

TEST_F(RemoteFileE2e, ListingTimesAreWholeSeconds) {
    b->MakeFile("t/f", 5, 1);
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(b->Native("t/f"),
                                     std::chrono::floor<std::chrono::seconds>(now) +
                                         std::chrono::milliseconds(250));
    a->Client().AnswerEvent().Reset();
    ASSERT_TRUE(a->Client().ListFolder(ServiceInstance::Windows("t")));
    ASSERT_EQ(a->Client().AnswerEvent().Wait(kWait), (Reply{0, 0}));
    const auto records = a->Client().RemoteListing().m_records;
    ASSERT_EQ(records.size(), 1u);
    constexpr std::uint64_t kSecond = 10'000'000;
    EXPECT_EQ(records[0].m_lastWriteTime % kSecond, 0u) << "the 250 ms were listed";
    EXPECT_EQ(records[0].m_creationTime % kSecond, 0u);
    EXPECT_EQ(records[0].m_lastAccessTime % kSecond, 0u);
}

TEST_F(RemoteFileE2e, FilesOfEdgeSizesAndAGroupTravelBothWays) {
    std::uint32_t id = 10;
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{0xFC00}, std::size_t{0xFC01},
          std::size_t{4'194'304}, std::size_t{8'381'313}}) {
        SCOPED_TRACE(size);
        const std::string name = "f" + std::to_string(size);
        const auto data = a->MakeFile("up/" + name, size, ++id);
        EXPECT_EQ(a->Do([&] {
            return a->Client().UploadBegin(ServiceInstance::Windows("up/" + name),
                                           ServiceInstance::Windows("in/" + name), false, ++id);
        }),
                  (Reply{0, 0}));
        ASSERT_TRUE(WaitFor([&] { return b->ReadFile("in/" + name) == data; }));
        EXPECT_EQ(a->Do([&] {
            return a->Client().DownloadFile({++id,
                                             ServiceInstance::Windows("in/" + name),
                                             ServiceInstance::Windows("down/" + name),
                                             {}});
        }),
                  (Reply{0, 0}));
        EXPECT_EQ(a->ReadFile("down/" + name), data);
    }

    std::vector<UploadGroupFile> uploads;
    std::map<std::string, std::vector<std::uint8_t>> contents;
    for (int i = 0; i < 300; ++i) {
        const std::string name = "s" + std::to_string(i);
        contents[name] = b->MakeFile("src/" + name, static_cast<std::size_t>(i * 37 % 5000), ++id);
        uploads.push_back({++id, ServiceInstance::Windows("src/" + name),
                           ServiceInstance::Windows("grp/" + name)});
    }
    contents["big"] = b->MakeFile("src/big", 8'381'313, ++id);
    uploads.push_back(
        {++id, ServiceInstance::Windows("src/big"), ServiceInstance::Windows("grp/big")});
    std::filesystem::create_directories(a->Native("grp"));
    EXPECT_EQ(b->Do([&] { return b->Client().UploadFiles(900, uploads); }), (Reply{0, 900}));
    for (const auto& [name, data] : contents)
        ASSERT_EQ(a->ReadFile("grp/" + name), data) << name;
}

TEST_F(RemoteFileE2e, LinkCutInTheMiddleOfAGroupFailsItAndLeavesNoPartialFile) {
    std::vector<DownloadItem> items;
    std::uint32_t id = 500;
    for (int i = 0; i < 3; ++i) {
        const std::string name = "g" + std::to_string(i);
        b->MakeFile("out/" + name, 3 * 8'381'312, static_cast<std::uint32_t>(i));
        items.push_back({++id, ServiceInstance::Windows("out/" + name),
                         ServiceInstance::Windows("down/" + name), std::nullopt});
    }
    std::filesystem::create_directories(a->Native("down"));
    a->Client().ReplyEvent().Reset();
    ASSERT_TRUE(a->Client().DownloadFiles(77, items));
    ASSERT_TRUE(WaitFor([&] { return !a->Names("down").empty(); }));
    server.ControlLine("unplug B 3000");
    const auto reply = a->Client().ReplyEvent().Wait(kWait);
    ASSERT_TRUE(reply);
    EXPECT_NE(reply->m_status, 0);
    ASSERT_TRUE(WaitFor([&] {
        for (const std::string& name : a->Names("down"))
            if (name.front() == '.')
                return false;
        return true;
    }));
    for (const std::string& name : a->Names("down"))
        EXPECT_EQ(a->ReadFile("down/" + name), b->ReadFile("out/" + name)) << name;
}

// Hidden names (staging files) in a folder.
bool HasHidden(const ServiceInstance& pc, const std::string& folder) {
    for (const std::string& name : pc.Names(folder))
        if (name.front() == '.')
            return true;
    return false;
}

TEST_F(RemoteFileE2e, DataBlocksWriteOnlyTheUploadsAndDownloadsTheyBelongTo) {
    // B uploads slowly, so its transfer entry (naming its own source) stays while the blocks
    // wait to be queued: the file is larger than the link's queue.
    const auto source = b->MakeFile("src/big", 64'000'000, 1);
    // A minute at this rate: time enough for the forged blocks on a loaded machine.
    server.ControlLine("rate 1000000");
    const std::uint32_t id = 4242;
    b->Client().ReplyEvent().Reset();
    ASSERT_TRUE(b->Client().UploadBegin(ServiceInstance::Windows("src/big"),
                                        ServiceInstance::Windows("in/big"), false, id));
    ASSERT_TRUE(WaitFor([&] { return HasHidden(*a, "in"); })) << "the upload never began";

    // A sends blocks of its own making: with B's upload id, in both directions, and with an
    // id nobody gave out.
    ASSERT_TRUE(b->Table().Contains(id)) << "the upload was over before the blocks were sent";
    const std::vector<std::uint8_t> forged(100, 0x5A);
    for (const std::uint8_t code : {kReqUploadData, kRspFileData})
        for (const std::uint32_t forgedId : {id, 999u})
            a->SendRaw(BuildDataBlock({code, forgedId, 1, 1, 0}, forged));
    // B makes the folder after it handled the blocks.
    ASSERT_TRUE(a->Client().MakeFolder(ServiceInstance::Windows("marker"), 5));
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(b->Native("marker")); }));
    EXPECT_EQ(b->ReadFile("src/big"), source) << "B's own source was written by A";
    EXPECT_EQ(b->Names("src"), std::vector<std::string>{"big"});

    server.ControlLine("rate unlimited");
    EXPECT_EQ(b->Client().ReplyEvent().Wait(kWait), (Reply{0, 0}));
    ASSERT_TRUE(WaitFor([&] { return a->ReadFile("in/big") == source; }));
}

TEST_F(RemoteFileE2e, AnUploadStopsWhenTheServerTurnsReadOnly) {
    a->MakeFile("src/big", 24'000'000, 2);
    server.ControlLine("rate 4000000");
    a->Client().ReplyEvent().Reset();
    ASSERT_TRUE(a->Client().UploadBegin(ServiceInstance::Windows("src/big"),
                                        ServiceInstance::Windows("in/big"), false, 77));
    ASSERT_TRUE(WaitFor([&] { return HasHidden(*b, "in"); })) << "the upload never began";
    b->Server().SetReadOnly(true);
    server.ControlLine("rate unlimited");
    // The sender is done once its blocks are on the way; the server's end comes after.
    ASSERT_TRUE(a->Client().ReplyEvent().Wait(kWait));
    ASSERT_TRUE(WaitFor([&] { return b->Table().Size() == 0u; }));
    // The partial file goes just after its entry leaves the table.
    EXPECT_TRUE(WaitFor([&] { return b->Names("in").empty(); }))
        << "nothing of the upload stays on the read-only side";
}

TEST_F(RemoteFileE2e, AStagingFileIsNeverWrittenThroughALinkLaidInItsWay) {
    // The link lies where a staging name made of the transfer's id would be.
    for (const bool upload : {true, false}) {
        SCOPED_TRACE(upload ? "upload" : "download");
        ServiceInstance& from = upload ? *a : *b;
        ServiceInstance& to = upload ? *b : *a;
        const std::uint32_t id = upload ? 0x51 : 0x52;
        const auto data = from.MakeFile("out/f", 70'000, id);
        const auto victim = to.MakeFile("victim", 10, 3);
        std::filesystem::create_directories(to.Native("in"));
        char staging[32];
        std::snprintf(staging, sizeof staging, "in/.f.%08X.pxpart", id);
        std::filesystem::create_symlink(to.Native("victim"), to.Native(staging));
        const auto reply = upload ? a->Do([&] {
            return a->Client().UploadBegin(ServiceInstance::Windows("out/f"),
                                           ServiceInstance::Windows("in/f"), false, id);
        })
                                  : a->Do([&] {
                                        return a->Client().DownloadFile(
                                            {id, ServiceInstance::Windows("out/f"),
                                             ServiceInstance::Windows("in/f"), std::nullopt});
                                    });
        EXPECT_EQ(reply, (Reply{0, 0}));
        ASSERT_TRUE(WaitFor([&] { return to.ReadFile("in/f") == data; }));
        EXPECT_FALSE(std::filesystem::is_symlink(to.Native("in/f")));
        EXPECT_EQ(to.ReadFile("victim"), victim);
        EXPECT_TRUE(std::filesystem::is_symlink(to.Native(staging)));
    }
}

} // namespace
} // namespace pontix::test
