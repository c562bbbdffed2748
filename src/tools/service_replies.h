#pragma once

#include "tools/service_requests.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Reading the service's replies. An empty reply text means the service wrote nothing (an
// unknown command, or a reply too long for the pipe).
namespace pontix::tools {

// T1 and T2 of a file operation: success, or failure with the engine's error text.
struct OperationResult {
    bool answered = false; // a reply text came back
    bool success = false;
    std::string errorText;
};
OperationResult ParseOperationResult(const std::string& reply);

// NP_Exe_Result_Device_Is_Removed "Y" in a copy reply.
bool DeviceIsRemoved(const std::string& reply);

// One record of a listing: TA/TF name (or full path in a tree list), TN, TY, the times.
struct RemoteItem {
    std::string name; // from TF when it decodes, else TA
    uint32_t attributes = 0;
    uint64_t size = 0;
    uint64_t creation = 0;
    uint64_t lastAccess = 0;
    uint64_t lastWrite = 0;
    std::string lastWriteText; // TX
    bool folder = false;       // TH
};

// What a copy record says of a listed item.
ItemProperties PropertiesOf(const RemoteItem& item);

struct Listing {
    bool answered = false;
    bool success = false;
    std::vector<RemoteItem> items;
    std::optional<uint64_t> freeSpace; // NP_LBFFS
};
Listing ParseListing(const std::string& reply);

struct RemoteDrive {
    std::string name; // "C:"
    int type = 0;     // TD: 2/6 removable, 3 fixed, 4 network, 5 CD-ROM
};
struct DriveList {
    bool answered = false;
    bool success = false;
    std::vector<RemoteDrive> drives;
};
DriveList ParseDriveList(const std::string& reply);

// The words for a TD type code.
std::string DriveTypeName(int type);

struct ConnectionStatus {
    bool answered = false;
    bool deviceOn = false;
    bool remoteOn = false; // the program on the other PC is logged in
    std::string remoteOs;  // while remoteOn
};
ConnectionStatus ParseConnectionStatus(const std::string& reply);

// The texts of NP_Cmd_Get_Transfer_Speed_Info, newest first.
std::vector<std::string> ParseTransferSpeeds(const std::string& reply);

// A decimal 64-bit value; nothing for anything else.
std::optional<uint64_t> ParseDecimal(const std::string& text);

} // namespace pontix::tools
