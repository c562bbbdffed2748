#pragma once

// What the forwarding of the other PC's requests asks of this PC, on Linux: the system
// information, the freedesktop Trash (or a plain delete where a volume has none), the user's
// account and this program's folder.

#include "app/registry_access.h"
#include "app/trace.h"
#include "pipe/server_node_notify.h"
#include "platform/file_system.h"
#include "sysinfo/system_info.h"

namespace pontix {

class SystemRemoteRequestHost : public RemoteRequestHost {
public:
    SystemRemoteRequestHost(const platform::FileSystem& files, SystemInfoComposer& composer,
                            RegistryAccess& registry, Trace& trace)
        : m_files(files), m_composer(composer), m_registry(registry), m_trace(trace) {}

    std::string ComposeSystemInfoText() override;
    bool MoveToTrash(const std::vector<std::u16string>& paths) override;
    // Linux has no domains: the computer name stands for it.
    std::pair<std::string, std::string> LogonUser() override;
    // Only this PC's own accounts are known: a domain other than the computer name (or
    // empty) is refused.
    bool CheckCredentials(const std::string& domain, const std::string& user,
                          const std::string& password) override;
    bool UserIsAdministrator() override;
    std::string ProgramFolder() override;
    // The DWORD "AcceptRemoteRun" beside the module registrations is 1.
    bool AcceptRemoteRun() override;

private:
    const platform::FileSystem& m_files;
    SystemInfoComposer& m_composer;
    RegistryAccess& m_registry;
    Trace& m_trace;
};

} // namespace pontix
