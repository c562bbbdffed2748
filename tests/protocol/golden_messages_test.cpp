// Every message of the remote command set against its exact bytes: the builder must give
// them, the parser must read them back to the same value, and every shorter prefix that
// cuts a required field must be refused.

#include "protocol/data_block.h"
#include "protocol/drive_messages.h"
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
#include <ostream>
#include <utility>

namespace pontix {
namespace {

using test::A;
using test::Cat;
using test::H;
using test::W;
using test::WBig;
using test::Zeros;

struct GoldenCase {
    std::string m_name;
    Bytes m_golden;
    std::function<std::optional<Bytes>()> m_build; // empty for forms only a peer sends
    std::function<bool(ByteView)> m_parsesToValue;
    std::size_t m_requiredSize = 0; // bytes without the optional tail
};

void PrintTo(const GoldenCase& c, std::ostream* os) {
    *os << c.m_name;
}

// A message that this program builds and parses.
template <class T, class Build, class Parse>
GoldenCase Both(std::string name, T value, Bytes golden, Build build, Parse parse,
                std::size_t optionalTail = 0) {
    GoldenCase c;
    c.m_name = std::move(name);
    c.m_requiredSize = golden.size() - optionalTail;
    c.m_golden = std::move(golden);
    c.m_build = [value, build]() -> std::optional<Bytes> { return build(value); };
    c.m_parsesToValue = [value, parse](ByteView bytes) {
        const auto parsed = parse(bytes);
        return parsed.has_value() && *parsed == value;
    };
    return c;
}

// A form that only a peer sends (big-endian, peer texts, shortened answers).
template <class T, class Parse>
GoldenCase PeerForm(std::string name, T value, Bytes golden, Parse parse,
                    std::size_t optionalTail = 0) {
    GoldenCase c;
    c.m_name = std::move(name);
    c.m_requiredSize = golden.size() - optionalTail;
    c.m_golden = std::move(golden);
    c.m_parsesToValue = [value, parse](ByteView bytes) {
        const auto parsed = parse(bytes);
        return parsed.has_value() && *parsed == value;
    };
    return c;
}

constexpr auto kBig = PeerMode::BigEndianPosix;
constexpr auto kSlash = PeerMode::LittleEndianPosix;

std::vector<GoldenCase> RequestCases() {
    std::vector<GoldenCase> cases;
    cases.push_back(Both("Login", LoginRequest{6, 65001, "PC-A"},
                         Cat({H("01 06 E9FD 04"), A("PC-A")}), BuildLoginRequest,
                         ParseLoginRequest));
    cases.push_back(PeerForm("LoginBigEndianPeer", LoginRequest{0x16, 65001, "ab"},
                             Cat({H("01 16 FDE9 02"), A("ab")}), ParseLoginRequest));
    cases.push_back(Both("Logout", LogoutRequest{"PC-A"}, Cat({H("02 04"), A("PC-A")}),
                         BuildLogoutRequest, ParseLogoutRequest));
    cases.push_back(Both(
        "ListCurrent", true, H("03"), [](bool) { return BuildListCurrentRequest(); },
        [](ByteView b) {
            return ParseListCurrentRequest(b) ? std::optional(true) : std::nullopt;
        }));
    cases.push_back(Both("ListFolder", ListFolderRequest{u"C:\\a"},
                         Cat({H("04 0800"), W(u"C:\\a")}), BuildListFolderRequest,
                         [](ByteView b) { return ParseListFolderRequest(b); }));
    cases.push_back(PeerForm("ListFolderBigEndianPeer", ListFolderRequest{u"C:/a"},
                             Cat({H("04 0008"), WBig(u"C:/a")}),
                             [](ByteView b) { return ParseListFolderRequest(b, kBig); }));
    cases.push_back(Both("DeleteFolder", DeleteRequest{kReqDeleteFolder, 0x01020304, u"C:\\d"},
                         Cat({H("06 04030201 0800"), W(u"C:\\d")}), BuildDeleteRequest,
                         [](ByteView b) { return ParseDeleteRequest(b); }));
    cases.push_back(Both(
        "MakeFolder", MakeFolderRequest{0x11, u"C:\\n"},
        Cat({H("07 11000000 0800"), W(u"C:\\n"), H("00")}), BuildMakeFolderRequest,
        [](ByteView b) { return ParseMakeFolderRequest(b); }, 1));
    cases.push_back(Both("DeleteFile", DeleteRequest{kReqDeleteFile, 0xA0B0C0D0, u"C:\\f.txt"},
                         Cat({H("08 D0C0B0A0 1000"), W(u"C:\\f.txt")}), BuildDeleteRequest,
                         [](ByteView b) { return ParseDeleteRequest(b); }));
    cases.push_back(Both("Rename", RenameRequest{5, u"C:\\a", u"C:\\bb"},
                         Cat({H("09 05000000 0800 0A00"), W(u"C:\\a"), W(u"C:\\bb")}),
                         BuildRenameRequest, [](ByteView b) { return ParseRenameRequest(b); }));
    cases.push_back(PeerForm("RenameBigEndianPeer", RenameRequest{5, u"C:/a", u"C:/bb"},
                             Cat({H("09 00000005 0008 000A"), WBig(u"C:/a"), WBig(u"C:/bb")}),
                             [](ByteView b) { return ParseRenameRequest(b, kBig); }));
    cases.push_back(Both("UploadBegin", UploadBeginRequest{1, 7, 0x100000002, u"D:\\u"},
                         Cat({H("0A 01 07000000 0200000001000000 0800"), W(u"D:\\u")}),
                         BuildUploadBeginRequest,
                         [](ByteView b) { return ParseUploadBeginRequest(b); }));
    cases.push_back(PeerForm("UploadBeginBigEndianPeer",
                             UploadBeginRequest{1, 7, 0x100000002, u"D:/u"},
                             Cat({H("0A 01 00000007 0000000100000002 0008"), WBig(u"D:/u")}),
                             [](ByteView b) { return ParseUploadBeginRequest(b, kBig); }));
    cases.push_back(Both("DownloadFile", DownloadFileRequest{9, u"C:\\s", u""},
                         Cat({H("0B 09000000 0800"), W(u"C:\\s"), H("0000")}),
                         BuildDownloadFileRequest,
                         [](ByteView b) { return ParseDownloadFileRequest(b); }));
    cases.push_back(Both("UploadAbort", AbortRequest{kReqUploadAbort, 4, 5, std::nullopt},
                         H("0D 04000000 05000000"), BuildAbortRequest,
                         [](ByteView b) { return ParseAbortRequest(b); }));
    cases.push_back(Both(
        "UploadAbortWithErrStr", AbortRequest{kReqUploadAbort, 4, 5, u"No"},
        Cat({H("0D 04000000 05000000"), A("ErrStr"), H("04000000"), W(u"No")}), BuildAbortRequest,
        [](ByteView b) { return ParseAbortRequest(b); }, 14));
    cases.push_back(PeerForm(
        "UploadAbortBigEndianPeer", AbortRequest{kReqUploadAbort, 4, 5, u"No"},
        Cat({H("0D 00000004 00000005"), A("ErrStr"), H("00000004"), WBig(u"No")}),
        [](ByteView b) { return ParseAbortRequest(b, kBig); }, 14));
    cases.push_back(Both("ForgetTransfer", ForgetTransferRequest{0x21, 0},
                         H("0E 21000000 00000000"), BuildForgetTransferRequest,
                         [](ByteView b) { return ParseForgetTransferRequest(b); }));
    cases.push_back(Both("DownloadAbort", AbortRequest{kReqDownloadAbort, 4, 2, std::nullopt},
                         H("0F 04000000 02000000"), BuildAbortRequest,
                         [](ByteView b) { return ParseAbortRequest(b); }));
    cases.push_back(Both(
        "DownloadFiles", FileListRequest{kReqDownloadFiles, 0x77, {{1, u"C:\\a"}, {2, u"C:\\b"}}},
        Cat({H("10 77000000 0200 01000000 0800"), W(u"C:\\a"), H("02000000 0800"), W(u"C:\\b")}),
        BuildFileListRequest, [](ByteView b) { return ParseFileListRequest(b); }));
    cases.push_back(
        PeerForm("DownloadFilesBigEndianPeer",
                 FileListRequest{kReqDownloadFiles, 0x77, {{1, u"C:/a", false, u"xy"}}},
                 Cat({H("10 00000077 0001 00000001 0008"), WBig(u"C:/a"), H("0004"), WBig(u"xy")}),
                 [](ByteView b) { return ParseFileListRequest(b, kBig); }));
    cases.push_back(Both("CancelDownloads", CancelDownloadsRequest{0x77, 995, std::nullopt},
                         H("11 77000000 E3030000"), BuildCancelDownloadsRequest,
                         [](ByteView b) { return ParseCancelDownloadsRequest(b); }));
    cases.push_back(Both("UploadFiles", FileListRequest{kReqUploadFiles, 0x78, {{3, u"E:\\x"}}},
                         Cat({H("12 78000000 0100 03000000 0800"), W(u"E:\\x")}),
                         BuildFileListRequest, [](ByteView b) { return ParseFileListRequest(b); }));
    cases.push_back(
        Both("UploadCheck", UploadCheckRequest{kReqUploadCheck, 0x10, 0x1234, 1, {{3, u"E:\\x"}}},
             Cat({H("13 10000000 3412000000000000 0100 0100 03000000 0800"), W(u"E:\\x")}),
             BuildUploadCheckRequest, [](ByteView b) { return ParseUploadCheckRequest(b); }));
    cases.push_back(Both("CancelUploads", CancelUploadsRequest{0x78}, H("14 78000000"),
                         BuildCancelUploadsRequest,
                         [](ByteView b) { return ParseCancelUploadsRequest(b); }));
    cases.push_back(Both("MakeFolders", FileListRequest{kReqMakeFolders, 0x79, {{4, u"E:\\d"}}},
                         Cat({H("15 79000000 0100 04000000 0800"), W(u"E:\\d")}),
                         BuildFileListRequest, [](ByteView b) { return ParseFileListRequest(b); }));
    cases.push_back(Both("UploadCheckEx", UploadCheckRequest{kReqUploadCheckEx, 0x11, 0, 0, {}},
                         H("16 11000000 0000000000000000 0000 0000"), BuildUploadCheckRequest,
                         [](ByteView b) { return ParseUploadCheckRequest(b); }));
    cases.push_back(
        Both("Signal", SignalRequest{-2}, H("17 FE"), BuildSignalRequest, ParseSignalRequest));
    cases.push_back(Both("ModuleData", ModuleDataRequest{"QRN001.DLL", "<ZEVMSG/>"},
                         Cat({H("34 0A"), A("QRN001.DLL"), H("09000000"), A("<ZEVMSG/>")}),
                         BuildModuleDataRequest,
                         [](ByteView b) { return ParseModuleDataRequest(b); }));
    cases.push_back(Both("ModuleDownload", ModuleDownloadRequest{0x1003, 0x80, 1, {{5, u"C:\\m"}}},
                         Cat({H("35 0310 80000000 01 0100 05000000 0800"), W(u"C:\\m")}),
                         BuildModuleDownloadRequest,
                         [](ByteView b) { return ParseModuleDownloadRequest(b); }));
    cases.push_back(
        Both("FileTimes", FileTimesRequest{0x20, 0x0102030405060708, 0x10, 0x20, u"C:\\t"},
             Cat({H("37 20000000 0807060504030201 1000000000000000 2000000000000000 08000000"),
                  W(u"C:\\t")}),
             BuildFileTimesRequest, [](ByteView b) -> std::optional<FileTimesRequest> {
                 const auto parsed = ParseFileTimesRequest(b);
                 if (!parsed || parsed->m_messageSize != FileTimesMessageSize(parsed->m_request))
                     return std::nullopt;
                 return parsed->m_request;
             }));
    cases.push_back(Both("ErrorTexts", ErrorTextsRequest{{2, 5}},
                         H("38 02000000 02000000 05000000"), BuildErrorTextsRequest,
                         [](ByteView b) { return ParseErrorTextsRequest(b); }));
    cases.push_back(Both("ExtraXml", ExtraXmlRequest{kReqExtraXml, "<ZEVMSG/>"},
                         Cat({H("39 09000000"), A("<ZEVMSG/>")}), BuildExtraXmlRequest,
                         [](ByteView b) { return ParseExtraXmlRequest(b); }));
    cases.push_back(Both("ExtraXmlAlternate", ExtraXmlRequest{kReqExtraXmlAlternate, "<a/>"},
                         Cat({H("40 04000000"), A("<a/>")}), BuildExtraXmlRequest,
                         [](ByteView b) { return ParseExtraXmlRequest(b); }));
    return cases;
}

using BlockValue = std::pair<DataBlockHead, Bytes>;

std::optional<BlockValue> ParseBlockValue(ByteView bytes, PeerMode mode) {
    const auto block = ParseDataBlock(bytes, mode);
    if (!block)
        return std::nullopt;
    return BlockValue{block->m_head, Bytes(block->m_data.begin(), block->m_data.end())};
}

ListingAnswer OneRecordListing() {
    ListingAnswer answer;
    answer.m_records.push_back({0x20, 1, 2, 3, 0x100000005, u"a.txt"});
    answer.m_freeBytes = std::uint64_t{1} << 36;
    return answer;
}

std::vector<GoldenCase> AnswerCases() {
    std::vector<GoldenCase> cases;
    cases.push_back(Both(
        "UploadData", BlockValue{{kReqUploadData, 3, 2, 1, 3}, A("xyz")},
        Cat({H("0C 03000000 02000000 01000000 03000000"), A("xyz")}),
        [](const BlockValue& v) { return BuildDataBlock(v.first, v.second); },
        [](ByteView b) { return ParseBlockValue(b, PeerMode::Windows); }));
    cases.push_back(Both(
        "FileData", BlockValue{{kRspFileData, 3, 1, 1, 1}, A("Z")},
        Cat({H("A3 03000000 01000000 01000000 01000000"), A("Z")}),
        [](const BlockValue& v) { return BuildDataBlock(v.first, v.second); },
        [](ByteView b) { return ParseBlockValue(b, PeerMode::Windows); }));
    cases.push_back(PeerForm("FileDataBigEndianPeer",
                             BlockValue{{kRspFileData, 3, 1, 1, 2}, A("ZZ")},
                             Cat({H("A3 00000003 00000001 00000001 00000002"), A("ZZ")}),
                             [](ByteView b) { return ParseBlockValue(b, kBig); }));

    ResultAnswer plain;
    plain.m_requestCode = kReqUploadBegin;
    plain.m_id = 7;
    cases.push_back(Both("ResultWithoutData", plain,
                         H("A1 0A 00 07000000 00000000 00000000 00000000 00 00000000"),
                         BuildResultAnswer, [](ByteView b) { return ParseResultAnswer(b); }));
    cases.push_back(Both("ResultOfLogin", MakeLoginResult(6),
                         Cat({H("A1 01 00 06060606 00000000 00000000 00000000 03 0A000000"),
                              A("OSVERSION"), H("06")}),
                         BuildResultAnswer, [](ByteView b) { return ParseResultAnswer(b); }));
    ResultAnswer inlined;
    inlined.m_requestCode = kReqDownloadFile;
    inlined.m_status = kStatusInline;
    inlined.m_id = 3;
    inlined.SetFileSize(3);
    inlined.m_dataKind = kDataKindFileContent;
    inlined.m_data = A("abc");
    cases.push_back(
        Both("ResultWithContent", inlined,
             Cat({H("A1 0B 09 03000000 00000000 03000000 00000000 02 03000000"), A("abc")}),
             BuildResultAnswer, [](ByteView b) { return ParseResultAnswer(b); }));
    ResultAnswer failed;
    failed.m_requestCode = kReqDeleteFile;
    failed.m_status = kStatusFailed;
    failed.m_id = 4;
    failed.m_error = 5;
    failed.m_errorText = u"No";
    cases.push_back(Both(
        "ResultWithErrStr", failed,
        Cat({H("A1 08 01 04000000 05000000 00000000 00000000 00 00000000"), A("ErrStr"),
             H("04000000"), W(u"No")}),
        BuildResultAnswer, [](ByteView b) { return ParseResultAnswer(b); }, 14));
    cases.push_back(PeerForm(
        "ResultBigEndianPeer", failed,
        Cat({H("A1 08 01 00000004 00000005 00000000 00000000 00 00000000"), A("ErrStr"),
             H("00000004"), WBig(u"No")}),
        [](ByteView b) { return ParseResultAnswer(b, kBig); }, 14));

    cases.push_back(Both("Listing", OneRecordListing(),
                         Cat({H("A2 0100 20000000 0100000000000000 0200000000000000"),
                              H("0300000000000000 0500000001000000 0A000000"), W(u"a.txt"),
                              Zeros(502), H("0000000010000000")}),
                         BuildListingAnswer, [](ByteView b) { return ParseListingAnswer(b); }));
    cases.push_back(Both("ListingEmpty", ListingAnswer{{}, 0xF000}, H("A2 0000 00F0000000000000"),
                         BuildListingAnswer, [](ByteView b) { return ParseListingAnswer(b); }));
    cases.push_back(PeerForm("ListingBigEndianPeer", ListingAnswer{{{0x10, 1, 2, 3, 4, u"d1"}}, 9},
                             Cat({H("A2 0001 00000010 0000000000000001 0000000000000002"),
                                  H("0000000000000003 0000000000000004 00000004"), WBig(u"d1"),
                                  Zeros(508), H("0000000000000009")}),
                             [](ByteView b) { return ParseListingAnswer(b, kBig); }));

    cases.push_back(Both(
        "Drives", DrivesAnswer{{{'C', kDriveFixed}, {'D', kDriveRemovable}}, PeerMode::Windows},
        H("A4 0200 4302 4401"), BuildDrivesAnswer,
        [](ByteView b) { return ParseDrivesAnswer(b); }));
    cases.push_back(Both("DrivesNone", DrivesAnswer{}, H("A4 0000"), BuildDrivesAnswer,
                         [](ByteView b) { return ParseDrivesAnswer(b); }));
    cases.push_back(PeerForm("DrivesLittleEndianPeer",
                             DrivesAnswer{{{'C', kDriveFixed, u"/h", u""}}, kSlash},
                             Cat({H("A4 0100 43 22 0400"), W(u"/h"), H("0000")}),
                             [](ByteView b) { return ParseDrivesAnswer(b, kSlash); }));
    cases.push_back(PeerForm("DrivesBigEndianPeer",
                             DrivesAnswer{{{'C', kDriveFixed, u"/h", u"x"}}, kBig},
                             Cat({H("A4 0001 43 12 0004"), WBig(u"/h"), H("0002"), WBig(u"x")}),
                             [](ByteView b) { return ParseDrivesAnswer(b, kBig); }));
    cases.push_back(Both("FileError", FileErrorAnswer{6, 32, std::nullopt},
                         H("A5 06000000 20000000"), BuildFileErrorAnswer,
                         [](ByteView b) { return ParseFileErrorAnswer(b); }));
    cases.push_back(Both("ZeroFiles", IdListAnswer{kRspZeroFiles, 0x77, {1, 2}},
                         H("A6 77000000 0200 01000000 02000000"), BuildIdListAnswer,
                         [](ByteView b) { return ParseIdListAnswer(b); }));
    cases.push_back(Both("GroupDone", GroupDoneAnswer{0x77, 0x1003}, H("A7 77000000 0310"),
                         BuildGroupDoneAnswer, [](ByteView b) { return ParseGroupDoneAnswer(b); }));
    cases.push_back(PeerForm("GroupDoneWithoutWhoId", GroupDoneAnswer{0x77, 0}, H("A7 77000000"),
                             [](ByteView b) { return ParseGroupDoneAnswer(b); }));
    cases.push_back(Both("UploadCheckAnswer",
                         UploadCheckAnswer{kRspUploadCheck, 0, 1, 1, 0, 0x10, {3}, {}},
                         H("A8 00 01 01 00 10000000 01000000 03000000"), BuildUploadCheckAnswer,
                         [](ByteView b) { return ParseUploadCheckAnswer(b); }));
    cases.push_back(Both("GroupError", GroupErrorAnswer{0x77, 5, 2, std::nullopt},
                         H("A9 77000000 05000000 02000000"), BuildGroupErrorAnswer,
                         [](ByteView b) { return ParseGroupErrorAnswer(b); }));
    cases.push_back(Both("UploadCheckExAnswer",
                         UploadCheckAnswer{kRspUploadCheckEx, 0, 1, 1, 0, 0x11, {3}, {{5, 4}}},
                         H("AA 00 01 01 00 11000000 01000000 01000000 03000000 05000000 04000000"),
                         BuildUploadCheckAnswer,
                         [](ByteView b) { return ParseUploadCheckAnswer(b); }));
    cases.push_back(Both("MissingFiles", IdListAnswer{kRspMissingFiles, 0x80, {9}},
                         H("AB 80000000 0100 09000000"), BuildIdListAnswer,
                         [](ByteView b) { return ParseIdListAnswer(b); }));
    cases.push_back(Both("ErrorTextsAnswer", ErrorTextsAnswer{{{5, u"Denied"}}},
                         Cat({H("AC 01000000 05000000 0C000000"), W(u"Denied")}),
                         BuildErrorTextsAnswer,
                         [](ByteView b) { return ParseErrorTextsAnswer(b); }));
    cases.push_back(
        Both("SpecialFolders",
             SpecialFoldersAnswer{{{kFolderDesktop, u"C:\\D"}, {kFolderDocuments, u"C:\\M"}}},
             Cat({H("AD 21000000 02 0000F00F 08000000"), W(u"C:\\D"), H("0100F00F 08000000"),
                  W(u"C:\\M")}),
             BuildSpecialFoldersAnswer, [](ByteView b) { return ParseSpecialFoldersAnswer(b); }));
    return cases;
}

std::vector<GoldenCase> AllCases() {
    auto cases = RequestCases();
    auto answers = AnswerCases();
    cases.insert(cases.end(), answers.begin(), answers.end());
    return cases;
}

class GoldenMessage : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenMessage, BuilderGivesTheExactBytes) {
    const GoldenCase& c = GetParam();
    if (!c.m_build)
        GTEST_SKIP() << "a form that only a peer sends";
    const auto built = c.m_build();
    ASSERT_TRUE(built.has_value());
    EXPECT_EQ(*built, c.m_golden);
}

TEST_P(GoldenMessage, ParserReadsTheBytesBackToTheValue) {
    EXPECT_TRUE(GetParam().m_parsesToValue(GetParam().m_golden));
}

TEST_P(GoldenMessage, ParserRefusesEveryPrefixThatCutsARequiredField) {
    const GoldenCase& c = GetParam();
    for (std::size_t size = 0; size < c.m_requiredSize; ++size) {
        // A copy of exactly `size` bytes, so that the sanitizers see any read past it.
        const Bytes prefix(c.m_golden.begin(), c.m_golden.begin() + static_cast<long>(size));
        EXPECT_FALSE(c.m_parsesToValue(prefix)) << "prefix of " << size << " bytes";
    }
}

TEST_P(GoldenMessage, ParserIgnoresBytesAfterTheMessage) {
    const GoldenCase& c = GetParam();
    if (c.m_requiredSize != c.m_golden.size())
        GTEST_SKIP() << "an optional tail makes following bytes part of the message";
    EXPECT_TRUE(c.m_parsesToValue(Cat({c.m_golden, H("0C")})));
}

INSTANTIATE_TEST_SUITE_P(AllMessages, GoldenMessage, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) { return info.param.m_name; });

} // namespace
} // namespace pontix
