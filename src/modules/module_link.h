#pragma once

// What the module router and the module downloads need from the rest of the program: the
// link to the other PC (through the client kernel), the transfer table, the running id and
// a few application settings. ServiceModuleLink implements it over the remote file service.

#include "protocol/drive_messages.h"
#include "protocol/group_messages.h"
#include "protocol/transfer_table.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pontix {

class ModuleLink {
public:
    virtual ~ModuleLink() = default;

    // REQ_MODULE_DATA for the module of that file name on the other PC.
    virtual bool SendModuleData(const std::string& moduleName, const std::string& xml) = 0;
    // REQ_MODULE_DOWNLOAD with the files (single id and path on the other PC).
    virtual bool SendModuleDownload(std::uint32_t multiId, std::uint16_t whoId,
                                    bool continueOnError,
                                    const std::vector<FileListEntry>& entries) = 0;
    virtual bool CancelUploads(std::uint32_t multiId) = 0;
    virtual bool CancelDownloads(std::uint32_t multiId, std::uint32_t error) = 0;
    // An extra XML text for the other PC's server kernel.
    virtual bool SendExtraXml(const std::string& xml) = 0;

    // The transfer table.
    virtual bool AddTransfer(TransferEntry entry) = 0;
    virtual std::optional<std::uint32_t> FindMultiByWho(std::uint16_t whoId) = 0;
    virtual std::optional<std::uint32_t> DropWho(std::uint16_t whoId) = 0;
    // Closes, deletes and forgets the files being received for the group.
    virtual void CloseReceiveFiles(std::uint32_t multiId) = 0;

    virtual std::vector<DriveRecord> RemoteDrives() = 0;
    // The application's running id for single and multi ids.
    virtual std::uint32_t NextRunningId() = 0;

    virtual bool ProgressDialogOpen() { return false; }
    // The run-time setting "TimeOutInSecond" (already limited to 5..320): the link hold time.
    virtual void SetTimeOutInSecond(int seconds) = 0;
    // A numbered message for the main frame (4037: reload every module).
    virtual void PostFrameMessage(std::uint32_t /*id*/) {}
};

} // namespace pontix
