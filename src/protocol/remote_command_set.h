#pragma once

// Codes, result statuses and limits of the messages that the two Pontix copies exchange
// for the remote file service. Every integer on the wire is little-endian (a peer of
// mode 16 sends big-endian; see peer_mode.h).

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pontix {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// Requests: a first byte below 0xA0 goes to the server side.
inline constexpr std::uint8_t kReqLogin = 1;
inline constexpr std::uint8_t kReqLogout = 2;
inline constexpr std::uint8_t kReqListCurrent = 3;
inline constexpr std::uint8_t kReqListFolder = 4;
inline constexpr std::uint8_t kReqIgnored5 = 5;
inline constexpr std::uint8_t kReqDeleteFolder = 6;
inline constexpr std::uint8_t kReqMakeFolder = 7;
inline constexpr std::uint8_t kReqDeleteFile = 8;
inline constexpr std::uint8_t kReqRename = 9;
inline constexpr std::uint8_t kReqUploadBegin = 10;
inline constexpr std::uint8_t kReqDownloadFile = 11;
inline constexpr std::uint8_t kReqUploadData = 12;
inline constexpr std::uint8_t kReqUploadAbort = 13;
inline constexpr std::uint8_t kReqForgetTransfer = 14;
inline constexpr std::uint8_t kReqDownloadAbort = 15;
inline constexpr std::uint8_t kReqDownloadFiles = 16;
inline constexpr std::uint8_t kReqCancelDownloads = 17;
inline constexpr std::uint8_t kReqUploadFiles = 18;
inline constexpr std::uint8_t kReqUploadCheck = 19;
inline constexpr std::uint8_t kReqCancelUploads = 20;
inline constexpr std::uint8_t kReqMakeFolders = 21;
inline constexpr std::uint8_t kReqUploadCheckEx = 22;
inline constexpr std::uint8_t kReqSignal = 23;
inline constexpr std::uint8_t kReqIgnored50 = 50;
inline constexpr std::uint8_t kReqIgnored51 = 51;
inline constexpr std::uint8_t kReqModuleData = 52;
inline constexpr std::uint8_t kReqModuleDownload = 53;
inline constexpr std::uint8_t kReqModuleDownloadLarge = 54;
inline constexpr std::uint8_t kReqFileTimes = 55;
inline constexpr std::uint8_t kReqErrorTexts = 56;
inline constexpr std::uint8_t kReqExtraXml = 57;
inline constexpr std::uint8_t kReqExtraXmlAlternate = 64;

// Several messages back to back (the character ':').
inline constexpr std::uint8_t kBatch = 0x3A;

// Answers: a first byte of 0xA0 and above goes to the client side.
inline constexpr std::uint8_t kFirstAnswerCode = 0xA0;
inline constexpr std::uint8_t kRspResult = 0xA1;
inline constexpr std::uint8_t kRspListing = 0xA2;
inline constexpr std::uint8_t kRspFileData = 0xA3;
inline constexpr std::uint8_t kRspDrives = 0xA4;
inline constexpr std::uint8_t kRspFileError = 0xA5;
inline constexpr std::uint8_t kRspZeroFiles = 0xA6;
inline constexpr std::uint8_t kRspGroupDone = 0xA7;
inline constexpr std::uint8_t kRspUploadCheck = 0xA8;
inline constexpr std::uint8_t kRspGroupError = 0xA9;
inline constexpr std::uint8_t kRspUploadCheckEx = 0xAA;
inline constexpr std::uint8_t kRspMissingFiles = 0xAB;
inline constexpr std::uint8_t kRspErrorTexts = 0xAC;
inline constexpr std::uint8_t kRspSpecialFolders = 0xAD;

// Which side handles a whole message, by its first byte.
enum class MessageRoute { Batch, Server, Client };
constexpr MessageRoute RouteOf(std::uint8_t firstByte) {
    if (firstByte == kBatch)
        return MessageRoute::Batch;
    return firstByte < kFirstAnswerCode ? MessageRoute::Server : MessageRoute::Client;
}

// Status byte of RSP_RESULT, shared by all requests.
inline constexpr std::uint8_t kStatusDone = 0;
inline constexpr std::uint8_t kStatusFailed = 1;        // error field holds a Windows error
inline constexpr std::uint8_t kStatusTargetExists = 2;  // and replacing was not allowed
inline constexpr std::uint8_t kStatusMissing = 3;       // rename source, or listing failed
inline constexpr std::uint8_t kStatusReadOnly = 5;      // the answering side is read-only
inline constexpr std::uint8_t kStatusNoSpace = 6;       // not enough space on the target
inline constexpr std::uint8_t kStatusEmptyFile = 7;     // done, length zero, nothing follows
inline constexpr std::uint8_t kStatusInline = 9;        // done, the content is in the answer
inline constexpr std::uint8_t kStatusInvalidName = 123; // the new name is invalid

// Data kinds of RSP_RESULT.
inline constexpr std::uint8_t kDataKindNone = 0;
inline constexpr std::uint8_t kDataKindFileContent = 2;
inline constexpr std::uint8_t kDataKindOsVersion = 3;

// Windows errors that the message layer itself decides on.
inline constexpr std::uint32_t kErrorFileNotFound = 2;
inline constexpr std::uint32_t kErrorFilenameTooLong = 206; // a path field above its limit
inline constexpr std::uint32_t kErrorReadOnlyFile = 6009;

// Sizes of the link and of the messages.
inline constexpr std::size_t kOneFrameMessageMax = 65'496; // largest message of one frame
inline constexpr std::size_t kResultHeadSize = 24;         // RSP_RESULT before its data
inline constexpr std::size_t kDirectoryRecordSize = 552;
inline constexpr std::size_t kDirectoryNameFieldBytes = 512;
inline constexpr std::size_t kMaxListingRecords = 0xFFFF; // the count is 16 bits
inline constexpr std::size_t kListingHeadSize = 3;        // code and count
inline constexpr std::size_t kListingTailSize = 8;        // free bytes
inline constexpr std::size_t kBlockSize = 8'381'312;      // file data per block, 128 x 65,479
inline constexpr std::size_t kDataBlockHeadSize = 17;     // code and four 32-bit fields
inline constexpr std::size_t kMaxDataBlockMessage = kDataBlockHeadSize + kBlockSize;
inline constexpr std::uint64_t kInlineFileMax = 0xFC00;       // served inside RSP_RESULT
inline constexpr std::uint64_t kBigFileThreshold = 4'194'304; // smaller files go in batches
inline constexpr std::size_t kFileTimesHeadSize = 33;         // code, fixed fields
inline constexpr std::size_t kBatchHeadSize = 16;
inline constexpr std::size_t kBatchByteLimit = 0x800000;
inline constexpr std::size_t kBatchMessageLimit = 1000;
inline constexpr std::size_t kMaxExtraXmlBytes = 0xA00000;
inline constexpr std::size_t kMaxModuleNameBytes = 255;
inline constexpr std::size_t kMaxShortListEntries = 0xFFFF; // code 53 and the 16-bit lists

// Largest path field (bytes of UTF-16) that the server takes, per request. A longer one
// is refused with status 1 and kErrorFilenameTooLong.
inline constexpr std::size_t kMaxFilePathBytes = 1'024;   // delete file, download, upload
inline constexpr std::size_t kMaxFolderPathBytes = 2'048; // delete folder, rename, groups
inline constexpr std::size_t kMaxListPathBytes = 4'096;   // listing
inline constexpr std::size_t kMaxMakeFolderPathBytes = 204'800;

// Who asked for a group.
inline constexpr std::uint16_t kWhoExplorer = 0;
inline constexpr std::uint16_t kWhoModuleBit = 0x1000;
inline constexpr std::uint16_t kWhoModuleFetch = 0x8000;
inline constexpr std::uint16_t kWhoInstallFetch = 0x8001;

// Drive types of RSP_DRIVES (low four bits).
inline constexpr std::uint8_t kDriveRemovable = 1;
inline constexpr std::uint8_t kDriveFixed = 2;
inline constexpr std::uint8_t kDriveNetwork = 3;
inline constexpr std::uint8_t kDriveCdRom = 4;
inline constexpr std::uint8_t kDriveRamDisk = 5;

// Entry ids of RSP_SPECIAL_FOLDERS, in the order in which they are sent.
inline constexpr std::uint32_t kFolderDesktop = 0x0FF00000;
inline constexpr std::uint32_t kFolderDocuments = 0x0FF00001;
inline constexpr std::uint32_t kFolderPictures = 0x0FF00004;
inline constexpr std::uint32_t kFolderMusic = 0x0FF00003;
inline constexpr std::uint32_t kFolderVideo = 0x0FF00005;
inline constexpr std::uint32_t kFolderDownloads = 0x0FF00006;
inline constexpr std::uint32_t kFolderSystemInfo = 0x0FF00002;

// The answer to module data for a module that is not loaded here.
inline constexpr const char* kModuleUnexistText =
    "<ZEVMSG><DynamicLibCmd>RemoteDynamicLibUnexist</DynamicLibCmd></ZEVMSG>";

} // namespace pontix
