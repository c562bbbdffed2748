#pragma once

// Messages for plug-in modules: REQ_MODULE_DATA (a ZEVMSG text between a module and its
// twin) and REQ_MODULE_DOWNLOAD (codes 53 and 54, files that a module fetches).

#include "protocol/group_messages.h"
#include "protocol/peer_mode.h"
#include "protocol/remote_command_set.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pontix {

struct ModuleDataRequest {
    std::string m_moduleName{}; // ANSI, at most 255 bytes
    std::string m_data{};       // a ZEVMSG text
    bool operator==(const ModuleDataRequest&) const = default;
};

struct ModuleDownloadRequest {
    std::uint16_t m_whoId = 0;
    std::uint32_t m_multiId = 0;
    std::uint8_t m_flag = 0; // continue on error
    std::vector<FileListEntry> m_entries{};
    bool operator==(const ModuleDownloadRequest&) const = default;
};

// Nothing for a name above 255 bytes or data above 4 GiB.
std::optional<Bytes> BuildModuleDataRequest(const ModuleDataRequest& request);
std::optional<ModuleDataRequest> ParseModuleDataRequest(ByteView message,
                                                        PeerMode mode = PeerMode::Windows);

// The data that answers module data for a module that is not loaded on this side.
ModuleDataRequest MakeModuleUnexistAnswer(const std::string& moduleName);

// Code 53 with a 16-bit count, or code 54 with a 32-bit count when there are more than
// 65,535 entries. Nothing when a path does not fit its count.
std::optional<Bytes> BuildModuleDownloadRequest(const ModuleDownloadRequest& request);
std::optional<ModuleDownloadRequest> ParseModuleDownloadRequest(ByteView message,
                                                                PeerMode mode = PeerMode::Windows);

} // namespace pontix
