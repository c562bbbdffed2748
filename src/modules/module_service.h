#pragma once

// The plug-in modules of one instance, wired together: the module host (theLibAgent), its
// registration mirror, the merged menu, the message router and the module downloads. The
// program creates one and calls it from the places named at each function.

#include "app/registry_access.h"
#include "app/trace.h"
#include "modules/dyn_menu.h"
#include "modules/lib_agent.h"
#include "modules/module_downloads.h"
#include "modules/module_link.h"
#include "modules/module_path_list.h"
#include "modules/module_router.h"
#include "modules/network_program.h"
#include "platform/file_system.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace pontix {

struct ModuleServiceOptions {
    // Windows-form folder below which modules fetched from the other PC are kept.
    std::string m_fetchBaseFolder;
    // Pause before each failed module is destroyed.
    std::uint32_t m_releasePauseMs = 0;
    // Windows-form folder into which the other PC's network-mode program is fetched.
    std::string m_temporaryFolder;
    // Told the new "NetworkInstallationPath" once a fetched network-mode program is installed.
    std::function<void(const std::string& windowsPath)> m_networkProgramInstalled;
};

class ModuleService {
public:
    ModuleService(Trace& trace, RegistryAccess& registry, const platform::FileSystem& files,
                  ModuleLink& link, ModuleServiceOptions options);
    ~ModuleService();
    ModuleService(const ModuleService&) = delete;
    ModuleService& operator=(const ModuleService&) = delete;

    // Start-up: writes the built-in module into the (native) folder and remembers it. An
    // empty image writes nothing and the program runs without a built-in module.
    bool ExtractBuiltInModule(const std::string& nativeFolder,
                              std::span<const unsigned char> image);

    // The link came up (the other PC answered the login): scan and load, tell the modules
    // where the drives are, and send this PC's module list to the other PC.
    void OnLinkUp();
    // "NP_Cmd_Rescan_Dll_Module".
    void RescanModules();
    // Window message 4037 (a module asked with "ReloadAllLibrary"): drop the menus and the
    // running command, unload everything, wait, load again with the menus.
    void ReloadModules();
    // Window message 4033.
    void ReleaseFailed() { m_agent.ReleaseFailed(); }
    // Closing the main frame and the program's end: the modules hear "SkarrowQuit" (each
    // gets a moment to take it) and are unloaded.
    void Shutdown(std::uint32_t pauseMs = 0);

    // ---- the kernels' calls (KernelHost)
    bool ModuleData(const std::string& moduleName, const std::string& xml);
    void ModuleNotice(std::uint16_t whoId, const std::string& xml);
    void ModuleFetchFile(std::uint16_t whoId, const std::u16string& localPath);
    void ModuleFetchDone(std::uint16_t whoId, bool ok);
    // True when the text was the other PC's module list or network-mode program.
    bool ExtraXml(const std::string& xml);

    // ---- the link's calls (LinkHooks)
    bool ModuleCommandRunning() const { return (m_router.RunningModuleId() & 0x1000) != 0; }
    bool SendModules(const std::string& xml);

    // ---- the pipe service and the front end
    bool InvokeDllModule(const std::string& moduleName, const std::string& command) {
        return m_router.InvokeDllModule(moduleName, command);
    }
    void ChooseCommand(std::uint32_t commandId) { m_router.ChooseCommand(commandId); }

    CLibAgent& Agent() { return m_agent; }
    DynamicMenu& Menu() { return m_menu; }
    ModuleRouter& Router() { return m_router; }
    GroupIdMap& GroupIds() { return m_lstGpIdMap; }
    CModulePathList& Paths() { return m_paths; }
    NetworkProgramFetch& NetworkProgram() { return m_networkProgram; }

    // The ExtraXml text that tells the other PC which modules run here.
    std::string LocalLibraryInformationText() const;

private:
    class Events : public ModuleHostEvents {
    public:
        explicit Events(ModuleService& service) : m_service(service) {}
        void HandleLibData(const std::string& moduleName, const std::string& text) override {
            m_service.m_router.HandleLibData(moduleName, text);
        }
        bool FetchModules(const std::vector<std::pair<std::string, std::string>>& pairs) override {
            return m_service.m_downloads.FetchModules(pairs);
        }

    private:
        ModuleService& m_service;
    };

    std::optional<std::string> NativePath(const std::string& path) const;
    bool CreateWindowsFolder(const std::string& folder) const;
    void SendDriveMap();

    Trace& m_trace;
    const platform::FileSystem& m_files;
    ModuleLink& m_link;
    CModulePathList m_paths;
    DynamicMenu m_menu;
    GroupIdMap m_lstGpIdMap;
    CLibAgent m_agent;
    ModuleDownloads m_downloads;
    ModuleRouter m_router;
    NetworkProgramFetch m_networkProgram;
    Events m_events;
};

} // namespace pontix
