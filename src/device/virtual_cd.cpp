#include "device/virtual_cd.h"

#include "device/zev_eng.h"
#include "xml/tag_text.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

namespace pontix {

using platform::ScsiDirection;

namespace {

uint8_t HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return static_cast<uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<uint8_t>(c - 'a' + 10);
    return 0;
}

void PutBe32(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value >> 24);
    at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

void PutText(uint8_t* at, std::string_view text, size_t width) {
    std::memset(at, ' ', width);
    std::memcpy(at, text.data(), std::min(text.size(), width));
}

} // namespace

std::vector<uint8_t> DecodeUsbStringDescriptor(std::string_view text) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < text.size() && bytes.size() < 64; i += 2)
        bytes.push_back(static_cast<uint8_t>(HexDigit(text[i]) << 4 | HexDigit(text[i + 1])));
    return bytes;
}

void BuildCdStagingBlock(std::array<uint8_t, 512>& block, uint32_t blocks,
                         const std::vector<uint8_t>& usbString) {
    block.fill(0);
    uint8_t* inquiry = block.data();
    inquiry[0] = 5;
    inquiry[2] = 2;
    inquiry[3] = 2;
    inquiry[4] = 31;
    PutText(inquiry + 8, "6611M", 8);
    PutText(inquiry + 16, "6611M-Cdrom", 16);
    PutText(inquiry + 32, "xx.x", 4);
    PutBe32(block.data() + 64, blocks);

    const uint8_t s = static_cast<uint8_t>((blocks + 1) / 75 + 2);
    const uint8_t f = static_cast<uint8_t>((blocks + 1) % 75);
    uint8_t* toc = block.data() + 128;
    std::memset(toc, 0xFF, 192);
    const uint8_t header[20] = {0x00, 0x12, 0x01, 0x01, 0x00, 0x14, 0x01, 0x00, 0x00, 0x00,
                                0x02, 0x00, 0x00, 0x14, 0xAA, 0x00, 0x00, 0x00, s,    f};
    std::memcpy(toc, header, sizeof header);
    const uint8_t session[12] = {0x00, 0x0A, 0x01, 0x01, 0x00, 0x14, 0x01, 0x00, 0x00, 0x00, s, f};
    std::memcpy(toc + 64, session, sizeof session);
    const uint8_t raw[4 + 44] = {
        0x00, 0x2E, 0x01, 0x01,
        // session, control, TNO, point, min, sec, frame, zero, pmin, psec, pframe
        0x01, 0x14, 0x00, 0xA0, 0x00, 0x00, 0x00, 0x00, 0x01, 0x20, 0x00, // first track 1
        0x01, 0x14, 0x00, 0xA1, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, // last track 1
        0x01, 0x14, 0x00, 0xA2, 0x00, 0x00, 0x00, 0x00, 0x00, s, f,       // lead-out
        0x01, 0x14, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, // track 1
    };
    std::memcpy(toc + 128, raw, sizeof raw);

    std::memcpy(block.data() + 320, usbString.data(), std::min<size_t>(usbString.size(), 64));
    PutBe32(block.data() + 384, blocks);
}

std::string CdImagePath(const std::string& programFolder) {
    const std::filesystem::path folder(programFolder);
    std::ifstream manifest(folder / "OMENManifest.xml", std::ios::binary);
    if (manifest) {
        const std::string text((std::istreambuf_iterator<char>(manifest)),
                               std::istreambuf_iterator<char>());
        const std::string path = GetTagText(GetTagText(text, "CustomSetup"), "ClientISOFilePath");
        std::error_code ec;
        if (!path.empty() && std::filesystem::is_regular_file(path, ec))
            return path;
    }
    return (folder / "Kestrune.ISO").string();
}

bool SetUpVirtualCd(CZevEng& engine, const std::string& imagePath, std::string_view usbStringText) {
    const uint32_t generation = engine.Generation();
    bool noFlash = false, servesCd = false;
    if (generation == 0) {
        uint8_t kind[2] = {};
        noFlash =
            engine.DoCmd(CZevEng::VendorCdb(0xD8, 0x00, 0x01), ScsiDirection::In, kind, 2) == 0 &&
            kind[0] == 2;
        servesCd = noFlash && engine.zev_GetSite() == 1;
    } else {
        uint8_t kind[20] = {};
        noFlash =
            engine.DoCmd(CZevEng::VendorCdb(0xF0, 0x00, 0x00), ScsiDirection::In, kind, 20) == 0 &&
            kind[17] == 2;
        // Generations 1 and 2 tell their site only in the speed answer (byte 13): the
        // port of site 0 serves the CD. Generation 3 never does.
        servesCd = noFlash && generation <= 2 && kind[13] == 0;
    }
    if (!noFlash || !servesCd)
        return false;
    engine.SetVirtualCdActive(true);
    engine.SetCdImagePath(imagePath);

    uint8_t state[9] = {};
    engine.DoCmd(CZevEng::VendorCdb(0xD8, 0x00, 0x03), ScsiDirection::In, state, 9);
    const bool running = !(state[0] == 0 || state[0] == 1 || state[0] == 8);
    if (!running)
        engine.DoCmd(CZevEng::VendorCdb(0xF0, 0x11, 0x00), ScsiDirection::None, nullptr, 0);

    std::error_code ec;
    const uint64_t size = std::filesystem::file_size(imagePath, ec);
    const uint32_t blocks = ec ? 0 : static_cast<uint32_t>(size) / 512;
    const auto usb =
        DecodeUsbStringDescriptor(usbStringText.empty() ? kDefaultUsbStringText : usbStringText);
    auto& staging = engine.CdStaging();
    BuildCdStagingBlock(staging, blocks, usb);
    engine.DoCmd(CZevEng::VendorCdb(0xF0, 0x1B), ScsiDirection::Out, staging.data(), 512);
    if (!running)
        engine.DoCmd(CZevEng::VendorCdb(0xF0, 0x11, 0x01), ScsiDirection::None, nullptr, 0);
    return true;
}

uint16_t UploadCdImage(CZevEng& engine, uint32_t first, uint32_t count) {
    if (!engine.VirtualCdActive())
        return 1;
    std::lock_guard lock(engine.CdImageLock());
    std::ifstream image(engine.CdImagePath(), std::ios::binary);
    std::vector<uint8_t> buffer;
    uint32_t block = first;
    while (count > 0) {
        const uint32_t step = std::min<uint32_t>(count, 128);
        buffer.assign(size_t(step) * 512, 0);
        if (image) {
            image.clear();
            image.seekg(static_cast<std::streamoff>(uint64_t(block) * 512));
            image.read(reinterpret_cast<char*>(buffer.data()),
                       static_cast<std::streamsize>(buffer.size()));
        }
        auto cdb = CZevEng::VendorCdb(0xF0, 0x10);
        cdb[7] = static_cast<uint8_t>(step >> 8);
        cdb[8] = static_cast<uint8_t>(step);
        const uint16_t code = engine.DoCmd(cdb, ScsiDirection::Out, buffer.data(),
                                           static_cast<uint32_t>(buffer.size()));
        if (code != 0)
            return code;
        block += step;
        count -= step;
    }
    return 0;
}

} // namespace pontix
