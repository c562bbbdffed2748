#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pontix {

class CZevEng;

// The virtual CD-ROM that bridge models without flash memory present to the PC: its
// description block, the image it serves and the upload of image blocks on request.

// The built-in USB string descriptor text: "6611" and "5a5a" as UTF-16.
inline constexpr std::string_view kDefaultUsbStringText = "220336003600310031003500610035006100";

// Hexadecimal pairs to bytes (a character that is not a hex digit counts as 0), at most 64.
std::vector<uint8_t> DecodeUsbStringDescriptor(std::string_view text);

// Fills the 512-byte description block for an image of `blocks` 512-byte blocks.
void BuildCdStagingBlock(std::array<uint8_t, 512>& block, uint32_t blocks,
                         const std::vector<uint8_t>& usbString);

// The image path: "CustomSetup/ClientISOFilePath" of the manifest "OMENManifest.xml" in
// the program folder when it names a file that exists, else "Kestrune.ISO" there.
std::string CdImagePath(const std::string& programFolder);

// Sets the virtual CD-ROM up when the bridge has no flash and this PC is on the port that
// serves it; returns true when it did. usbStringText: the registry text, or empty.
bool SetUpVirtualCd(CZevEng& engine, const std::string& imagePath, std::string_view usbStringText);

// Sends `count` image blocks from `first` (missing file: zero blocks), at most 128 a step.
// The engine status of the first step that failed, else 0; 1 (nothing sent) when the
// engine has no virtual CD-ROM set up.
uint16_t UploadCdImage(CZevEng& engine, uint32_t first, uint32_t count);

} // namespace pontix
