#include "app/trace_settings.h"

namespace pontix {

bool IsTraceSwitchOn(const std::optional<std::string>& value) {
    return value && (*value == "Y" || *value == "y" || *value == "1");
}

void ReadTraceSettings(RegistryAccess& registry, Trace& trace) {
    auto read = [&](const char* name) {
        return IsTraceSwitchOn(
            registry.ReadText(RegistryHive::CurrentUser, kTraceSettingsKey, name));
    };
    // The general switch is read twice, around the pipe switch, as it always was; the second
    // reading is the one that counts.
    trace.SetSwitch(TraceChannel::General, read("ShowDebugStringPX"));
    trace.SetSwitch(TraceChannel::Pipe, read("ShowDebugStringPX2"));
    trace.SetSwitch(TraceChannel::General, read("ShowDebugStringPX"));
    trace.SetSwitch(TraceChannel::Transfer, read("ShowDebugStringPXDLL"));
    trace.SetFile(
        registry.ReadText(RegistryHive::CurrentUser, kTraceSettingsKey, "TraceFile").value_or(""));
}

} // namespace pontix
