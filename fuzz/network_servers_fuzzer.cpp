// Feeds arbitrary text to the reading of the "NetworkServers" setting: whatever the setting
// holds, every computer that comes out is a bare host name or address with an optional port.

#include "ui/network_servers.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string& server : pontix::ui::ParseNetworkServers(text))
        if (server.empty() || server.size() > 255 ||
            server.find_first_of("\\/@?#;, ") != std::string::npos)
            std::abort();
    return 0;
}
