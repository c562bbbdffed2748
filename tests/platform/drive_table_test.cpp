#include "platform/drive_table.h"
#include "platform/unix_socket.h"
#include "support/scratch_dir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace pontix::platform {
namespace {

using test::ScratchDir;

std::vector<MountEntry> NoMounts() {
    return {};
}

TEST(DrivesIni, ReadsTargetsTypesLabelsAndCapacities) {
    const auto ini = ParseDrivesIni("# drives of the test PC\n"
                                    "[drives]\n"
                                    "C = /srv/data/\n"
                                    "d: = /media/usb, removable, \"My Stick\"\n"
                                    "E = sim:/run/port-a.sock, removable, \"Bridge\", capacity=4M\n"
                                    "F=dev:/dev/sg2,capacity=2048k\n"
                                    "G = \"/srv/with, comma \" , cdrom\n"
                                    "H = ~/share, RAMDISK\n",
                                    "/home/u");
    EXPECT_TRUE(ini.warnings.empty());
    ASSERT_EQ(ini.entries.size(), 6u);
    const auto& c = ini.entries[0];
    EXPECT_EQ(c.letter, 'C');
    EXPECT_EQ(c.target, "/srv/data");
    EXPECT_EQ(c.kind, DriveTargetKind::Folder);
    EXPECT_FALSE(c.type);
    const auto& d = ini.entries[1];
    EXPECT_EQ(d.letter, 'D');
    EXPECT_EQ(d.type, DriveType::Removable);
    EXPECT_EQ(d.label, "My Stick");
    const auto& e = ini.entries[2];
    EXPECT_EQ(e.kind, DriveTargetKind::SimulatorSocket);
    EXPECT_EQ(e.target, "/run/port-a.sock");
    EXPECT_EQ(e.capacity, 4u * 1024 * 1024);
    EXPECT_EQ(e.label, "Bridge");
    const auto& f = ini.entries[3];
    EXPECT_EQ(f.kind, DriveTargetKind::DeviceNode);
    EXPECT_EQ(f.capacity, 2048u * 1024);
    EXPECT_EQ(ini.entries[4].target, "/srv/with, comma ");
    EXPECT_EQ(ini.entries[4].type, DriveType::CdRom);
    EXPECT_EQ(ini.entries[5].target, "/home/u/share");
    EXPECT_EQ(ini.entries[5].type, DriveType::RamDisk);
}

TEST(DrivesIni, BadLinesAreSkippedWithAWarning) {
    const auto ini = ParseDrivesIni("C /srv\n"
                                    "CC = /srv\n"
                                    "1 = /srv\n"
                                    "D = relative/path\n"
                                    "E = /srv, floppy\n"
                                    "F = /srv, capacity=12Q\n"
                                    "G = \"/srv\n"
                                    "H = /ok\n"
                                    "H = /later\n",
                                    "/home/u");
    EXPECT_EQ(ini.warnings.size(), 8u);
    ASSERT_EQ(ini.entries.size(), 1u);
    EXPECT_EQ(ini.entries[0].letter, 'H');
    EXPECT_EQ(ini.entries[0].target, "/later");
}

TEST(MountInfo, ParsesEscapesTypesAndReadOnly) {
    const auto mounts =
        ParseMountInfo("27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
                       "40 27 8:17 / /media/u/My\\040Disk ro,nosuid shared:1 - vfat /dev/sdb1 ro\n"
                       "41 27 0:50 / /mnt/net rw - nfs4 server:/export rw\n"
                       "garbage line\n");
    ASSERT_EQ(mounts.size(), 3u);
    EXPECT_EQ(mounts[1].mountPoint, "/media/u/My Disk");
    EXPECT_EQ(mounts[1].fsType, "vfat");
    EXPECT_EQ(mounts[1].source, "/dev/sdb1");
    EXPECT_TRUE(mounts[1].readOnly);
    EXPECT_FALSE(mounts[0].readOnly);
    EXPECT_EQ(MountOf(mounts, "/media/u/My Disk/x")->fsType, "vfat");
    EXPECT_EQ(MountOf(mounts, "/media/u/My Diskette")->fsType, "ext4");
    EXPECT_EQ(DriveTypeOfMount(mounts[2]), DriveType::Remote);
}

TEST(MountInfo, TypesFollowTheFileSystem) {
    const struct {
        const char* fs;
        DriveType type;
    } cases[] = {{"cifs", DriveType::Remote},   {"fuse.sshfs", DriveType::Remote},
                 {"iso9660", DriveType::CdRom}, {"udf", DriveType::CdRom},
                 {"tmpfs", DriveType::RamDisk}, {"ramfs", DriveType::RamDisk},
                 {"ext4", DriveType::Fixed}};
    for (const auto& c : cases)
        EXPECT_EQ(DriveTypeOfMount({"/x", c.fs, "none", false}), c.type) << c.fs;
}

TEST(DriveTable, WithoutTheFileRootIsCAndMediaMountsFollow) {
    ScratchDir config("cfg");
    std::vector<MountEntry> mounts = {
        {"/", "ext4", "/dev/vda", false},
        {"/run/media/u/CDROM", "iso9660", "/dev/sr0", true},
        {"/media/u/STICK", "vfat", "/dev/sdb1", false},
        {"/mnt", "ext4", "/dev/vdb", false}, // the folder itself is not below /mnt
        {"/srv/other", "ext4", "/dev/vdc", false},
    };
    DriveTable table(config.path().string(), [&] { return mounts; });
    const auto entries = table.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].letter, 'C');
    EXPECT_EQ(entries[0].target, "/");
    EXPECT_EQ(entries[1].letter, 'D');
    EXPECT_EQ(entries[1].target, "/media/u/STICK");
    EXPECT_EQ(entries[1].label, "STICK");
    EXPECT_EQ(entries[2].letter, 'E');
    EXPECT_EQ(entries[2].target, "/run/media/u/CDROM");

    // The mount points do not exist here: only C: is present.
    EXPECT_EQ(table.LogicalDrives(), 1u << 2);
    EXPECT_EQ(table.TypeOf('C'), DriveType::Fixed);
    EXPECT_EQ(table.TypeOf('D'), DriveType::NoRootDir);
    EXPECT_EQ(table.TypeOf('Q'), DriveType::NoRootDir);

    // The mask is recomputed on every call: an unmount shows at once.
    mounts.erase(mounts.begin() + 2);
    EXPECT_EQ(table.Entries().size(), 2u);
    EXPECT_EQ(table.Entry('D')->target, "/run/media/u/CDROM");
}

