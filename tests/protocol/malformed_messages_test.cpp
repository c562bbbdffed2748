// Messages whose counts, lengths or offsets point beyond the bytes that arrived: every
// parser refuses them without reading past the end (the sanitizer builds see any read).

#include "protocol/data_block.h"
#include "protocol/drive_messages.h"
#include "protocol/folder_messages.h"
#include "protocol/group_messages.h"
#include "protocol/listing_messages.h"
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
using test::W;
using test::Zeros;

struct MalformedCase {
    const char* m_name;
    Bytes m_bytes;
    std::function<bool(ByteView)> m_parses;
};

template <class Parse> std::function<bool(ByteView)> Accepts(Parse parse) {
    return [parse](ByteView bytes) { return parse(bytes).has_value(); };
}

std::vector<MalformedCase> Cases() {
    return {
        {"ResultDataLengthBeyondMessage",
         H("A1 0B 09 03000000 00000000 03000000 00000000 02 04000000 616263"),
         Accepts([](ByteView b) { return ParseResultAnswer(b); })},
        {"ResultDataLengthHuge", H("A1 0B 09 03000000 00000000 03000000 00000000 02 FFFFFFFF 61"),
         Accepts([](ByteView b) { return ParseResultAnswer(b); })},
        {"ResultErrStrTailCutShort",
         Cat({H("A1 08 01 04000000 05000000 00000000 00000000 00 00000000"), A("ErrStr"),
              H("08000000"), W(u"No")}),
         Accepts([](ByteView b) { return ParseResultAnswer(b); })},
        {"ResultOfAnotherCode", H("A2 0A 00 07000000 00000000 00000000 00000000 00 00000000"),
         Accepts([](ByteView b) { return ParseResultAnswer(b); })},
        {"ListingCountBeyondRecords",
         Cat({H("A2 0200 20000000"), Zeros(32), H("00000000"), Zeros(512), Zeros(8)}),
         Accepts([](ByteView b) { return ParseListingAnswer(b); })},
        {"ListingWithoutFreeBytes", Cat({H("A2 0100"), Zeros(552)}),
         Accepts([](ByteView b) { return ParseListingAnswer(b); })},
        {"ListingNameLongerThanItsField",
         Cat({H("A2 0100 20000000"), Zeros(32), H("02020000"), Zeros(512), Zeros(8)}),
         Accepts([](ByteView b) { return ParseListingAnswer(b); })},
        {"DataBlockLengthBeyondMessage", H("0C 01000000 01000000 01000000 05000000 61626364"),
         Accepts([](ByteView b) { return ParseDataBlock(b); })},
        {"DataBlockLengthHuge", H("A3 01000000 01000000 01000000 FFFFFFFF 61"),
         Accepts([](ByteView b) { return ParseDataBlock(b); })},
        {"FileTimesNameBeyondMessage",
         Cat({H("37 20000000"), Zeros(24), H("10000000"), W(u"C:\\t")}),
         Accepts([](ByteView b) { return ParseFileTimesRequest(b); })},
        {"RenameNewPathBeyondMessage", Cat({H("09 01000000 0200 0400 4100"), W(u"B")}),
         Accepts([](ByteView b) { return ParseRenameRequest(b); })},
        {"DownloadFileWithoutTarget", Cat({H("0B 09000000 0200"), W(u"C")}),
         Accepts([](ByteView b) { return ParseDownloadFileRequest(b); })},
        {"DownloadFilesCountBeyondEntries",
         Cat({H("10 77000000 0300 01000000 0200"), W(u"a"), H("02000000 0200"), W(u"b")}),
         Accepts([](ByteView b) { return ParseFileListRequest(b); })},
        {"DownloadFilesPeerTextMissing", Cat({H("10 00000077 0001 00000001 0002 0061")}),
         Accepts([](ByteView b) { return ParseFileListRequest(b, PeerMode::BigEndianPosix); })},
        {"ModuleDownloadLargeCountHuge", H("36 0110 05000000 00 FFFFFFFF 01000000 0000"),
         Accepts([](ByteView b) { return ParseModuleDownloadRequest(b); })},
        {"UploadCheckCountBeyondEntries", H("13 10000000 0000000000000000 0000 0200 03000000 0000"),
         Accepts([](ByteView b) { return ParseUploadCheckRequest(b); })},
        {"ZeroFilesCountBeyondIds", H("A6 77000000 0300 01000000 02000000"),
         Accepts([](ByteView b) { return ParseIdListAnswer(b); })},
        {"UploadCheckAnswerExistingHuge", H("A8 00 01 01 00 10000000 FFFFFFFF 03000000"),
         Accepts([](ByteView b) { return ParseUploadCheckAnswer(b); })},
        {"UploadCheckExFailedHuge",
         H("AA 00 01 01 00 11000000 00000000 FFFFFFFF 05000000 04000000"),
         Accepts([](ByteView b) { return ParseUploadCheckAnswer(b); })},
        {"UploadCheckExFailedPairCut", H("AA 00 01 01 00 11000000 00000000 01000000 05000000"),
         Accepts([](ByteView b) { return ParseUploadCheckAnswer(b); })},
        {"ErrorTextsCountHuge", H("38 FFFFFFFF 02000000"),
         Accepts([](ByteView b) { return ParseErrorTextsRequest(b); })},
        {"ErrorTextsAnswerTextBeyondMessage", Cat({H("AC 01000000 05000000 10000000"), W(u"No")}),
         Accepts([](ByteView b) { return ParseErrorTextsAnswer(b); })},
        {"ModuleDataLengthBeyondMessage", Cat({H("34 01"), A("Q"), H("05000000"), A("<a/>")}),
         Accepts([](ByteView b) { return ParseModuleDataRequest(b); })},
        {"ModuleNameBeyondMessage", Cat({H("34 0A"), A("QRN")}),
         Accepts([](ByteView b) { return ParseModuleDataRequest(b); })},
        {"ExtraXmlLengthBeyondMessage", Cat({H("39 05000000"), A("<a/>")}),
         Accepts([](ByteView b) { return ParseExtraXmlRequest(b); })},
        {"DrivesCountBeyondPairs", H("A4 0300 4302 4401"),
         Accepts([](ByteView b) { return ParseDrivesAnswer(b); })},
        {"DrivesPeerTextsMissing", H("A4 0100 43 22 0400 2F00"),
         Accepts([](ByteView b) { return ParseDrivesAnswer(b, PeerMode::LittleEndianPosix); })},
        {"SpecialFoldersRemainingBeyondMessage",
         Cat({H("AD 30000000 01 0000F00F 04000000"), W(u"C:")}),
         Accepts([](ByteView b) { return ParseSpecialFoldersAnswer(b); })},
        {"SpecialFoldersEntryBeyondRemaining",
         Cat({H("AD 08000000 01 0000F00F 04000000"), W(u"C:")}),
         Accepts([](ByteView b) { return ParseSpecialFoldersAnswer(b); })},
        {"SpecialFoldersCountBeyondEntries", Cat({H("AD 0D000000 02 0000F00F 04000000"), W(u"C:")}),
         Accepts([](ByteView b) { return ParseSpecialFoldersAnswer(b); })},
        {"AbortErrStrCountHuge", Cat({H("0F 04000000 02000000"), A("ErrStr"), H("FFFFFFFF")}),
         Accepts([](ByteView b) { return ParseAbortRequest(b); })},
        {"GroupErrorWithoutSingleId", H("A9 77000000 05000000"),
         Accepts([](ByteView b) { return ParseGroupErrorAnswer(b); })},
    };
}

TEST(MalformedMessages, EveryParserRefusesCountsAndLengthsBeyondTheBytes) {
    for (const MalformedCase& c : Cases()) {
        SCOPED_TRACE(c.m_name);
        EXPECT_FALSE(c.m_parses(c.m_bytes));
    }
}

TEST(MalformedMessages, ParsersRefuseEmptyInput) {
    const Bytes empty;
    EXPECT_FALSE(ParseResultAnswer(empty));
    EXPECT_FALSE(ParseListingAnswer(empty));
    EXPECT_FALSE(ParseDataBlock(empty));
    EXPECT_FALSE(ParseGroupDoneAnswer(empty));
    EXPECT_FALSE(ParseSignalRequest(empty));
    EXPECT_FALSE(ParseListCurrentRequest(empty));
}

TEST(MalformedMessages, OddWideTextLengthDropsTheLoneByte) {
    const auto parsed = ParseListFolderRequest(Cat({H("04 0500"), W(u"C:"), H("5C")}));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->m_path, u"C:");
}

} // namespace
} // namespace pontix
