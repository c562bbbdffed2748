#include "platform/sg_io_scsi_target.h"

#include <gtest/gtest.h>

namespace pontix::platform {
namespace {

TEST(SgIoScsiTarget, MissingNodeIsNotFound) {
    uint32_t error = 0;
    EXPECT_FALSE(SgIoScsiTarget::Open("/dev/pontix-no-such-node", error));
    EXPECT_EQ(error, 2u);
}

TEST(SgIoScsiTarget, NodeWithoutScsiSupportFailsTheTransportAndLeavesStatusUntouched) {
    uint32_t error = 0;
    auto target = SgIoScsiTarget::Open("/dev/null", error);
    ASSERT_TRUE(target);
    const uint8_t cdb[6] = {0, 0, 0, 0, 0, 0};
    ScsiResult result = target->Execute(cdb, ScsiDirection::None, nullptr, 0, 5);
    EXPECT_NE(result.transportError, 0u);
    EXPECT_EQ(result.status, 0xFF);
}

} // namespace
} // namespace pontix::platform