TEST(DriveTable, TheFileReplacesTheAutomaticMapping) {
    ScratchDir config("cfg");
    ScratchDir data("data");
    std::filesystem::create_directories(data / "c");
    {
        std::ofstream ini(config / "drives.ini");
        ini << "C = " << (data / "c").string() << "\n"
            << "M = " << (data / "missing").string() << ", removable\n"
            << "R = " << (data / "c").string() << ", cdrom, \"Disc\"\n";
    }
    DriveTable table(config.path().string(), [] {
        return std::vector<MountEntry>{{"/", "ext4", "/dev/vda", false},
                                       {"/media/u/STICK", "vfat", "/dev/sdb1", false}};
    });
    EXPECT_EQ(table.LogicalDrives(), (1u << 2) | (1u << 17));
    EXPECT_EQ(table.TypeOf('C'), DriveType::Fixed);
    EXPECT_EQ(table.TypeOf('M'), DriveType::NoRootDir);
    EXPECT_EQ(table.TypeOf('R'), DriveType::CdRom);
    EXPECT_EQ(table.Find('r')->entry.label, "Disc");
    EXPECT_FALSE(table.Entry('D'));

    // A change of the file is seen by the next call; the folder appearing as well.
    std::filesystem::create_directories(data / "missing");
    {
        std::ofstream ini(config / "drives.ini");
        ini << "M = " << (data / "missing").string() << ", removable\nbad line\n";
    }
    EXPECT_EQ(table.LogicalDrives(), 1u << 12);
    EXPECT_EQ(table.TypeOf('M'), DriveType::Removable);
    EXPECT_EQ(table.Warnings().size(), 1u);
}

TEST(DriveTable, DeviceTargetIsPresentWhileItsSocketExists) {
    ScratchDir config("cfg");
    ScratchDir run("run");
    const std::string socketPath = (run / "port-a.sock").string();
    DriveTable table(config.path().string(), NoMounts);
    table.AddDrive(
        {'e', DriveTargetKind::SimulatorSocket, socketPath, std::nullopt, "Bridge", 4u << 20});
    EXPECT_EQ(table.TypeOf('E'), DriveType::NoRootDir);
    EXPECT_EQ(table.LogicalDrives() & (1u << 4), 0u);

    uint32_t error = 0;
    UnixSocket listener = UnixSocket::Listen(socketPath, error);
    ASSERT_TRUE(listener.Valid()) << error;
    EXPECT_EQ(table.TypeOf('E'), DriveType::Removable);
    EXPECT_NE(table.LogicalDrives() & (1u << 4), 0u);
    EXPECT_EQ(table.Find('E')->entry.capacity, 4u << 20);
    listener.Close();
    std::filesystem::remove(socketPath);
    EXPECT_EQ(table.LogicalDrives() & (1u << 4), 0u);

    table.RemoveDrive('E');
    EXPECT_FALSE(table.Entry('E'));
}

