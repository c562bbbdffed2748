// The limits of the message forms: sizes at their boundaries, counts that need the wide
// form, path fields above what the server takes, and builders that refuse what a field
// cannot carry.

#include "protocol/data_block.h"
#include "protocol/folder_messages.h"
#include "protocol/group_messages.h"
#include "protocol/listing_messages.h"
#include "protocol/login_messages.h"
#include "protocol/misc_messages.h"
#include "protocol/module_messages.h"
#include "protocol/result_message.h"
#include "protocol/transfer_messages.h"
#include "wire_bytes.h"

#include <functional>
#include <gtest/gtest.h>

namespace pontix {
namespace {

using test::A;
using test::Cat;
using test::H;

std::u16string PathOfBytes(std::size_t bytes) {
    std::u16string path = u"C:\\";
    path.resize(bytes / 2, u'x');
    return path;
}

TEST(ResultMessage, WithoutDataOrTailIsTwentyFourBytes) {
    ResultAnswer answer;
    answer.m_requestCode = kReqMakeFolder;
    const auto bytes = BuildResultAnswer(answer);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), kResultHeadSize);
    EXPECT_EQ(bytes->size(), 24u);
}

TEST(ResultMessage, FileOfExactlyTheInlineLimitTravelsInsideOneFrame) {
    ResultAnswer answer;
    answer.m_requestCode = kReqDownloadFile;
    answer.m_status = kStatusInline;
    answer.m_dataKind = kDataKindFileContent;
    answer.SetFileSize(kInlineFileMax);
    answer.m_data.assign(kInlineFileMax, 0x5A);
    const auto bytes = BuildResultAnswer(answer);
    ASSERT_TRUE(bytes);
    EXPECT_LE(bytes->size(), kOneFrameMessageMax);
    const auto parsed = ParseResultAnswer(*bytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->FileSize(), 0xFC00u);
    EXPECT_EQ(parsed->m_data, answer.m_data);
}

TEST(ResultMessage, BuilderRefusesAnAnswerBeyondOneFrame) {
    ResultAnswer answer;
    answer.m_data.assign(kOneFrameMessageMax - kResultHeadSize, 1);
    EXPECT_TRUE(BuildResultAnswer(answer));
    answer.m_data.push_back(1);
    EXPECT_FALSE(BuildResultAnswer(answer));
}

TEST(ResultMessage, FileSizeUsesBothValueFields) {
    ResultAnswer answer;
    answer.SetFileSize(0x123456789ABull);
    EXPECT_EQ(answer.m_value1, 0x456789ABu);
    EXPECT_EQ(answer.m_value2, 0x123u);
    EXPECT_EQ(answer.FileSize(), 0x123456789ABull);
}

TEST(ResultMessage, PeerModeComesOnlyFromAWellFormedVersionBlock) {
    EXPECT_EQ(OsClassOfLoginResult(MakeLoginResult(0x26)), 0x26);
    ResultAnswer wrongKind = MakeLoginResult(0x16);
    wrongKind.m_dataKind = kDataKindFileContent;
    EXPECT_FALSE(OsClassOfLoginResult(wrongKind));
    ResultAnswer wrongMark = MakeLoginResult(0x16);
    wrongMark.m_data[0] = 'X';
    EXPECT_FALSE(OsClassOfLoginResult(wrongMark));
    ResultAnswer cut = MakeLoginResult(0x16);
    cut.m_data.pop_back();
    EXPECT_FALSE(OsClassOfLoginResult(cut));
}

