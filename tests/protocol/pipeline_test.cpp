// Pipeline mode: while a client program takes downloaded data through its pipe, the blocks
// go to it and no local file is written; when it stops taking them, the transfer ends on
// both sides.

#include "kernel_pair_fixture.h"

#include <gtest/gtest.h>

namespace pontix {
namespace {

using test::KernelPairTest;
using test::PairSide;

class PipelineTest : public KernelPairTest {};

TEST_F(PipelineTest, BlocksGoToTheClientProgramOrTheTransferStops) {
    struct Case {
        const char* name;
        std::size_t size;
        bool clientTakes;
    };
    const Case cases[] = {
        {"two blocks taken", kBlockSize + 100, true},
        {"one short block taken", 0xFC01, true},
        {"client program gone", kBlockSize + 100, false},
    };
    LogIn();
    std::uint32_t id = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        const auto data = m_b.MakeFile("out/p", c.size, id);
        m_a.m_host.m_piped.clear();
        m_a.m_host.m_pipelineEnds.clear();
        m_a.m_host.m_pipeline = true;
        m_a.m_host.m_pipelineTakes = c.clientTakes;
        ASSERT_TRUE(m_a.Client().DownloadFile(
            {id, PairSide::Windows("out/p"), PairSide::Windows("down/p"), {}}));
        Pump();
        const auto reply = ReplyOfA();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->m_status, c.clientTakes ? 0 : 1);
        EXPECT_EQ(m_a.m_host.m_pipelineEnds, std::vector<bool>{c.clientTakes});
        if (c.clientTakes) {
            EXPECT_EQ(m_a.m_host.m_piped, data);
        }
        EXPECT_FALSE(m_a.Exists("down/p")); // nothing is written here
        EXPECT_EQ(m_a.m_service.Table().Size(), 0u);
        EXPECT_EQ(m_b.m_service.Transmit().BigFileCount(), 0u); // the other side stopped
    }
    // Out of pipeline mode, downloads land in files again.
    const auto data = m_b.MakeFile("out/f", 1000, 1);
    ASSERT_TRUE(m_a.Client().DownloadFile(
        {++id, PairSide::Windows("out/f"), PairSide::Windows("down/f"), {}}));
    Pump();
    EXPECT_EQ(m_a.ReadFile("down/f"), data);
}

} // namespace
} // namespace pontix
