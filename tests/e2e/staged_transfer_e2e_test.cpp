// How files are staged and sent between two pontix programs, driven with pontixctl: names
// as long as a file name may be, staging files that ended transfers left behind, and a
// source file that changes while it is being sent.
#include "program_pair.h"

#include <chrono>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace pontix::test {
namespace {

class StagedTransferEndToEnd : public ProgramPairTest {
protected:
    StagedTransferEndToEnd() : ProgramPairTest("staged-e2e") {}
};

// The names in a folder.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Whether grow.bin's staging file in the folder holds data: the file is open for sending and
// its first block arrived.
bool GrowBinArriving(const fs::path& folder) {
    std::error_code failed;
    for (const auto& entry : fs::directory_iterator(folder, failed)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".grow.bin.") && name.ends_with(".pxpart") &&
            entry.file_size(failed) > 0)
            return true;
    }
    return false;
}

std::string Repeat(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// Names of 240 and 255 bytes (80 and 85 characters of three bytes) used to fail in both
// directions with "File name too long": the staging name added 17 bytes to them.
TEST_F(StagedTransferEndToEnd, NamesOfUpTo255BytesGoBothWaysWhole) {
    for (const int characters : {80, 85}) {
        SCOPED_TRACE(characters);
        const std::string name = Repeat("\xE6\x97\xA5", characters); // U+65E5
        ASSERT_EQ(name.size(), 3u * characters);
        const std::string content = Pattern(300000, characters);
        const std::string up = "up" + std::to_string(characters);
        const std::string down = "down" + std::to_string(characters);
        WriteFile(m_pcA.c / up / name, content);
        fs::create_directories(m_pcB.c / up);
        fs::create_directories(m_pcA.c / down);

        std::string said;
        ASSERT_EQ(CtlStatus({"put", "--quiet", (m_pcA.c / up / name).string(), "C:\\" + up}, &said),
                  0)
            << said;
        EXPECT_TRUE(ReadAll(m_pcB.c / up / name) == content);
        EXPECT_EQ(Names(m_pcB.c / up), std::set<std::string>{name});

        ASSERT_EQ(
            CtlStatus({"get", "--quiet", "C:\\" + up + "\\" + name, (m_pcA.c / down).string()},
                      &said),
            0)
            << said;
        EXPECT_TRUE(ReadAll(m_pcA.c / down / name) == content);
        EXPECT_EQ(Names(m_pcA.c / down), std::set<std::string>{name});
    }
}

// Staging files of transfers that were cut off (a kill -9 leaves them) used to stay for
// ever. A transfer into their folder removes those nobody has written to for an hour, and
// nothing else: not a fresh one that a running transfer may still write, not a user's file
// of a similar name.
TEST_F(StagedTransferEndToEnd, StaleStagingFilesGoWhenATransferToTheirFolderBegins) {
    struct Planted {
        const char* name;
        bool old;
        bool removed;
    };
    const Planted planted[] = {
        {".report.pdf.0A1B2C3D.pxpart", true, true},
        {".report.pdf.11223344.pxpart", false, false}, // fresh
        {".report.pdf.0a1b2c3d.pxpart", true, false},  // not the token's upper-case digits
        {".report.pdf.0A1B2C3.pxpart", true, false},   // seven digits
        {".0A1B2C3D.pxpart", true, false},             // no name before the token
        {"report.pdf.0A1B2C3D.pxpart", true, false},   // not hidden
        {".report.pdf.0A1B2C3D.pxpart.bak", true, false},
        {".notes.pxpart", true, false},
    };
    const auto plant = [&](const fs::path& folder) {
        for (const Planted& file : planted) {
            WriteFile(folder / file.name, "data of " + std::string(file.name));
            if (file.old)
                fs::last_write_time(folder / file.name,
                                    fs::file_time_type::clock::now() - std::chrono::hours(2));
        }
        fs::create_directories(folder / ".folder.0A1B2C3D.pxpart");
        fs::last_write_time(folder / ".folder.0A1B2C3D.pxpart",
                            fs::file_time_type::clock::now() - std::chrono::hours(2));
    };
    const auto check = [&](const fs::path& folder) {
        for (const Planted& file : planted)
            EXPECT_EQ(fs::exists(folder / file.name), !file.removed) << folder / file.name;
        EXPECT_TRUE(fs::is_directory(folder / ".folder.0A1B2C3D.pxpart"));
    };
    // An upload (written by the other PC's service) and a download (written here).
    plant(m_pcB.c / "in");
    plant(m_pcA.c / "back");
    WriteFile(m_pcA.c / "new.txt", Pattern(100000, 1));
    std::string said;
    ASSERT_EQ(CtlStatus({"put", "--quiet", (m_pcA.c / "new.txt").string(), "C:\\in"}, &said), 0)
        << said;
    ASSERT_EQ(CtlStatus({"get", "--quiet", "C:\\in\\new.txt", (m_pcA.c / "back").string()}, &said),
              0)
        << said;
    EXPECT_TRUE(ReadAll(m_pcA.c / "back" / "new.txt") == ReadAll(m_pcA.c / "new.txt"));
    check(m_pcB.c / "in");
    check(m_pcA.c / "back");
}

// A source file appended to while it was being sent used to be reported as copied, and the
// target held neither its old content nor its new one. Now that file fails with a text that
// says why, the old target stays and no staging file is left: uploads of one file and of a
// folder, and downloads of one file and of a folder, which the other PC serves.
TEST_F(StagedTransferEndToEnd, ASourceThatChangesWhileItIsSentFailsThatFile) {
    struct Case {
        const char* name;
        bool upload;
        bool folder;
    };
    const Case cases[] = {
        {"put-file", true, false},
        {"put-folder", true, true},
        {"get-file", false, false},
        {"get-folder", false, true},
    };
    // About two seconds at the simulated USB 2.0 rate.
    const std::string content = Pattern(100 * 1024 * 1024, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pc& source = c.upload ? m_pcA : m_pcB;
        const Pc& target = c.upload ? m_pcB : m_pcA;
        const fs::path sourceFolder = source.c / c.name;
        const fs::path sourceFile = sourceFolder / "grow.bin";
        WriteFile(sourceFile, content);
        WriteFile(sourceFolder / "small.txt", "small");
        const fs::path targetFolder = c.folder ? target.c / "to" / c.name : target.c / "to";
        WriteFile(targetFolder / "grow.bin", "the old file");

        std::vector<std::string> words = {c.upload ? "put" : "get", "--yes"};
        const std::string remoteSource = std::string("C:\\") + c.name;
        if (c.upload) {
            words.push_back(c.folder ? sourceFolder.string() : sourceFile.string());
            words.push_back("C:\\to");
        } else {
            words.push_back(c.folder ? remoteSource : remoteSource + "\\grow.bin");
            words.push_back((target.c / "to").string());
        }
        CtlProcess copy = Ctl(words);
        ASSERT_TRUE(WaitUntil([&] { return GrowBinArriving(targetFolder); }))
            << copy.Out() << copy.Err();
        std::ofstream(sourceFile, std::ios::binary | std::ios::app) << "appended";
        EXPECT_EQ(copy.Finish(), 1) << copy.Out() << copy.Err();
        EXPECT_NE(copy.Err().find("changed while it was being sent"), std::string::npos)
            << copy.Out() << copy.Err();
        const std::string kept = ReadAll(targetFolder / "grow.bin");
        EXPECT_TRUE(kept == "the old file") << "the target holds " << kept.size() << " bytes";
        // No staging file is left, once the receiving pontix has cleaned up.
        EXPECT_TRUE(WaitUntil([&] {
            for (const std::string& name : Names(targetFolder))
                if (name.ends_with(".pxpart"))
                    return false;
            return true;
        })) << ::testing::PrintToString(Names(targetFolder));
        fs::remove_all(sourceFolder);
    }
}

} // namespace
} // namespace pontix::test