TEST(DataBlock, BlockCountsAtTheBlockBoundaries) {
    struct Case {
        std::uint64_t m_size;
        std::uint64_t m_blocks;
    };
    const Case cases[] = {{0, 0},
                          {1, 1},
                          {0xFC01, 1},
                          {4'194'303, 1},
                          {kBlockSize, 1},
                          {kBlockSize + 1, 2},
                          {3 * std::uint64_t{kBlockSize}, 3},
                          {std::uint64_t{1} << 40, 131'187}};
    for (const Case& c : cases)
        EXPECT_EQ(BlockCountOf(c.m_size), c.m_blocks) << c.m_size;
    EXPECT_EQ(kMaxDataBlockMessage, 8'381'329u);
}

TEST(DataBlock, HeadWrittenInPlaceMatchesTheWholeMessage) {
    Bytes buffer(kDataBlockHeadSize + 4, 0);
    const Bytes data = A("data");
    std::copy(data.begin(), data.end(), buffer.begin() + kDataBlockHeadSize);
    const DataBlockHead head{kRspFileData, 9, 2, 2, 4};
    WriteDataBlockHead(
        std::span<std::uint8_t, kDataBlockHeadSize>(buffer.data(), kDataBlockHeadSize), head);
    EXPECT_EQ(buffer, BuildDataBlock(head, data));
}

TEST(DataBlock, AFullBlockRoundTrips) {
    const Bytes data(kBlockSize, 0xA5);
    const Bytes message = BuildDataBlock({kReqUploadData, 1, 2, 1, 0}, data);
    EXPECT_EQ(message.size(), kMaxDataBlockMessage);
    const auto block = ParseDataBlock(message);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->m_head.m_length, kBlockSize);
    EXPECT_EQ(block->MessageSize(), message.size());
}

std::vector<FileListEntry> Entries(std::size_t count) {
    std::vector<FileListEntry> entries(count);
    for (std::size_t i = 0; i < count; ++i)
        entries[i].m_singleId = static_cast<std::uint32_t>(i + 1);
    return entries;
}

TEST(ModuleDownload, UsesTheLargeCodeAboveSixtyFiveThousandFiveHundredThirtyFiveEntries) {
    ModuleDownloadRequest request{0x1001, 5, 0, Entries(65'535)};
    auto bytes = BuildModuleDownloadRequest(request);
    ASSERT_TRUE(bytes);
    EXPECT_EQ((*bytes)[0], kReqModuleDownload);
    EXPECT_EQ(Bytes(bytes->begin() + 8, bytes->begin() + 10), H("FFFF"));
    EXPECT_EQ(ParseModuleDownloadRequest(*bytes), request);

    request.m_entries = Entries(65'536);
    bytes = BuildModuleDownloadRequest(request);
    ASSERT_TRUE(bytes);
    EXPECT_EQ((*bytes)[0], kReqModuleDownloadLarge);
    EXPECT_EQ(Bytes(bytes->begin() + 8, bytes->begin() + 12), H("00000100"));
    EXPECT_EQ(bytes->size(), 12u + 65'536u * 6u);
    const auto parsed = ParseModuleDownloadRequest(*bytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->m_entries.size(), 65'536u);
    EXPECT_EQ(parsed->m_entries.back().m_singleId, 65'536u);
}

TEST(Listing, FiveThousandRecordsRoundTrip) {
    ListingAnswer answer;
    for (int i = 0; i < 5000; ++i)
        answer.m_records.push_back({0x20, 1, 2, 3, static_cast<std::uint64_t>(i),
                                    u"file" + std::u16string(1, u'a' + i % 26)});
    answer.m_freeBytes = 12345;
    const auto bytes = BuildListingAnswer(answer);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), kListingHeadSize + 5000 * kDirectoryRecordSize + kListingTailSize);
    EXPECT_EQ(ParseListingAnswer(*bytes), answer);
}

TEST(Listing, NameOfTheFullFieldRoundTripsAndALongerOneIsRefused) {
    ListingAnswer answer;
    answer.m_records.push_back({0x20, 0, 0, 0, 0, std::u16string(256, u'n')});
    const auto bytes = BuildListingAnswer(answer);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(ParseListingAnswer(*bytes), answer);
    answer.m_records[0].m_name.push_back(u'n');
    EXPECT_FALSE(BuildListingAnswer(answer));
}

TEST(Builders, RefuseWhatAFieldCannotCarry) {
    EXPECT_FALSE(BuildLoginRequest({6, kCodePageUtf8, std::string(256, 'i')}));
    EXPECT_TRUE(BuildLoginRequest({6, kCodePageUtf8, std::string(255, 'i')}));
    EXPECT_FALSE(BuildListFolderRequest({std::u16string(0x8000, u'p')}));
    EXPECT_TRUE(BuildListFolderRequest({std::u16string(0x7FFF, u'p')}));
    EXPECT_FALSE(BuildFileListRequest({kReqUploadFiles, 1, Entries(65'536)}));
    EXPECT_FALSE(BuildFileListRequest({kReqLogin, 1, {}}));
    EXPECT_FALSE(BuildModuleDataRequest({std::string(256, 'm'), ""}));
    EXPECT_FALSE(BuildExtraXmlRequest({kReqExtraXml, std::string(kMaxExtraXmlBytes + 1, 'x')}));
    EXPECT_FALSE(BuildUploadCheckAnswer({kRspUploadCheck, 0, 0, 0, 0, 1, {}, {{5, 1}}}));
    ListingAnswer tooMany;
    tooMany.m_records.resize(kMaxListingRecords + 1);
    EXPECT_FALSE(BuildListingAnswer(tooMany));
}

TEST(ExtraXml, TextOfExactlyTheLimitIsTakenAndOneByteMoreIgnored) {
    ExtraXmlRequest request{kReqExtraXml, std::string(kMaxExtraXmlBytes, 'x')};
    const auto bytes = BuildExtraXmlRequest(request);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(ParseExtraXmlRequest(*bytes), request);

    Bytes tooLong = Cat({H("39 0100A000"), Bytes(kMaxExtraXmlBytes + 1, 'x')});
    EXPECT_FALSE(ParseExtraXmlRequest(tooLong));
}

// Each request whose server takes paths up to a limit: a path of exactly the limit is
// taken, one code unit more is flagged (the server answers status 1, error 206) while the
// rest of the request is still read.
struct PathLimitCase {
    const char* m_name;
    std::size_t m_limit;
    std::function<Bytes(const std::u16string&)> m_build;
    // The parsed path (empty when refused), its too-long flag and the single id.
    std::function<std::optional<std::tuple<std::u16string, bool, std::uint32_t>>(ByteView)> m_parse;
};

std::vector<PathLimitCase> PathLimitCases() {
    return {
        {"ListFolder", kMaxListPathBytes,
         [](const std::u16string& p) { return *BuildListFolderRequest({p}); },
         [](ByteView b) -> std::optional<std::tuple<std::u16string, bool, std::uint32_t>> {
             auto r = ParseListFolderRequest(b);
             if (!r)
                 return std::nullopt;
             return std::tuple{r->m_path, r->m_pathTooLong, 0u};
         }},
        {"DeleteFile", kMaxFilePathBytes,
         [](const std::u16string& p) {
             return *BuildDeleteRequest({kReqDeleteFile, 7, p});
         },
         [](ByteView b) -> std::optional<std::tuple<std::u16string, bool, std::uint32_t>> {
             auto r = ParseDeleteRequest(b);
             if (!r)
                 return std::nullopt;
             return std::tuple{r->m_path, r->m_pathTooLong, r->m_singleId};
         }},
        {"DeleteFolder", kMaxFolderPathBytes,
         [](const std::u16string& p) {
             return *BuildDeleteRequest({kReqDeleteFolder, 7, p});
         },
         [](ByteView b) -> std::optional<std::tuple<std::u16string, bool, std::uint32_t>> {
             auto r = ParseDeleteRequest(b);
             if (!r)
                 return std::nullopt;
             return std::tuple{r->m_path, r->m_pathTooLong, r->m_singleId};
         }},
        {"RenameOld", kMaxFolderPathBytes,
         [](const std::u16string& p) {
             return *BuildRenameRequest({7, p, u"C:\\n"});
         },
         [](ByteView b) -> std::optional<std::tuple<std::u16string, bool, std::uint32_t>> {
             auto r = ParseRenameRequest(b);
             if (!r)
                 return std::nullopt;
             return std::tuple{r->m_oldPath, r->m_pathTooLong, r->m_singleId};
         }},
        {"RenameNew", kMaxFolderPathBytes,
         [](const std::u16string& p) {
             return *BuildRenameRequest({7, u"C:\\o", p});
         },
         [](ByteView b) -> std::optional<std::tuple<std::u16string, bool, std::uint32_t>> {
             auto r = ParseRenameRequest(b);
             if (!r)
                 return std::nullopt;
             return std::tuple{r->m_newPath, r->m_pathTooLong, r->m_singleId};
         }},
        {"UploadBegin", kMaxFilePathBytes,
         [](const std::u16string& p) {
             return *BuildUploadBeginRequest({0, 7, 10, p});
         },
         [](ByteView b) -> std::optional<std::tuple<std::u16string, bool, std::uint32_t>> {
             auto r = ParseUploadBeginRequest(b);
             if (!r)
                 return std::nullopt;
             return std::tuple{r->m_targetPath, r->m_pathTooLong, r->m_singleId};
         }},
        {"DownloadFileSource", kMaxFilePathBytes,
         [](const std::u16string& p) {
             return *BuildDownloadFileRequest({7, p, u"D:\\t"});
         },
         [](ByteView b) -> std::optional<std::tuple<std::u16string, bool, std::uint32_t>> {
             auto r = ParseDownloadFileRequest(b);
             if (!r)
                 return std::nullopt;
             return std::tuple{r->m_sourcePath, r->m_pathTooLong, r->m_singleId};
         }},
        {"DownloadFileTarget", kMaxFilePathBytes,
         [](const std::u16string& p) {
             return *BuildDownloadFileRequest({7, u"C:\\s", p});
         },
         [](ByteView b) -> std::optional<std::tuple<std::u16string, bool, std::uint32_t>> {
             auto r = ParseDownloadFileRequest(b);
             if (!r)
                 return std::nullopt;
             return std::tuple{r->m_targetPath, r->m_pathTooLong, r->m_singleId};
         }},
        {"UploadFilesEntry", kMaxFolderPathBytes,
         [](const std::u16string& p) {
             FileListEntry entry;
             entry.m_singleId = 7;
             entry.m_path = p;
             return *BuildFileListRequest({kReqUploadFiles, 1, {entry}});
         },
         [](ByteView b) -> std::optional<std::tuple<std::u16string, bool, std::uint32_t>> {
             auto r = ParseFileListRequest(b);
             if (!r || r->m_entries.size() != 1)
                 return std::nullopt;
             const auto& e = r->m_entries[0];
             return std::tuple{e.m_path, e.m_pathTooLong, e.m_singleId};
         }},
        {"MakeFoldersEntry", kMaxFolderPathBytes,
         [](const std::u16string& p) {
             FileListEntry entry;
             entry.m_singleId = 7;
             entry.m_path = p;
             return *BuildFileListRequest({kReqMakeFolders, 1, {entry}});
         },
         [](ByteView b) -> std::optional<std::tuple<std::u16string, bool, std::uint32_t>> {
             auto r = ParseFileListRequest(b);
             if (!r || r->m_entries.size() != 1)
                 return std::nullopt;
             const auto& e = r->m_entries[0];
             return std::tuple{e.m_path, e.m_pathTooLong, e.m_singleId};
         }},
    };
}

TEST(PathLimits, PathOfTheLimitIsTakenAndALongerOneFlagged) {
    for (const PathLimitCase& c : PathLimitCases()) {
        SCOPED_TRACE(c.m_name);
        const std::u16string atLimit = PathOfBytes(c.m_limit);
        auto parsed = c.m_parse(c.m_build(atLimit));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(std::get<0>(*parsed), atLimit);
        EXPECT_FALSE(std::get<1>(*parsed));

        parsed = c.m_parse(c.m_build(PathOfBytes(c.m_limit + 2)));
        ASSERT_TRUE(parsed);
        EXPECT_TRUE(std::get<0>(*parsed).empty());
        EXPECT_TRUE(std::get<1>(*parsed));
        if (std::string_view(c.m_name) != "ListFolder") {
            EXPECT_EQ(std::get<2>(*parsed), 7u);
        }
    }
}

TEST(PathLimits, ATooLongPathMustStillHaveArrived) {
    // The count says 1,026 bytes but only two follow: malformed, not merely too long.
    EXPECT_FALSE(ParseDeleteRequest(H("08 07000000 0204 4100")));
}

TEST(PathLimits, AnEntryAboveTheLimitLeavesTheOtherEntriesIntact) {
    FileListEntry longEntry;
    longEntry.m_singleId = 1;
    longEntry.m_path = PathOfBytes(kMaxFolderPathBytes + 2);
    FileListEntry shortEntry;
    shortEntry.m_singleId = 2;
    shortEntry.m_path = u"E:\\ok";
    const auto parsed =
        ParseFileListRequest(*BuildFileListRequest({kReqUploadFiles, 9, {longEntry, shortEntry}}));
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->m_entries.size(), 2u);
    EXPECT_TRUE(parsed->m_entries[0].m_pathTooLong);
    EXPECT_FALSE(parsed->m_entries[1].m_pathTooLong);
    EXPECT_EQ(parsed->m_entries[1].m_path, u"E:\\ok");
}

} // namespace
} // namespace pontix
