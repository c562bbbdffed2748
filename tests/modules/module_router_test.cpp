// The module message router and the module downloads, on echoing test modules and a
// recording link.

#include "module_fixture.h"
#include "modules/module_downloads.h"
#include "modules/module_router.h"
#include "modules/module_text.h"
#include "platform/drive_table.h"
#include "platform/file_system.h"
#include "platform/text_encoding.h"
#include "protocol/remote_command_set.h"
#include "recording_link.h"

#include <fstream>
#include <gtest/gtest.h>

namespace pontix::test {
namespace {

class RouterTest : public ::testing::Test, public HostFixture {
protected:
    RouterTest()
        : drives(WriteDrives()), files(drives), downloads(trace, agent, link, files, groups),
          router(trace, agent, menu, link, downloads, groups) {}

    void SetUp() override {
        std::string menuText;
        ASSERT_TRUE(agent.LoadLib(InstallTestModule(dir.path() / "m", "accepting", "QRN010.DLL"),
                                  10, menuText));
        menu.AddModuleMenus(menuText, "QRN010.DLL");
        ASSERT_TRUE(agent.LoadLib(InstallTestModule(dir.path() / "m", "accepting", "QRN011.DLL"),
                                  11, menuText));
        menu.AddModuleMenus(menuText, "QRN011.DLL");
    }

    std::string WriteDrives() {
        std::filesystem::create_directories(dir.path() / "c");
        std::filesystem::create_directories(dir.path() / "cfg");
        std::ofstream(dir.path() / "cfg" / "drives.ini")
            << "C = " << (dir.path() / "c").string() << "\n";
        return (dir.path() / "cfg").string();
    }
    // What the module got from the program, echoed back by it.
    bool ModuleGot(const std::string& module, const std::string& text) {
        return WaitUntil([&] { return events.Saw(module, text); });
    }
    std::filesystem::path C(const std::string& relative) { return dir.path() / "c" / relative; }

