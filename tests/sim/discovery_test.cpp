#include "device/bridge_drive_list.h"
#include "device/drive_table_bridge_access.h"
#include "simulator_fixture.h"

#include <fstream>

namespace pontix::test {
namespace {

sim::SimulatorConfig LargeDrive() {
    sim::SimulatorConfig config;
    config.capacityKb = 64 * 1024;
    return config;
}

sim::SimulatorConfig CardReader() {
    sim::SimulatorConfig config;
    config.inquiryVendor = "Generic";
    return config;
}

class Discovery : public ::testing::Test {
protected:
    void WriteDrives(const std::string& text) {
        std::ofstream(config.path() / "drives.ini") << text;
    }
    std::string Port(RunningSimulator& running, int port) { return running.server.PortPath(port); }

    ScratchDir config{"cfg"};
    RunningSimulator bridge;
    RunningSimulator reader{CardReader()};
    RunningSimulator large{LargeDrive()};
    platform::DriveTable drives{config.path().string(),
                                [] { return std::vector<platform::MountEntry>(); }};
    DriveTableBridgeAccess access{drives, BridgeAccess::Transport::PassThrough};
    Trace trace;
    EngineShared shared;
};

TEST_F(Discovery, FindsTheSimulatorPortAndRejectsCardReaderAndLargeDrive) {
    // E: the bridge's port A (the simulator reports 2 MB); F: a card reader saying
    // "Generic"; G: a bridge whose unit reports 64 MB, so never probed.
    WriteDrives("C = " + config.path().string() + "\n" + "E = sim:" + Port(bridge, 0) +
                ", removable\n" + "F = sim:" + Port(reader, 0) + ", removable\n" +
                "G = sim:" + Port(large, 0) + ", removable\n");
    BridgeDriveList list(trace, drives, access, shared);
    int found = 0, removed = 0;
    EXPECT_EQ(list.ScanDrives(found, removed), 1);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(list.FirstBridgeLetter(), "E");
    ASSERT_EQ(list.LunTable().size(), 1u);
    EXPECT_EQ(list.LunTable()[0].letter, 'E');
    EXPECT_EQ(list.LunTable()[0].diskLunSize, 4096u);

    EXPECT_EQ(large.simulator.Stats(0).identifies, 0u) << "the 64 MB drive was probed";
    EXPECT_GT(reader.simulator.Stats(0).commands, 0u);
    EXPECT_EQ(reader.simulator.Stats(0).identifies, 0u) << "the card reader was asked to identify";

    // Nothing changed: no rescan.
    EXPECT_EQ(list.ScanDrives(found, removed), 0);
}

TEST_F(Discovery, DriveThatDisappearsLeavesTheList) {
    WriteDrives("E = sim:" + Port(bridge, 0) + ", removable\n");
    BridgeDriveList list(trace, drives, access, shared);
    int found = 0, removed = 0;
    list.ScanDrives(found, removed);
    ASSERT_EQ(list.FirstBridgeLetter(), "E");
    bridge.server.Stop(); // the socket goes away like an unplugged drive
    EXPECT_EQ(list.ScanDrives(found, removed), 1);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(list.FirstBridgeLetter(), "");
    EXPECT_TRUE(list.LunTable().empty());
}

TEST_F(Discovery, NoBridgeCountsNone) {
    WriteDrives("C = " + config.path().string() + "\nF = sim:" + Port(reader, 0) + ", removable\n");
    BridgeDriveList list(trace, drives, access, shared);
    int found = 5, removed = 5;
    list.ScanDrives(found, removed);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(list.FirstBridgeLetter(), "");
}

TEST_F(Discovery, CommandLineLetterSkipsTheScan) {
    WriteDrives("E = sim:" + Port(bridge, 0) + ", removable\n");
    BridgeDriveList list(trace, drives, access, shared, 'E');
    int found = 0, removed = 0;
    EXPECT_EQ(list.ScanDrives(found, removed), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(list.FirstBridgeLetter(), "E") << "the named bridge is offered without a scan";
}

TEST_F(Discovery, UserModeEngineReachesTheBridgeThroughTheMailbox) {
    WriteDrives("E = sim:" + Port(bridge, 0) + ", removable\n");
    DriveTableBridgeAccess mailboxAccess(drives, BridgeAccess::Transport::UserMode);
    CZevEng engine(trace, mailboxAccess, shared, UMEngine::Options{0});
    ASSERT_EQ(engine.OpenDevice('E'), 1);
    EXPECT_FALSE(engine.IsPassThrough());
    EXPECT_EQ(engine.zev_Is6511(), 1);
    EXPECT_EQ(engine.zev_SetControl(5, 127), 1);
    EXPECT_TRUE(bridge.simulator.IsPresent(0));
    EXPECT_EQ(engine.sys_TestUnitReady_1(), 0);
}

TEST_F(Discovery, MailboxOpenRefusesADriveOfEightMegabytes) {
    WriteDrives("E = sim:" + Port(bridge, 0) + ", removable, capacity=8M\n");
    DriveTableBridgeAccess mailboxAccess(drives, BridgeAccess::Transport::UserMode);
    CZevEng engine(trace, mailboxAccess, shared, UMEngine::Options{0});
    EXPECT_EQ(engine.OpenDevice('E'), 0);
    EXPECT_EQ(bridge.simulator.Stats(0).commands, 0u);
}

// A fake sysfs tree: the kernel's block devices as the scan reads them.
class FakeSysBlock {
public:
    void Disk(const std::string& name, uint64_t sectors, int removable) {
        std::filesystem::create_directories(m_dir.path() / name / "device");
        std::ofstream(m_dir.path() / name / "size") << sectors << "\n";
        std::ofstream(m_dir.path() / name / "removable") << removable << "\n";
        std::ofstream(m_dir.path() / name / "device" / "vendor") << "Vendor  \n";
    }
    std::string Path() const { return m_dir.path().string(); }

private:
    ScratchDir m_dir{"sys"};
};

TEST_F(Discovery, UnlistedRemovableDiskOfBridgeSizeGetsALetter) {
    FakeSysBlock sys;
    sys.Disk("sdb", 4096, 1);   // 2 MB removable: a bridge candidate
    sys.Disk("sdc", 131072, 1); // 64 MB: too large
    sys.Disk("sdd", 4096, 0);   // fixed
    WriteDrives("C = " + config.path().string() + "\n");
    BridgeDriveList list(trace, drives, access, shared, std::nullopt, sys.Path());
    EXPECT_EQ(list.MapUnlistedBridgeDisks(), 1);
    auto entry = drives.Entry('D');
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->target, "/dev/sdb");
    EXPECT_EQ(entry->kind, platform::DriveTargetKind::DeviceNode);
    EXPECT_EQ(list.MapUnlistedBridgeDisks(), 0) << "mapped once only";
}

TEST_F(Discovery, TheScanAndTheDeviceWatchGiveAnUnmountedBridgeDiskALetter) {
    // The bridge is plugged in but not mounted: only sysfs knows of it. (No such device
    // node exists here, so no bridge answers behind the letter.)
    FakeSysBlock sys;
    sys.Disk("sdzz", 4096, 1);
    WriteDrives("C = " + config.path().string() + "\n");
    {
        BridgeDriveList list(trace, drives, access, shared, std::nullopt, sys.Path());
        int found = 0, removed = 0;
        list.ScanDrives(found, removed);
        auto entry = drives.Entry('D');
        ASSERT_TRUE(entry) << "the scan left the disk without a letter";
        EXPECT_EQ(entry->target, "/dev/sdzz");
    }
    drives.RemoveDrive('D');
    BridgeDriveList watch(trace, drives, access, shared, std::nullopt, sys.Path());
    watch.DriveMask();
    EXPECT_TRUE(drives.Entry('D')) << "the mask the device watch compares must see it too";
}

} // namespace
} // namespace pontix::test
