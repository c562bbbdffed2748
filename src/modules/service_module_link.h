#pragma once

// The module router's link over the remote file service of this instance.

#include "app/link_hold_time.h"
#include "modules/module_link.h"
#include "protocol/remote_file_service.h"

#include <atomic>
#include <functional>

namespace pontix {

struct ModuleAppHooks {
    std::function<bool()> m_progressDialogOpen;
    std::function<void(std::uint32_t id)> m_postFrameMessage;
    // The application's running id; without one the link keeps a counter of its own.
    std::function<std::uint32_t()> m_nextRunningId;
};

class ServiceModuleLink : public ModuleLink {
public:
    // holdTime: the link's hold time, which "TimeOutInSecond" sets.
    ServiceModuleLink(RemoteFileService& service, LinkHoldTime& holdTime, ModuleAppHooks hooks)
        : m_service(service), m_holdTime(holdTime), m_hooks(std::move(hooks)) {}

    bool SendModuleData(const std::string& moduleName, const std::string& xml) override {
        return m_service.Client().ModuleData(moduleName, xml);
    }
    bool SendModuleDownload(std::uint32_t multiId, std::uint16_t whoId, bool continueOnError,
                            const std::vector<FileListEntry>& entries) override {
        return m_service.Client().ModuleDownload(multiId, whoId, continueOnError, entries);
    }
    bool CancelUploads(std::uint32_t multiId) override {
        return m_service.Client().CancelUploads(multiId);
    }
    bool CancelDownloads(std::uint32_t multiId, std::uint32_t error) override {
        return m_service.Client().CancelDownloads(multiId, error);
    }
    bool SendExtraXml(const std::string& xml) override { return m_service.Client().ExtraXml(xml); }
    bool AddTransfer(TransferEntry entry) override {
        return m_service.Table().Add(std::move(entry));
    }
    std::optional<std::uint32_t> FindMultiByWho(std::uint16_t whoId) override {
        return m_service.Table().FindMultiByWho(whoId);
    }
    std::optional<std::uint32_t> DropWho(std::uint16_t whoId) override {
        return m_service.Table().DropWho(whoId);
    }
    void CloseReceiveFiles(std::uint32_t multiId) override {
        m_service.Transmit().CloseGroupAndDelete(multiId);
        m_service.Transmit().RemoveGroup(multiId);
    }
    std::vector<DriveRecord> RemoteDrives() override { return m_service.Client().RemoteDrives(); }
    std::uint32_t NextRunningId() override {
        if (m_hooks.m_nextRunningId)
            return m_hooks.m_nextRunningId();
        // Far from the ids that the explorer and client jobs count up from 1.
        return m_ownId.fetch_add(1) + 1;
    }
    bool ProgressDialogOpen() override {
        return m_hooks.m_progressDialogOpen && m_hooks.m_progressDialogOpen();
    }
    void SetTimeOutInSecond(int seconds) override { m_holdTime.Store(seconds); }
    void PostFrameMessage(std::uint32_t id) override {
        if (m_hooks.m_postFrameMessage)
            m_hooks.m_postFrameMessage(id);
    }

private:
    RemoteFileService& m_service;
    LinkHoldTime& m_holdTime;
    ModuleAppHooks m_hooks;
    std::atomic<std::uint32_t> m_ownId{0x4D000000};
};

} // namespace pontix
