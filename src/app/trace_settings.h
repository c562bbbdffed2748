#pragma once

#include "app/registry_access.h"
#include "app/trace.h"

#include <optional>
#include <string>

namespace pontix {

// HKEY_CURRENT_USER key holding the trace switches and "TraceFile".
inline constexpr const char* kTraceSettingsKey = "SOFTWARE\\Zev\\Kestrune";

// A switch is on when its text is "Y" or "1", in any case; otherwise (also when missing) off.
bool IsTraceSwitchOn(const std::optional<std::string>& value);

// Reads "ShowDebugStringPX" (general), "ShowDebugStringPX2" (pipe service) and
// "ShowDebugStringPXDLL" (file transfer) into the trace, and sends its lines to the file
// named by the text value "TraceFile" (a native path) when that is set, else to stderr.
void ReadTraceSettings(RegistryAccess& registry, Trace& trace);

} // namespace pontix
