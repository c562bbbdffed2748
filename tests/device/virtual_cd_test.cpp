#include "device/virtual_cd.h"
#include "device/zev_eng.h"
#include "fake_bridge_access.h"
#include "support/scratch_dir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace pontix {
namespace {

using platform::LoopbackScsiTarget;

TEST(VirtualCd, DefaultUsbStringDecodesToEighteenBytes) {
    const auto bytes = DecodeUsbStringDescriptor(kDefaultUsbStringText);
    ASSERT_EQ(bytes.size(), 18u);
    EXPECT_EQ(bytes[0], 0x22);
    EXPECT_EQ(bytes[1], 0x03);
    EXPECT_EQ(bytes[2], '6');
    EXPECT_EQ(bytes[16], 'a');
    EXPECT_EQ(DecodeUsbStringDescriptor("1G2z"), std::vector<uint8_t>({0x10, 0x20}));
}

TEST(VirtualCd, StagingBlockDescribesTheImage) {
    std::array<uint8_t, 512> block{};
    const uint32_t n = 7000;
    BuildCdStagingBlock(block, n, DecodeUsbStringDescriptor(kDefaultUsbStringText));
    EXPECT_EQ(block[0], 5);
    EXPECT_EQ(block[4], 31);
    EXPECT_EQ(std::string(block.begin() + 8, block.begin() + 16), "6611M   ");
    EXPECT_EQ(std::string(block.begin() + 16, block.begin() + 32), "6611M-Cdrom     ");
    EXPECT_EQ(std::string(block.begin() + 32, block.begin() + 36), "xx.x");
    const uint8_t size[4] = {0x00, 0x00, 0x1B, 0x58};
    EXPECT_TRUE(std::equal(size, size + 4, block.begin() + 64));
    EXPECT_TRUE(std::equal(size, size + 4, block.begin() + 384));
    const uint8_t s = (n + 1) / 75 + 2, f = (n + 1) % 75;
    EXPECT_EQ(block[128 + 18], s);
    EXPECT_EQ(block[128 + 19], f);
    EXPECT_EQ(block[128 + 14], 0xAA);
    EXPECT_EQ(block[128 + 20], 0xFF); // unused bytes of the TOC area
    EXPECT_EQ(block[128 + 64 + 10], s);
    EXPECT_EQ(block[128 + 128 + 1], 0x2E);
    EXPECT_EQ(block[320], 0x22);
}

TEST(VirtualCd, ImagePathComesFromTheManifestWhenItNamesAFile) {
    test::ScratchDir dir("cd");
    EXPECT_EQ(CdImagePath(dir.path().string()), (dir / "Kestrune.ISO").string());
    const std::string image = (dir / "custom.iso").string();
    std::ofstream(image) << "x";
    std::ofstream(dir / "OMENManifest.xml") << "<Manifest><CustomSetup><ClientISOFilePath>" << image
                                            << "</ClientISOFilePath></CustomSetup></Manifest>";
    EXPECT_EQ(CdImagePath(dir.path().string()), image);
}

TEST(VirtualCd, SetUpOnANoFlashBridgeAndUploadInStepsOf128Blocks) {
    test::ScratchDir dir("cd");
    const std::string image = (dir / "Kestrune.ISO").string();
    {
        std::ofstream out(image, std::ios::binary);
        for (int i = 0; i < 200 * 512; ++i)
            out.put(static_cast<char>(i / 512));
    }
    Trace trace;
    EngineShared shared;
    test::FakeBridgeAccess access;
    access.loopback.SetHandler([](const LoopbackScsiTarget::Command& command) {
        std::vector<uint8_t> answer(command.length, 0);
        if (command.cdb[0] == 0xF0 && command.cdb[1] == 0x00 && answer.size() >= 20) {
            answer[2] = 0x66;
            answer[3] = 0x22;
            std::copy_n("080822", 6, answer.begin() + 6);
            answer[17] = 2; // no flash
        }
        return LoopbackScsiTarget::Good(answer);
    });
    CZevEng engine(trace, access, shared);
    ASSERT_EQ(engine.OpenDevice('E'), 1);
    ASSERT_EQ(engine.zev_Is6511(), 1);
    access.loopback.ClearLog();
    ASSERT_TRUE(SetUpVirtualCd(engine, image, ""));
    auto commands = access.loopback.Commands();
    // flash kind, CD state, switch off (state 0: not running), description, switch on
    ASSERT_EQ(commands.size(), 5u);
    EXPECT_EQ(commands[2].cdb[1], 0x11);
    EXPECT_EQ(commands[2].cdb[2], 0x00);
    EXPECT_EQ(commands[3].cdb[1], 0x1B);
    EXPECT_EQ(commands[3].dataOut[67], 200);
    EXPECT_EQ(commands[4].cdb[2], 0x01);

    access.loopback.ClearLog();
    UploadCdImage(engine, 100, 150);
    commands = access.loopback.Commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].cdb[8], 128);
    ASSERT_EQ(commands[0].dataOut.size(), 128u * 512);
    EXPECT_EQ(commands[0].dataOut[0], 100);
    EXPECT_EQ(commands[0].dataOut[99 * 512], 199);
    // Past the end of the image the blocks are zeros.
    EXPECT_EQ(commands[0].dataOut[100 * 512], 0);
    EXPECT_EQ(commands[1].cdb[8], 22);
    EXPECT_EQ(commands[1].dataOut, std::vector<uint8_t>(22 * 512, 0));
}

} // namespace
} // namespace pontix
