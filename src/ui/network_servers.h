#pragma once

// The computers a person lists in the "NetworkServers" setting, for Network Neighbor to show
// beside those the network reports (a server on another subnet, or on a port of its own,
// is never reported by browsing).
#include <string>
#include <string_view>
#include <vector>

namespace pontix::ui {

// Splits the setting at ";", "," and blanks. Each entry names one computer, with or without
// its leading "\\": a host name or address and an optional ":port". Anything else (a share or
// folder part, a user or option part of an address) is left out, so that the setting can
// only name computers; repeats are left out too.
std::vector<std::string> ParseNetworkServers(std::string_view text);

} // namespace pontix::ui
