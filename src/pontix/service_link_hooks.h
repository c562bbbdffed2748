#pragma once

#include "link/link_hooks.h"
#include "modules/module_service.h"
#include "pipe/pipe_service.h"
#include "pipe/server_node_notify.h"
#include "pontix/remote_folder_store.h"

#include <atomic>

namespace pontix {

// The link's calls into the program: the file service's part goes to the file service, and
// the changes the client programs hear of go to the pipe service's notices.
class ServiceLinkHooks : public LinkHooks {
public:
    ServiceLinkHooks(LinkHooks& files, RemoteFolderStore& folders)
        : m_files(files), m_folders(folders) {}

    // The pipe service, once it exists; before that only the file service hears the link.
    void SetPipeService(PipeService* service) { m_service.store(service); }
    // The forwarding of the other PC's requests, which also tells the registered client
    // programs when the bridge is gone.
    void SetForwarding(CServerNodeNotify* forwarding) { m_forwarding.store(forwarding); }
    // The module host: it loads the modules once the other PC answered the login.
    void SetModules(ModuleService* modules) { m_modules.store(modules); }
    // The explorer window, while there is one (the headless program has none).
    void SetWindow(LinkHooks* window) { m_window.store(window); }

    void CleanFunction() override {
        if (CServerNodeNotify* forwarding = m_forwarding.load())
            forwarding->NotifyPXIsExitDueToDeviceIsRemoved();
        if (PipeService* service = m_service.load())
            service->Jobs().m_cleanedUp.store(true);
        m_files.CleanFunction();
    }
    bool QueueLogin(const std::string& lineName) override { return m_files.QueueLogin(lineName); }
    bool QueueLogout(const std::string& lineName) override { return m_files.QueueLogout(lineName); }
    void OnLoggedIn() override {
        m_files.OnLoggedIn();
        if (ModuleService* modules = m_modules.load())
            modules->OnLinkUp();
    }
    // Client programs hear "on line" once the other PC has answered the login, so that a
    // request they send at once finds the link ready.
    void OnLoginAnswered() override {
        m_files.OnLoginAnswered();
        if (PipeService* service = m_service.load())
            service->Notifier().RemoteOnline();
    }
    void EmptyKernels() override { m_files.EmptyKernels(); }
    void CompletePendingRemote(int code) override { m_files.CompletePendingRemote(code); }
    bool ProgressDialogOpen() override { return m_files.ProgressDialogOpen(); }
    void OnRemoteOffline() override {
        m_files.OnRemoteOffline();
        m_folders.Clear();
        if (PipeService* service = m_service.load())
            service->Notifier().RemoteOffline();
    }
    bool ModuleCommandRunning() override {
        if (ModuleService* modules = m_modules.load())
            return modules->ModuleCommandRunning();
        return m_files.ModuleCommandRunning();
    }
    bool SendModules(const std::string& xml) override {
        if (ModuleService* modules = m_modules.load())
            return modules->SendModules(xml);
        return m_files.SendModules(xml);
    }
    void OnNetworkModeNotice() override {
        m_files.OnNetworkModeNotice();
        if (PipeService* service = m_service.load())
            service->Notifier().DetectNetworkMode();
    }
    void NoticeBadConnection() override {
        m_files.NoticeBadConnection();
        if (PipeService* service = m_service.load())
            service->Notifier().NoticeBadConnection();
    }
    void OnEngineInService() override { m_files.OnEngineInService(); }
    void ReloadModules() override {
        if (ModuleService* modules = m_modules.load())
            modules->ReloadModules();
    }
    void SendDriveList() override { m_files.SendDriveList(); }
    std::optional<std::size_t> FillTxQueue(std::size_t limit) override {
        return m_files.FillTxQueue(limit);
    }
    void WindowMessage(const FrameMessage& message) override {
        if (LinkHooks* window = m_window.load())
            window->WindowMessage(message);
    }

private:
    std::atomic<CServerNodeNotify*> m_forwarding{nullptr};
    std::atomic<ModuleService*> m_modules{nullptr};
    std::atomic<LinkHooks*> m_window{nullptr};
    LinkHooks& m_files;
    RemoteFolderStore& m_folders;
    std::atomic<PipeService*> m_service{nullptr};
};

} // namespace pontix
