#pragma once

// Files that modules fetch from the other PC: a module's "TransferFile" and
// "TransferFileFolder" requests, and the module host's own fetch of modules (who id
// 0x8000). Empty files are made here at once, files over 4 GiB are checked against the
// target volume, and the rest is asked for with REQ_MODULE_DOWNLOAD. The network-mode
// program of the other PC is fetched the same way (who id 0x8001).

#include "app/trace.h"
#include "modules/lib_agent.h"
#include "modules/module_link.h"
#include "platform/file_system.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pontix {

// m_lstGpIdMap: {multi id, the module's group id} of each module download job.
class GroupIdMap {
public:
    void Add(std::uint32_t multiId, std::uint32_t groupId);
    // Takes the record out; nothing when there is none.
    std::optional<std::uint32_t> Take(std::uint32_t multiId);
    bool Contains(std::uint32_t multiId) const;
    std::size_t Size() const;

private:
    mutable std::mutex m_lock;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_records;
};

// One file that a request names.
struct ModuleFileEntry {
    std::string m_groupId;
    std::u16string m_source;
    std::u16string m_target;
    std::string m_fileId;
    bool m_wide = false;
    std::string m_size; // the Size text, "1" when missing
};

// The request's elements as read, in order.
struct ModuleTransferRequest {
    std::string m_groupId;
    bool m_continueOnError = false;
    std::vector<ModuleFileEntry> m_files;
};

// Nothing without FGID or FGrop. Lines without source, target or FID are passed over; so
// is a folder group whose hex path is not a whole number of characters.
std::optional<ModuleTransferRequest> ReadFileRequest(const std::string& text);
std::optional<ModuleTransferRequest> ReadFolderRequest(const std::string& text);

class ModuleDownloads {
public:
    ModuleDownloads(Trace& trace, CLibAgent& agent, ModuleLink& link,
                    const platform::FileSystem& files, GroupIdMap& groups);

    void LibDownloadFiles(const std::string& moduleName, const std::string& text);
    void LibDownloadFolders(const std::string& moduleName, const std::string& text);
    bool FetchModules(const std::vector<std::pair<std::string, std::string>>& pairs);
    // The other PC's newer network-mode program, into a local (Windows-form) path.
    bool FetchNetworkProgram(const std::string& remotePath, const std::string& localPath);

private:
    // One group of (path on the other PC, local path) pairs for one of the host's own fetches.
    bool Fetch(const std::vector<std::pair<std::string, std::string>>& pairs, std::uint16_t whoId);
    void Run(const std::string& moduleName, const std::optional<ModuleTransferRequest>& request);
    bool MakeEmptyFile(const std::u16string& path, std::uint32_t& error);

    Trace& m_trace;
    CLibAgent& m_agent;
    ModuleLink& m_link;
    const platform::FileSystem& m_files;
    GroupIdMap& m_groups;
};

} // namespace pontix
