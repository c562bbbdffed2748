#include "support/loopback_scsi_target.h"

#include <gtest/gtest.h>

namespace pontix::platform {
namespace {

TEST(LoopbackScsiTarget, QueuedRepliesComeFirstThenHandlerAndCommandsAreLogged) {
    LoopbackScsiTarget target;
    target.Push(LoopbackScsiTarget::CheckCondition(9, 0x91, 0x90));
    target.SetHandler([](const LoopbackScsiTarget::Command& command) {
        return LoopbackScsiTarget::Good({command.cdb[0], 2, 3});
    });
    const uint8_t cdb[6] = {0x12, 0, 0, 0, 36, 0};
    uint8_t buffer[8] = {};
    ScsiResult first = target.Execute(cdb, ScsiDirection::In, buffer, 8, 5);
    EXPECT_EQ(first.status, 2);
    EXPECT_EQ(first.sense[2], 9);
    EXPECT_EQ(first.sense[12], 0x91);
    EXPECT_EQ(first.transferred, 0u);
    ScsiResult second = target.Execute(cdb, ScsiDirection::In, buffer, 8, 5);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.transferred, 3u);
    EXPECT_EQ(buffer[0], 0x12);
    ASSERT_EQ(target.CommandCount(), 2u);
    EXPECT_EQ(target.Commands()[1].length, 8u);
}

TEST(LoopbackScsiTarget, DataOutIsRecordedAndCountedAsMoved) {
    LoopbackScsiTarget target;
    const uint8_t cdb[16] = {0xD9, 0x2A, 0xFF};
    uint8_t data[4] = {1, 2, 3, 4};
    ScsiResult result = target.Execute(cdb, ScsiDirection::Out, data, 4, 5);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.transferred, 4u);
    EXPECT_EQ(target.Commands()[0].dataOut, std::vector<uint8_t>({1, 2, 3, 4}));
}

} // namespace
} // namespace pontix::platform
