#include "hosts/file_functions.h"
#include "hosts/host_texts.h"
#include "hosts/this_pc_files.h"
#include "local_host_fixture.h"
#include "platform/file_times.h"
#include "platform/win32_error.h"
#include "protocol/transfer_file_store.h"

#include <gmock/gmock.h>

namespace pontix::test {
namespace {

using FileFunctions = LocalHostFixture;

TEST_F(FileFunctions, DeleteClearsReadOnlyAndReportsFailures) {
    HostTexts texts(*m_texts, m_shared, m_trace);
    PlatformTransferFileStore store(*m_files);
    const ThisPcFiles files(*m_files, store);
    MakeFile('C', "ro", 1);
    MakeReadOnly('C', "ro");
    EXPECT_EQ(DeleteFileClearingReadOnly(files, texts, u"C:\\ro"), "");
    EXPECT_FALSE(Exists('C', "ro"));
    EXPECT_EQ(DeleteFileClearingReadOnly(files, texts, u"C:\\ro"),
              "Delete \"C:\\ro\" fail, reason: " + platform::SystemErrorText(2));
}

TEST_F(FileFunctions, TargetVolumeSpaceAndFlags) {
    const TargetVolumeCheck small = CheckTargetVolume(*m_files, m_trace, "C:\\x", 1, true);
    EXPECT_TRUE(small.m_hasSpace);
    EXPECT_FALSE(small.m_readOnly);
    const TargetVolumeCheck huge =
        CheckTargetVolume(*m_files, m_trace, "C:\\x", uint64_t{1} << 62, false);
    EXPECT_FALSE(huge.m_hasSpace);
    EXPECT_TRUE(huge.m_fileSystemOk);
    // A drive that does not exist has no space.
    EXPECT_FALSE(CheckTargetVolume(*m_files, m_trace, "Q:\\x", 1, true).m_hasSpace);
}

TEST_F(FileFunctions, LocalTimeText) {
    const platform::FileTime utc = platform::FileTimeFromUnix(1'600'000'000);
    const auto t = platform::CalendarFromFileTime(platform::LocalFileTimeFromFileTime(utc));
    char expected[64];
    std::snprintf(expected, sizeof expected, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month,
                  t.day, t.hour, t.minute, t.second);
    EXPECT_EQ(LocalTimeText(utc), expected);
}

TEST_F(FileFunctions, ProgressShowsEachItemOfACopyAndADelete) {
    m_host->Context().Set("C:\\src", "D:\\");
    MakeFile('C', "src/one.bin", CLocalHost::kCopyBlockBytes + 1);
    m_ui->ProgressBegin("");
    EXPECT_EQ(m_host->CopyOneFile("C:\\src\\one.bin", u"C:\\src\\one.bin", false), "");
    bool folderMayGo = true;
    EXPECT_EQ(m_host->DeleteChildTree("C:\\src", u"C:\\src", folderMayGo), "");
    EXPECT_THAT(m_ui->ProgressItems(),
                ::testing::ElementsAre("Copy \"one.bin\" in progress...",
                                       "Delete directory \"one.bin\" in progress...",
                                       "Delete directory \"src\" in progress..."));
}

} // namespace
} // namespace pontix::test