TEST(DriveTable, AddedDrivesTakePrecedence) {
    ScratchDir config("cfg");
    ScratchDir data("data");
    std::ofstream(config / "drives.ini") << "C = /\n";
    DriveTable table(config.path().string(), NoMounts);
    table.AddDrive({'C', DriveTargetKind::Folder, data.path().string(), DriveType::Fixed, "", 0});
    EXPECT_EQ(table.Entry('C')->target, data.path().string());
    EXPECT_EQ(DriveRoot('C'), "C:\\");
}

TEST(DriveTable, LaterCallsSeeChangesOfTheFileAndTheMounts) {
    ScratchDir config("cfg");
    ScratchDir data("data");
    std::filesystem::create_directories(data / "d");
    std::vector<MountEntry> mounts = {{"/", "ext4", "/dev/vda", false}};
    DriveTable table(config.path().string(), [&] { return mounts; });
    {
        std::ofstream ini(config / "drives.ini");
        ini << "D = " << (data / "d").string() << "\n";
    }
    EXPECT_EQ(table.TypeOf('D'), DriveType::Fixed);
    EXPECT_FALSE(table.Entry('K'));

    // A letter added to the file and a mount that changes the type of D: are both seen by
    // the next calls.
    {
        std::ofstream ini(config / "drives.ini");
        ini << "D = " << (data / "d").string() << "\nK = " << (data / "d").string() << ", remote\n";
    }
    mounts.push_back({(data / "d").string(), "iso9660", "/dev/sr0", true});
    const struct {
        char letter;
        DriveType type;
    } cases[] = {{'D', DriveType::CdRom}, {'K', DriveType::Remote}, {'Q', DriveType::NoRootDir}};
    for (const auto& c : cases) {
        EXPECT_EQ(table.TypeOf(c.letter), c.type) << c.letter;
        const auto drive = table.Find(c.letter);
        EXPECT_EQ(drive ? drive->type : DriveType::NoRootDir, c.type) << c.letter;
    }
    EXPECT_EQ(table.Entry('k')->type, DriveType::Remote);
    EXPECT_EQ(table.Find('D')->mount.fsType, "iso9660");
}

// The file is not looked at by name while nothing happens in its folder; every way of
// changing it must still show at the next call.
TEST(DriveTable, EveryKindOfChangeToTheFileShowsAtTheNextCall) {
    namespace fs = std::filesystem;
    ScratchDir root("cfg-changes");
    const fs::path config = root / "config";
    fs::create_directories(config);
    DriveTable table(config.string(), [] { return std::vector<MountEntry>{}; });
    const auto write = [](const fs::path& file, const std::string& target) {
        std::ofstream(file) << "K = " << target << "\n";
    };
    const struct {
        const char* what;
        void (*change)(const fs::path& config, decltype(write)& write);
        const char* target; // of K:, or nothing when K: is not mapped
    } steps[] = {
        {"written", [](const fs::path& c, auto& w) { w(c / "drives.ini", "/k1"); }, "/k1"},
        {"written in place", [](const fs::path& c, auto& w) { w(c / "drives.ini", "/k2"); }, "/k2"},
        {"replaced by a rename",
         [](const fs::path& c, auto& w) {
             w(c / "drives.ini.new", "/k3");
             fs::rename(c / "drives.ini.new", c / "drives.ini");
         },
         "/k3"},
        {"deleted", [](const fs::path& c, auto&) { fs::remove(c / "drives.ini"); }, nullptr},
        {"made again", [](const fs::path& c, auto& w) { w(c / "drives.ini", "/k4"); }, "/k4"},
        {"its folder moved away",
         [](const fs::path& c, auto&) { fs::rename(c, c.string() + ".old"); }, nullptr},
        {"its folder made again",
         [](const fs::path& c, auto& w) {
             fs::create_directories(c);
             w(c / "drives.ini", "/k5");
         },
         "/k5"},
        {"written again", [](const fs::path& c, auto& w) { w(c / "drives.ini", "/k6"); }, "/k6"},
    };
    for (const auto& step : steps) {
        step.change(config, write);
        // Asked several times, so that the later calls take the watched path.
        for (int call = 0; call < 3; ++call) {
            const auto entry = table.Entry('K');
            EXPECT_EQ(entry.has_value(), step.target != nullptr) << step.what << ", call " << call;
            if (entry && step.target) {
                EXPECT_EQ(entry->target, step.target) << step.what << ", call " << call;
            }
            // Without the file, C: is the root folder again; the file never maps it.
            EXPECT_EQ(table.Entry('C').has_value(), step.target == nullptr) << step.what;
        }
    }
}

} // namespace
} // namespace pontix::platform
