#include "app/trace_settings.h"
#include "config_fakes.h"
#include "support/scratch_dir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace pontix {
namespace {

TEST(TraceSettings, SwitchTexts) {
    struct Case {
        std::optional<std::string> value;
        bool on;
    };
    const Case cases[] = {{"Y", true},   {"y", true},          {"1", true}, {"yes", false},
                          {"N", false},  {"0", false},         {"", false}, {" Y", false},
                          {"11", false}, {std::nullopt, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsTraceSwitchOn(c.value), c.on) << c.value.value_or("(missing)");
}

TEST(TraceSettings, EachSwitchHasItsValue) {
    test::MemoryRegistry registry;
    registry.SetText(kTraceSettingsKey, "ShowDebugStringPX", "y");
    registry.SetText(kTraceSettingsKey, "ShowDebugStringPXDLL", "1");
    Trace trace;
    ReadTraceSettings(registry, trace);
    EXPECT_TRUE(trace.IsOn(TraceChannel::General));
    EXPECT_FALSE(trace.IsOn(TraceChannel::Pipe));
    EXPECT_TRUE(trace.IsOn(TraceChannel::Transfer));

    // Reading again follows the registry, switching off what was removed.
    test::MemoryRegistry pipeOnly;
    pipeOnly.SetText("software\\zev\\KESTRUNE", "showdebugstringpx2", "Y");
    ReadTraceSettings(pipeOnly, trace);
    EXPECT_FALSE(trace.IsOn(TraceChannel::General));
    EXPECT_TRUE(trace.IsOn(TraceChannel::Pipe));
    EXPECT_FALSE(trace.IsOn(TraceChannel::Transfer));
}

TEST(TraceSettings, TraceFileReceivesTheLines) {
    test::ScratchDir dir("trace");
    const auto file = dir / "pontix-trace.txt";
    test::MemoryRegistry registry;
    registry.SetText(kTraceSettingsKey, "ShowDebugStringPX", "Y");
    registry.SetText(kTraceSettingsKey, "TraceFile", file.string());
    Trace trace;
    ReadTraceSettings(registry, trace);
    PX_TRACE(trace, TraceChannel::General, "PX::line %d", 1);
    PX_TRACE(trace, TraceChannel::Pipe, "PX::not written %d", 2);
    trace.SetFile("");
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "PX::line 1\n");
}

} // namespace
} // namespace pontix
