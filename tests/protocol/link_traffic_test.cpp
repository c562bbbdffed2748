// What the two kernels put on the link: whole messages that the other side's kernels know.
// A stray frame of code 0 (an end mark after every message) doubled the frames of each
// request and made the other side's server kernel log an unknown command for each one.

#include "kernel_pair_fixture.h"
#include "platform/win32_error.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace pontix {
namespace {

using test::KernelPairTest;
using test::PairSide;

class LinkTrafficTest : public KernelPairTest {
protected:
    LinkTrafficTest() {
        for (PairSide* side : {&m_a, &m_b}) {
            side->m_trace.SetSwitch(TraceChannel::General, true);
            side->m_trace.SetFile((m_traceDir.path() / (side == &m_a ? "a" : "b")).string());
        }
        m_onFrame = [this](const PairSide& from, const Frame& frame) {
            const FrameHeader header = ReadFrameHeader(frame.bytes);
            if (header.chunkIndex != 0)
                return;
            const std::uint8_t code = frame.bytes[kFramePayloadOffset];
            if (code == 0)
                ++m_codeZeroFrames[&from == &m_a ? 0 : 1];
        };
    }

    std::string TraceOf(const char* side) const {
        std::ifstream in(m_traceDir.path() / side);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    test::ScratchDir m_traceDir{"traffic-trace"};
    int m_codeZeroFrames[2] = {0, 0};
};

struct TrafficCase {
    const char* name;
    std::function<void(KernelPairTest& test, PairSide& a, PairSide& b)> run;
};

TEST_F(LinkTrafficTest, NoMessageOfCodeZeroReachesTheOtherSide) {
    const TrafficCase cases[] = {
        {"login", [](KernelPairTest&, PairSide&, PairSide&) {}},
        {"listing and folder changes",
         [](KernelPairTest&, PairSide& a, PairSide& b) {
             b.MakeFile("list/x", 3);
             a.Client().ListFolder(PairSide::Windows("list"));
             a.Client().MakeFolder(PairSide::Windows("made"), 1);
             a.Client().Rename(PairSide::Windows("made"), PairSide::Windows("renamed"), 2);
             a.Client().DeleteFolder(PairSide::Windows("renamed"), 3);
         }},
        {"single files both ways",
         [](KernelPairTest&, PairSide& a, PairSide& b) {
             a.MakeFile("up/small", 100, 1);
             a.MakeFile("up/big", kBlockSize + 1, 2);
             b.MakeFile("out/inline", 0xFC00, 3);
             a.Client().UploadBegin(PairSide::Windows("up/small"), PairSide::Windows("in/small"),
                                    false, 10);
             a.Client().UploadBegin(PairSide::Windows("up/big"), PairSide::Windows("in/big"), false,
                                    11);
             a.Client().DownloadFile(
                 {12, PairSide::Windows("out/inline"), PairSide::Windows("down/inline"), {}});
         }},
        {"groups both ways and an abort",
         [](KernelPairTest&, PairSide& a, PairSide& b) {
             std::vector<UploadGroupFile> uploads;
             std::vector<DownloadItem> downloads;
             for (std::uint32_t i = 0; i < 20; ++i) {
                 const std::string name = "g" + std::to_string(i);
                 a.MakeFile("src/" + name, i == 0 ? 4'194'304 : 50 * i, i);
                 b.MakeFile("out/" + name, 70 * i, i);
                 uploads.push_back(
                     {100 + i, PairSide::Windows("src/" + name), PairSide::Windows("grp/" + name)});
                 downloads.push_back({200 + i, PairSide::Windows("out/" + name),
                                      PairSide::Windows("back/" + name), std::nullopt});
             }
             std::filesystem::create_directories(b.Native("grp"));
             a.Client().UploadFiles(30, uploads);
             a.Client().DownloadFiles(31, downloads);
             a.Client().DownloadAbort(999, platform::win32::kOperationAborted);
         }},
    };
    for (const TrafficCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (!m_a.Client().LoggedIn())
            LogIn();
        c.run(*this, m_a, m_b);
        Pump();
        EXPECT_EQ(m_codeZeroFrames[0], 0) << "frames of code 0 from A";
        EXPECT_EQ(m_codeZeroFrames[1], 0) << "frames of code 0 from B";
    }
    for (const char* side : {"a", "b"}) {
        const std::string trace = TraceOf(side);
        EXPECT_EQ(trace.find("Bad Client Command"), std::string::npos) << side << ":\n" << trace;
        EXPECT_EQ(trace.find("Bad Server Command"), std::string::npos) << side << ":\n" << trace;
    }
}

} // namespace
} // namespace pontix
