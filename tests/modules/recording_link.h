#pragma once

// A module link that records what the module host asks of the rest of the program.

#include "modules/module_link.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace pontix::test {

class RecordingLink : public ModuleLink {
public:
    bool SendModuleData(const std::string& moduleName, const std::string& xml) override {
        std::lock_guard lock(m_lock);
        m_moduleData.emplace_back(moduleName, xml);
        return true;
    }
    bool SendModuleDownload(std::uint32_t multiId, std::uint16_t whoId, bool continueOnError,
                            const std::vector<FileListEntry>& entries) override {
        std::lock_guard lock(m_lock);
        m_downloads.push_back({multiId, whoId, continueOnError, entries});
        return true;
    }
    bool CancelUploads(std::uint32_t multiId) override {
        m_calls.push_back("CancelUploads " + std::to_string(multiId));
        return true;
    }
    bool CancelDownloads(std::uint32_t multiId, std::uint32_t error) override {
        m_calls.push_back("CancelDownloads " + std::to_string(multiId) + " " +
                          std::to_string(error));
        return true;
    }
    bool SendExtraXml(const std::string& xml) override {
        m_calls.push_back("ExtraXml " + xml);
        return true;
    }
    bool AddTransfer(TransferEntry entry) override {
        m_transfers.push_back(std::move(entry));
        return true;
    }
    std::optional<std::uint32_t> FindMultiByWho(std::uint16_t whoId) override {
        for (const auto& t : m_transfers)
            if (t.m_whoId == whoId)
                return t.m_multiId;
        return std::nullopt;
    }
    std::optional<std::uint32_t> DropWho(std::uint16_t whoId) override {
        m_calls.push_back("DropWho " + std::to_string(whoId));
        const auto multi = FindMultiByWho(whoId);
        std::erase_if(m_transfers, [&](const TransferEntry& t) { return t.m_whoId == whoId; });
        return multi;
    }
    void CloseReceiveFiles(std::uint32_t multiId) override {
        m_calls.push_back("CloseReceiveFiles " + std::to_string(multiId));
    }
    std::vector<DriveRecord> RemoteDrives() override { return m_drives; }
    std::uint32_t NextRunningId() override { return ++m_id; }
    bool ProgressDialogOpen() override { return m_progress; }
    void SetTimeOutInSecond(int seconds) override { m_timeOuts.push_back(seconds); }
    void PostFrameMessage(std::uint32_t id) override { m_posted.push_back(id); }

    std::vector<std::pair<std::string, std::string>> ModuleDataCopy() {
        std::lock_guard lock(m_lock);
        return m_moduleData;
    }
    std::size_t DownloadCount() {
        std::lock_guard lock(m_lock);
        return m_downloads.size();
    }

    struct Download {
        std::uint32_t m_multiId;
        std::uint16_t m_whoId;
        bool m_continue;
        std::vector<FileListEntry> m_entries;
    };
    std::mutex m_lock;
    std::vector<std::pair<std::string, std::string>> m_moduleData;
    std::vector<Download> m_downloads;
    std::vector<std::string> m_calls;
    std::vector<TransferEntry> m_transfers;
    std::vector<DriveRecord> m_drives;
    std::uint32_t m_id = 100;
    bool m_progress = false;
    std::vector<int> m_timeOuts;
    std::vector<std::uint32_t> m_posted;
};

} // namespace pontix::test