    platform::DriveTable drives;
    platform::FileSystem files;
    RecordingLink link;
    GroupIdMap groups;
    ModuleDownloads downloads;
    ModuleRouter router;
};

TEST_F(RouterTest, TextsThatAreNoModuleCommandsAreDropped) {
    for (const char* text :
         {"", " <ZEVMSG><DynamicLibCmd>DynamicLibPacket</DynamicLibCmd></ZEVMSG>",
          "<ZEVMSG><Other>x</Other></ZEVMSG>",
          "<ZEVMSG><DynamicLibCmd>NoSuchCommand</DynamicLibCmd></ZEVMSG>"})
        EXPECT_EQ(router.HandleLibData("QRN010.DLL", text), 0);
    EXPECT_TRUE(link.m_moduleData.empty());
    EXPECT_TRUE(link.m_calls.empty());
    EXPECT_EQ(router.RunningModuleId(), 0);
}

TEST_F(RouterTest, PacketsGoToTheTwinAndTheTwinsTextsToTheModule) {
    const std::string packet =
        "<ZEVMSG><DynamicLibCmd>DynamicLibPacket</DynamicLibCmd><A>1</A></ZEVMSG>";
    router.HandleLibData("QRN010.DLL", packet);
    ASSERT_EQ(link.m_moduleData.size(), 1u);
    EXPECT_EQ(link.m_moduleData[0], (std::pair<std::string, std::string>{"QRN010.DLL", packet}));

    EXPECT_TRUE(router.PutLibData("QRN011.DLL", packet));
    EXPECT_FALSE(router.PutLibData("QRN099.DLL", packet));
    EXPECT_TRUE(ModuleGot("QRN011.DLL", packet));
}

TEST_F(RouterTest, CallBackRequestsRunOneModuleCommandAtATime) {
    router.HandleLibData("QRN010.DLL", CommandText("CallBackREQ"));
    EXPECT_EQ(router.RunningModuleId(), 0x100A);
    EXPECT_TRUE(ModuleGot("QRN010.DLL",
                          "<ZEVMSG><DynamicLibCmd>CallBackStart</DynamicLibCmd><CallBackParam></"
                          "CallBackParam></ZEVMSG>"));
    // Refused while one runs; and the pipe's invocation too.
    router.HandleLibData("QRN011.DLL", "<ZEVMSG><DynamicLibCmd>CallBackREQ</DynamicLibCmd>"
                                       "<CallBackParam>p</CallBackParam></ZEVMSG>");
    EXPECT_EQ(router.RunningModuleId(), 0x100A);
    EXPECT_FALSE(router.InvokeDllModule("QRN011.DLL", "RunTest"));
    // Any module's CallBackEnd ends it.
    router.HandleLibData("QRN011.DLL", CommandText("CallBackEnd"));
    EXPECT_EQ(router.RunningModuleId(), 0);

    link.m_progress = true;
    router.HandleLibData("QRN011.DLL", CommandText("CallBackREQ"));
    EXPECT_EQ(router.RunningModuleId(), 0);
    link.m_progress = false;
    router.HandleLibData("QRN011.DLL", "<ZEVMSG><DynamicLibCmd>CallBackREQ</DynamicLibCmd>"
                                       "<CallBackParam>p</CallBackParam></ZEVMSG>");
    EXPECT_EQ(router.RunningModuleId(), 0x100B);
    EXPECT_TRUE(ModuleGot("QRN011.DLL", "<ZEVMSG><DynamicLibCmd>CallBackStart</DynamicLibCmd>"
                                        "<CallBackParam>p</CallBackParam></ZEVMSG>"));
}

TEST_F(RouterTest, CommandEndTextsSetCheckMarksAndEndOnlyTheOwnersCommand) {
    // Both modules have an item ending with "RunTestDone"; the first found is QRN010's.
    EXPECT_TRUE(router.InvokeDllModule("QRN010.DLL", "RunTest"));
    EXPECT_TRUE(ModuleGot("QRN010.DLL", CommandText("RunTest")));
    EXPECT_EQ(router.RunningModuleId(), 0x100A);
    std::int32_t check = 0;

    router.HandleLibData("QRN011.DLL", "<ZEVMSG><DynamicLibCmd>RunTestDone</DynamicLibCmd>"
                                       "<MenuCheckFlag>1</MenuCheckFlag></ZEVMSG>");
    ASSERT_TRUE(menu.CheckState(32810, check));
    EXPECT_EQ(check, 1);
    EXPECT_EQ(router.RunningModuleId(), 0x100A); // another module's item: still running

    router.HandleLibData("QRN010.DLL", CommandText("RunTestDone"));
    menu.CheckState(32810, check);
    EXPECT_EQ(check, 0); // no MenuCheckFlag clears it
    EXPECT_EQ(router.RunningModuleId(), 0);
    EXPECT_EQ(link.m_calls, std::vector<std::string>{"DropWho 4106"});

    // The menu command starts the same way.
    router.ChooseCommand(32811);
    EXPECT_EQ(router.RunningModuleId(), 0x100B);
}

TEST_F(RouterTest, AbortIsForwardedAndAnsweredAlsoWithoutTransfers) {
    const std::string abort = CommandText("DownLoadAbort");
    router.HandleLibData("QRN010.DLL", abort);
    EXPECT_EQ(link.m_moduleData.size(), 1u);
    EXPECT_TRUE(ModuleGot("QRN010.DLL", CommandText("DownLoadAbortFinish")));
    EXPECT_EQ(link.m_calls, std::vector<std::string>{"DropWho 4106"});

    link.m_transfers.push_back(MakeModuleEntry(7, 55, 0x100A, 3, 1, u"C:\\x", u"D:\\x"));
    groups.Add(55, 3);
    link.m_calls.clear();
    router.HandleLibData("QRN010.DLL", abort);
    EXPECT_EQ(link.m_calls, (std::vector<std::string>{"CloseReceiveFiles 55", "DropWho 4106",
                                                      "CancelUploads 55"}));
    EXPECT_FALSE(groups.Contains(55));
}

TEST_F(RouterTest, RemoteDriveListTimeOutAndReload) {
    router.HandleLibData("QRN010.DLL", CommandText("SkarrowRemoteDriveList"));
    EXPECT_TRUE(ModuleGot("QRN010.DLL",
                          "<ZEVMSG><DynamicLibCmd>SkarrowRemoteDriveList</DynamicLibCmd>"
                          "<DriveListData>0000</DriveListData></ZEVMSG>"));
    link.m_drives = {DriveRecord{'C', 2, {}, {}}, DriveRecord{'D', 4, {}, {}}};
    router.HandleLibData("QRN011.DLL", CommandText("SkarrowRemoteDriveList"));
    EXPECT_TRUE(ModuleGot("QRN011.DLL",
                          "<ZEVMSG><DynamicLibCmd>SkarrowRemoteDriveList</DynamicLibCmd>"
                          "<DriveListData>020043024404</DriveListData></ZEVMSG>"));

    for (const char* value : {"0", "400", "-3", "60"})
        router.HandleLibData("QRN010.DLL", std::string("<ZEVMSG><DynamicLibCmd>SkarrowModifyTimeOut"
                                                       "</DynamicLibCmd><TimeOutInSecond>") +
                                               value + "</TimeOutInSecond></ZEVMSG>");
    router.HandleLibData("QRN010.DLL", CommandText("SkarrowModifyTimeOut"));
    EXPECT_EQ(link.m_timeOuts, (std::vector<int>{5, 320, 320, 60}));

    router.HandleLibData("QRN010.DLL", CommandText("ReloadAllLibrary"));
    EXPECT_TRUE(menu.Empty());
    EXPECT_EQ(link.m_posted, std::vector<std::uint32_t>{4037});
}

std::string Hex(const std::u16string& text) {
    return platform::HexFromUtf16(text);
}

TEST_F(RouterTest, FileRequestsSortEmptyLargeAndNormalFiles) {
    const std::string request =
        "<ZEVMSG><DynamicLibCmd>TransferFile</DynamicLibCmd><FGID>77</FGID>"
        "<ExceptionContinue>0</ExceptionContinue><FGrop>"
        "<Line><SrcA>D:\\r\\empty</SrcA><TrgA>C:\\new\\sub\\empty</TrgA><FID>1</FID><Size>0</"
        "Size></Line>"
        "<Line><SrcA>D:\\r\\big</SrcA><TrgA>C:\\big</TrgA><FID>2</FID><Size>5000000000</Size></"
        "Line>"
        "<Line><SrcW>" +
        Hex(u"D:\\r\\wide") + "</SrcW><TrgW>" + Hex(u"C:\\wide") +
        "</TrgW><FID>3</FID><Size>10</Size></Line>"
        "<Line><SrcA>D:\\r\\both</SrcA><TrgA>C:\\both</TrgA><SrcW>" +
        Hex(u"D:\\r\\ignored") + "</SrcW><TrgW>" + Hex(u"C:\\ignored") +
        "</TrgW><FID>4</FID></Line>"
        "<Line><SrcA>D:\\r\\noid</SrcA><TrgA>C:\\noid</TrgA><Size>5</Size></Line>"
        "</FGrop></ZEVMSG>";
    router.HandleLibData("QRN010.DLL", request);

    // The empty file is made here and reported; nothing is asked for it.
    EXPECT_TRUE(std::filesystem::is_regular_file(C("new/sub/empty")));
    EXPECT_TRUE(ModuleGot(
        "QRN010.DLL", "<ZEVMSG><DynamicLibCmd>DownLoadFileZero</DynamicLibCmd><MultiID>77</MultiID>"
                      "<SingleID>1</SingleID><SrcW>" +
                          Hex(u"D:\\r\\empty") + "</SrcW><TrgW>" + Hex(u"C:\\new\\sub\\empty") +
                          "</TrgW></ZEVMSG>"));
    ASSERT_EQ(link.m_downloads.size(), 1u);
    const auto& download = link.m_downloads[0];
    EXPECT_EQ(download.m_whoId, 0x100A);
    EXPECT_FALSE(download.m_continue);
    std::vector<std::u16string> sources;
    for (const auto& entry : download.m_entries)
        sources.push_back(entry.m_path);
    // The scratch volume holds large files, so the big one is asked for too, after the others.
    EXPECT_EQ(sources,
              (std::vector<std::u16string>{u"D:\\r\\wide", u"D:\\r\\both", u"D:\\r\\big"}));
    ASSERT_EQ(link.m_transfers.size(), 3u);
    EXPECT_EQ(link.m_transfers[0].m_localPath, u"C:\\wide");
    EXPECT_EQ(link.m_transfers[0].m_moduleMultiId, 77u);
    EXPECT_EQ(link.m_transfers[0].m_moduleSingleId, 3u);
    EXPECT_EQ(link.m_transfers[0].m_multiId, download.m_multiId);
    EXPECT_TRUE(groups.Contains(download.m_multiId));

    // The group's end reaches the module under its own group id.
    router.ModuleNotice(0x100A,
                        "<ZEVMSG><DynamicLibCmd>DownLoadFileComplete</DynamicLibCmd><MultiID>" +
                            std::to_string(download.m_multiId) + "</MultiID></ZEVMSG>");
    EXPECT_TRUE(ModuleGot("QRN010.DLL",
                          "<ZEVMSG><DynamicLibCmd>DownLoadFileComplete</DynamicLibCmd>"
                          "<MultiID>77</MultiID></ZEVMSG>"));
    EXPECT_FALSE(groups.Contains(download.m_multiId));
}

TEST_F(RouterTest, AnEmptyFileThatCannotBeMadeStopsTheRequestUnlessToldToContinue) {
    std::ofstream(C("blocker")) << "a file where a folder should be";
    for (const int continueOnError : {0, 1}) {
        link.m_downloads.clear();
        router.HandleLibData(
            "QRN010.DLL",
            "<ZEVMSG><DynamicLibCmd>TransferFile</DynamicLibCmd><FGID>5</FGID><ExceptionContinue>" +
                std::to_string(continueOnError) +
                "</ExceptionContinue><FGrop>"
                "<Line><SrcA>D:\\z</SrcA><TrgA>C:\\blocker\\z</TrgA><FID>1</FID><Size>0</Size></"
                "Line>"
                "<Line><SrcA>D:\\n</SrcA><TrgA>C:\\n</TrgA><FID>2</FID><Size>3</Size></Line>"
                "</FGrop></ZEVMSG>");
        EXPECT_EQ(link.m_downloads.size(), continueOnError == 1 ? 1u : 0u);
    }
    // Both times the module hears why, with the system's error and where it happened.
    const auto exceptions = [&] {
        const auto texts = events.Texts();
        return std::count_if(texts.begin(), texts.end(), [](const auto& t) {
            return t.second.find("<DynamicLibCmd>DownloadFileException</DynamicLibCmd><MultiID>5"
                                 "</MultiID><SingleID>1</SingleID><ExceptionCode>") !=
                       std::string::npos &&
                   t.second.find("<WhereError>LocalSite</WhereError>") != std::string::npos;
        });
    };
    EXPECT_TRUE(WaitUntil([&] { return exceptions() == 2; }));
}

TEST_F(RouterTest, FolderRequestsJoinFolderAndNameAndSkipBrokenGroups) {
    router.HandleLibData(
        "QRN011.DLL",
        "<ZEVMSG><DynamicLibCmd>TransferFileFolder</DynamicLibCmd><FGID>9</FGID><FGrop>"
        "<Group><SrcPathA>D:\\src\\</SrcPathA><TrgPathA>C:\\dst\\</TrgPathA>"
        "<Line><FileNameA>a.txt</FileNameA><FID>1</FID><Size>4</Size></Line>"
        "<Line><FileNameA>sub\\b.txt</FileNameA><FID>2</FID><Size>4</Size></Line></Group>"
        "<Group><SrcPathW>" +
            Hex(u"D:\\w\\") + "0000</SrcPathW><TrgPathW>" + Hex(u"C:\\w\\") +
            "</TrgPathW><Line><FileNameW>" + Hex(u"c") +
            "</FileNameW><FID>3</FID><Size>1</Size></Line></Group>"
            "<Group><SrcPathW>44003A</SrcPathW><TrgPathW>" +
            Hex(u"C:\\") + "</TrgPathW><Line><FileNameW>" + Hex(u"odd") +
            "</FileNameW><FID>4</FID></Line></Group>"
            "</FGrop></ZEVMSG>");
    ASSERT_EQ(link.m_downloads.size(), 1u);
    std::vector<std::u16string> sources, targets;
    for (const auto& entry : link.m_downloads[0].m_entries)
        sources.push_back(entry.m_path);
    for (const auto& transfer : link.m_transfers)
        targets.push_back(transfer.m_localPath);
    EXPECT_EQ(sources, (std::vector<std::u16string>{u"D:\\src\\a.txt", u"D:\\src\\sub\\b.txt",
                                                    u"D:\\w\\c"}));
    EXPECT_EQ(targets, (std::vector<std::u16string>{u"C:\\dst\\a.txt", u"C:\\dst\\sub\\b.txt",
                                                    u"C:\\w\\c"}));

    // Without folder paths it is a file request; requests without FGID or FGrop do nothing,
    // and so do requests of modules that are not loaded.
    link.m_downloads.clear();
    router.HandleLibData("QRN011.DLL",
                         "<ZEVMSG><DynamicLibCmd>TransferFileFolder</DynamicLibCmd><FGID>1"
                         "</FGID><FGrop><Line><SrcA>D:\\f</SrcA><TrgA>C:\\f</TrgA><FID>1"
                         "</FID></Line></FGrop></ZEVMSG>");
    EXPECT_EQ(link.m_downloads.size(), 1u);
    router.HandleLibData(
        "QRN011.DLL", "<ZEVMSG><DynamicLibCmd>TransferFile</DynamicLibCmd><FGrop><Line>"
                      "<SrcA>D:\\f</SrcA><TrgA>C:\\f</TrgA><FID>1</FID></Line></FGrop></ZEVMSG>");
    router.HandleLibData("QRN099.DLL",
                         "<ZEVMSG><DynamicLibCmd>TransferFile</DynamicLibCmd><FGID>1</FGID>"
                         "<FGrop><Line><SrcA>D:\\f</SrcA><TrgA>C:\\f</TrgA><FID>1</FID>"
                         "</Line></FGrop></ZEVMSG>");
    EXPECT_EQ(link.m_downloads.size(), 1u);
}

TEST_F(RouterTest, TheModuleFetchAsksEveryFileUnderTheHostsOwnWhoId) {
    EXPECT_FALSE(downloads.FetchModules({}));
    EXPECT_TRUE(downloads.FetchModules(
        {{"D:\\m\\QRN040.DLL", "C:\\A\\QRN040.DLL"}, {"D:\\m\\QRN041.DLL", "C:\\A\\QRN041.DLL"}}));
    ASSERT_EQ(link.m_downloads.size(), 1u);
    EXPECT_EQ(link.m_downloads[0].m_whoId, kWhoModuleFetch);
    ASSERT_EQ(link.m_transfers.size(), 2u);
    EXPECT_EQ(link.m_transfers[1].m_moduleSingleId, 2u);
    EXPECT_EQ(link.m_transfers[1].m_localPath, u"C:\\A\\QRN041.DLL");
    EXPECT_EQ(link.m_transfers[1].m_otherPath, u"D:\\m\\QRN041.DLL");
}

} // namespace
} // namespace pontix::test
