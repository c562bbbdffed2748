#pragma once

// What the forwarding of the other PC's requests asks of this PC, on Linux: the system
// information, the freedesktop Trash (or a plain delete where a volume has none), the user's
// account and this program's folder.

#include "app/trace.h"
#include "pipe/server_node_notify.h"
#include "platform/file_system.h"
#include "sysinfo/system_info.h"

namespace pontix {

class SystemRemoteRequestHost : public RemoteRequestHost {
public:
    SystemRemoteRequestHost(const platform::FileSystem& files, SystemInfoComposer& composer,
                            Trace& trace)
        : m_files(files), m_composer(composer), m_trace(trace) {}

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

private:
    const platform::FileSystem& m_files;
    SystemInfoComposer& m_composer;
    Trace& m_trace;
};

} // namespace pontix
