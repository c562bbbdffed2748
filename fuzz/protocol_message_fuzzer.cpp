// Feeds arbitrary bytes to every parser of the remote command set and to the batch
// splitter. The first byte picks the peer mode; the rest is the message. A message that
// parses is built again and must parse to the same value (big-endian peers aside, whose
// form this program never builds); a batch must split into views inside its own bytes.

#include "protocol/batch.h"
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

#include <cstddef>
#include <cstdint>
#include <optional>

namespace pontix {
namespace {

void Fail() {
    __builtin_trap();
}

// Parse, and where the form is this program's own, build again and parse once more.
template <class Parse, class Build>
void RoundTrip(ByteView message, PeerMode mode, Parse parse, Build build) {
    const auto parsed = parse(message, mode);
    if (!parsed || mode == PeerMode::BigEndianPosix)
        return;
    const std::optional<Bytes> rebuilt = build(*parsed);
    if (!rebuilt)
        return;
    const auto again = parse(*rebuilt, mode);
    if (!again || !(*again == *parsed))
        Fail();
}

template <class Parse> void ParseOnly(ByteView message, PeerMode mode, Parse parse) {
    (void)parse(message, mode);
}

void CheckBatch(ByteView message, PeerMode mode) {
    const auto contents = SplitBatch(message, mode);
    if (!contents)
        return;
    const std::uint8_t* begin = message.data();
    const std::uint8_t* end = message.data() + message.size();
    for (ByteView view : contents->m_messages) {
        if (view.empty() || view.data() < begin || view.data() + view.size() > end)
            Fail();
        const auto size = BatchedMessageSize(view, mode);
        if (!size || *size != view.size())
            Fail();
        if (view[0] == kReqUploadData || view[0] == kRspFileData) {
            const auto block = ParseDataBlock(view, mode);
            if (!block || block->MessageSize() != view.size())
                Fail();
        }
    }
}

void CheckDataBlock(ByteView message, PeerMode mode) {
    const auto block = ParseDataBlock(message, mode);
    if (!block || mode == PeerMode::BigEndianPosix)
        return;
    const Bytes rebuilt = BuildDataBlock(block->m_head, block->m_data);
    const auto again = ParseDataBlock(rebuilt, mode);
    if (!again || !(again->m_head == block->m_head) ||
        !std::equal(again->m_data.begin(), again->m_data.end(), block->m_data.begin(),
                    block->m_data.end()))
        Fail();
}

void CheckFileTimes(ByteView message, PeerMode mode) {
    const auto parsed = ParseFileTimesRequest(message, mode);
    if (!parsed)
        return;
    if (parsed->m_messageSize > message.size())
        Fail();
    if (mode == PeerMode::BigEndianPosix)
        return;
    const auto again = ParseFileTimesRequest(BuildFileTimesRequest(parsed->m_request), mode);
    if (!again || !(again->m_request == parsed->m_request))
        Fail();
}

// Folders with an empty path are left out when the answer is built again.
void CheckSpecialFolders(ByteView message, PeerMode mode) {
    auto parsed = ParseSpecialFoldersAnswer(message, mode);
    if (!parsed || mode == PeerMode::BigEndianPosix)
        return;
    const auto rebuilt = BuildSpecialFoldersAnswer(*parsed);
    if (!rebuilt)
        return;
    std::erase_if(parsed->m_folders, [](const SpecialFolder& f) { return f.m_path.empty(); });
    const auto again = ParseSpecialFoldersAnswer(*rebuilt, mode);
    if (!again || !(*again == *parsed))
        Fail();
}

void Exercise(ByteView message, PeerMode mode) {
    (void)ParseLoginRequest(message);
    (void)ParseListCurrentRequest(message);
    (void)ParseSignalRequest(message);
    RoundTrip(
        message, mode, [](ByteView b, PeerMode) { return ParseLogoutRequest(b); },
        BuildLogoutRequest);
    ParseOnly(message, mode, ParseListFolderRequest);
    ParseOnly(message, mode, ParseDeleteRequest);
    ParseOnly(message, mode, ParseMakeFolderRequest);
    ParseOnly(message, mode, ParseRenameRequest);
    ParseOnly(message, mode, ParseUploadBeginRequest);
    ParseOnly(message, mode, ParseDownloadFileRequest);
    ParseOnly(message, mode, ParseFileListRequest);
    RoundTrip(message, mode, ParseAbortRequest, BuildAbortRequest);
    RoundTrip(message, mode, ParseForgetTransferRequest, BuildForgetTransferRequest);
    RoundTrip(message, mode, ParseCancelDownloadsRequest, BuildCancelDownloadsRequest);
    RoundTrip(message, mode, ParseCancelUploadsRequest, BuildCancelUploadsRequest);
    RoundTrip(message, mode, ParseUploadCheckRequest, BuildUploadCheckRequest);
    RoundTrip(message, mode, ParseModuleDataRequest, BuildModuleDataRequest);
    RoundTrip(message, mode, ParseModuleDownloadRequest, BuildModuleDownloadRequest);
    RoundTrip(message, mode, ParseExtraXmlRequest, BuildExtraXmlRequest);
    RoundTrip(message, mode, ParseErrorTextsRequest, BuildErrorTextsRequest);
    RoundTrip(message, mode, ParseResultAnswer, BuildResultAnswer);
    RoundTrip(message, mode, ParseListingAnswer, BuildListingAnswer);
    RoundTrip(message, mode, ParseDrivesAnswer, BuildDrivesAnswer);
    RoundTrip(message, mode, ParseFileErrorAnswer, BuildFileErrorAnswer);
    RoundTrip(message, mode, ParseIdListAnswer, BuildIdListAnswer);
    RoundTrip(message, mode, ParseGroupDoneAnswer, BuildGroupDoneAnswer);
    RoundTrip(message, mode, ParseUploadCheckAnswer, BuildUploadCheckAnswer);
    RoundTrip(message, mode, ParseGroupErrorAnswer, BuildGroupErrorAnswer);
    RoundTrip(message, mode, ParseErrorTextsAnswer, BuildErrorTextsAnswer);
    CheckSpecialFolders(message, mode);
    CheckDataBlock(message, mode);
    CheckFileTimes(message, mode);
    CheckBatch(message, mode);
    if (const auto result = ParseResultAnswer(message, mode))
        (void)OsClassOfLoginResult(*result);
}

} // namespace
} // namespace pontix

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    constexpr pontix::PeerMode kModes[] = {pontix::PeerMode::Windows,
                                           pontix::PeerMode::BigEndianPosix,
                                           pontix::PeerMode::LittleEndianPosix};
    const pontix::PeerMode mode = kModes[data[0] % 3];
    // A copy of exactly the message bytes, so that any read past them is seen.
    const pontix::Bytes message(data + 1, data + size);
    pontix::Exercise(message, mode);
    return 0;
}
