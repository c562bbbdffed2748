#pragma once

// CLibAgent: the module host. Loads the registered modules and the built-in one, runs one
// polling thread per module, queues texts for modules, unloads and reloads them, and keeps
// them in step with the modules of the other PC.

#include "app/trace.h"
#include "modules/dyn_menu.h"
#include "modules/dynamic_lib.h"
#include "modules/module_path_list.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace pontix {

// Where module texts go (HandleLibData) and how module files are fetched from the other PC.
class ModuleHostEvents {
public:
    virtual ~ModuleHostEvents() = default;
    virtual void HandleLibData(const std::string& moduleName, const std::string& text) = 0;
    // Fetches (path on the other PC, local Windows path) pairs; false when nothing was asked.
    virtual bool FetchModules(const std::vector<std::pair<std::string, std::string>>& pairs) = 0;
};

struct ModuleHostOptions {
    // Module path (Windows form or native) to the native path to load.
    ModulePathResolver m_resolve;
    // Makes a folder (Windows form) with its parents; false when it cannot.
    std::function<bool(const std::string& windowsFolder)> m_createFolder;
    // Windows-form folder that modules fetched from the other PC go below ("Arvelle\x.y.z.w").
    std::string m_fetchBaseFolder;
    // Pause before each failed module is destroyed (the legacy mode's 500 ms).
    std::uint32_t m_releasePauseMs = 0;
};

class CLibAgent {
public:
    static constexpr int kBuiltInNumber = 1;
    static constexpr const char* kBuiltInFileName = "QRN001.DLL";

    CLibAgent(Trace& trace, CModulePathList& paths, DynamicMenu& menu, ModuleHostOptions options);
    ~CLibAgent();
    CLibAgent(const CLibAgent&) = delete;
    CLibAgent& operator=(const CLibAgent&) = delete;

    // Set once, before the first load.
    void SetEvents(ModuleHostEvents* events) { m_events = events; }

    // ---- the application's scans
    void SetBuiltInPath(const std::string& path);
    std::string BuiltInPath() const;
    void DoScanDynamicLib(int& toLoad, int& toUnload);
    void RescanModules();

    // ---- host operations
    // A module of that file name that is loaded already is not loaded again (its version is
    // read anew and its menu given again).
    bool LoadLib(const std::string& path, int moduleNumber, std::string& menuText);
    void FreeLib(const std::string& fileName);
    void FreeAll(std::uint32_t pauseMs);
    void ReleaseFailed();
    void ReloadAll();
    bool SendToLib(const std::string& fileName, const std::string& text);
    bool SendToLibById(std::uint16_t moduleId, const std::string& text);
    void BroadcastToLibs(const std::string& text, bool& anyLoaded);
    // Waits up to boundMs until every loaded module has taken the texts queued for it; the
    // file names of those that did.
    std::vector<std::string> WaitInputsTaken(std::uint32_t boundMs) const;
    bool GetLibId(const std::string& fileName, std::uint16_t& moduleId) const;
    void CheckRemoteLibInfo(const std::string& text);
    void OnModuleFetched(const std::string& localPath);

    // ---- what others ask
    struct LoadedModule {
        std::string m_fileName;
        std::string m_path;
        std::uint16_t m_moduleId = 0;
        platform::VersionQuad m_version{};
        bool m_updating = false;
    };
    std::vector<LoadedModule> LoadedModules() const;
    std::size_t FailedCount() const;
    std::vector<std::string> PendingFetches() const;
    // "<LibInfo000><DllName>..</DllName><DllVersion>1,0,0,0</DllVersion></LibInfo000>..."
    // for the loaded modules, as the other PC reads it; paths through toWindows.
    std::string LocalLibraryInformation(
        const std::function<std::optional<std::string>(const std::string&)>& toWindows) const;

private:
    void ThreadBody(std::uint16_t registration);
    bool RegistrationExists(std::uint16_t registration) const;
    std::shared_ptr<CDynamicLib> FindByName(const std::string& fileName) const;
    void Scan(bool withCounts, bool reloadBuiltIn, int* toLoad, int* toUnload);

    Trace& m_trace;
    CModulePathList& m_paths;
    DynamicMenu& m_menu;
    ModuleHostOptions m_options;
    ModuleHostEvents* m_events = nullptr;

    // One scan at a time (the login's scan may meet a rescan of a client program or a
    // fetch's reload), and one load at a time, so that a module is never loaded twice.
    std::mutex m_scanLock;
    std::mutex m_loadLock;

    mutable std::mutex m_builtInLock;
    std::string m_builtInPath;

    mutable std::mutex m_listLock; // the module list
    std::vector<std::shared_ptr<CDynamicLib>> m_modules;

    struct Registration {
        std::uint16_t m_number = 0;
        std::string m_fileName;
    };
    mutable std::mutex m_registrationLock;
    std::vector<Registration> m_registrations;
    std::uint16_t m_nextRegistration = 0;

    mutable std::mutex m_failedLock;
    std::vector<std::shared_ptr<CDynamicLib>> m_failed;

    mutable std::mutex m_pendingLock;
    std::vector<std::string> m_pendingFetch;
};

} // namespace pontix
