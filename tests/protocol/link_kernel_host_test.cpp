// The kernel host on a link: the bridge's login notice reaches the engine in service as
// vendor command 0xD8 sub-code 1 with function 4 and 1600; everything else goes on to the
// program's host.

#include "kernel_pair_fixture.h"
#include "link/scripted_engine.h"
#include "protocol/link_kernel_host.h"

#include <gtest/gtest.h>
#include <memory>

namespace pontix {
namespace {

class ControlRecordingEngine : public test::ScriptedEngine {
public:
    int zev_SetControl(std::uint8_t function, std::uint16_t value) override {
        controls.emplace_back(function, value);
        return 1;
    }
    std::vector<std::pair<std::uint8_t, std::uint16_t>> controls;
};

TEST(LinkKernelHost, LoginNoticeGoesToTheEngineInServiceAndTheRestToTheProgram) {
    test::RecordingHost program;
    LinkState state;
    LinkKernelHost host(program, state);

    host.BridgeLoginNotice(); // no engine in service: nothing to send it through

    auto engine = std::make_shared<ControlRecordingEngine>();
    state.m_pZev.Set(engine);
    host.BridgeLoginNotice();
    EXPECT_EQ(engine->controls, (std::vector<std::pair<std::uint8_t, std::uint16_t>>{{4, 1600}}));

    host.PostFrameMessage(4025, 7, 0);
    host.RemoteSpecialFolder(0x0FF00000, u"C:\\Desk");
    EXPECT_EQ(program.m_messages,
              (std::vector<std::pair<std::uint32_t, std::uintptr_t>>{{4025, 7}}));
    ASSERT_EQ(program.m_folders.size(), 1u);
    program.m_pipeline = true;
    EXPECT_TRUE(host.PipelineActive());
}

} // namespace
} // namespace pontix
