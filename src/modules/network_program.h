#pragma once

// The suite's network-mode program kept in step with the other PC's: the other PC reports
// its program and version ("LocalNetworkInformation"); a newer one is fetched into the
// temporary folder (who id 0x8001), and once it has arrived it becomes this PC's program
// (copied to "Arvelle\<version>" and named by "NetworkInstallationPath") only when the
// user lets programs from the other PC in: the DWORD AcceptRemoteModules is 1. Otherwise
// it stays in the temporary folder, and the trace says so.

#include "app/registry_access.h"
#include "app/trace.h"
#include "modules/module_downloads.h"
#include "modules/module_path_list.h"
#include "platform/file_system.h"
#include "platform/version.h"

#include <functional>
#include <string>

namespace pontix {

struct NetworkProgramOptions {
    // Windows-form folders: where the fetched file lands, and the folder that holds
    // "Arvelle\<version>".
    std::string m_temporaryFolder;
    std::string m_installBaseFolder;
    // Told the new path once "NetworkInstallationPath" names it.
    std::function<void(const std::string& windowsPath)> m_installed;
};

class NetworkProgramFetch {
public:
    NetworkProgramFetch(Trace& trace, RegistryAccess& registry, const platform::FileSystem& files,
                        CModulePathList& paths, ModuleDownloads& downloads,
                        NetworkProgramOptions options);

    // The ExtraXmlParam text of "LocalNetworkInformation"; true when a fetch was asked.
    bool CheckRemoteNetworkInfo(const std::string& text);
    // A fetched file (Windows form) has arrived; true when it was installed.
    bool InstallNetworkProgram(const std::string& localPath);

    // The version of the file a Windows-form path names (0.0.0.0 when it has none).
    platform::VersionQuad FileVersion(const std::string& windowsPath) const;
    // The version of the program "NetworkInstallationPath" names now.
    platform::VersionQuad InstalledVersion() const;

private:
    bool CopyInto(const std::string& source, const std::string& target) const;

    Trace& m_trace;
    RegistryAccess& m_registry;
    const platform::FileSystem& m_files;
    CModulePathList& m_paths;
    ModuleDownloads& m_downloads;
    NetworkProgramOptions m_options;
};

} // namespace pontix
