#include "pontix/system_remote_request_host.h"

#include "modules/module_path_list.h"
#include "platform/ascii_text.h"
#include "platform/folders.h"
#include "platform/system_identity.h"
#include "platform/text_encoding.h"
#include "platform/user_account.h"

namespace pontix {

std::string SystemRemoteRequestHost::ComposeSystemInfoText() {
    return m_composer.Compose("", "", true);
}

bool SystemRemoteRequestHost::MoveToTrash(const std::vector<std::u16string>& paths) {
    bool allMoved = true;
    for (const auto& path : paths) {
        const auto outcome = m_files.MoveToTrash(path);
        if (!outcome)
            allMoved = false;
        else if (*outcome == platform::TrashOutcome::Deleted)
            PX_TRACE(m_trace, TraceChannel::General, "PX::no trash for %s: deleted for good",
                     platform::AnsiFromUtf16(path).c_str());
    }
    return allMoved;
}

std::pair<std::string, std::string> SystemRemoteRequestHost::LogonUser() {
    return {platform::ComputerName(), platform::CurrentUserName()};
}

bool SystemRemoteRequestHost::CheckCredentials(const std::string& domain, const std::string& user,
                                               const std::string& password) {
    if (!domain.empty() && domain != "." && !platform::SameName(domain, platform::ComputerName()))
        return false;
    return platform::CheckUserPassword(user, password);
}

bool SystemRemoteRequestHost::UserIsAdministrator() {
    return platform::CurrentUserIsAdministrator();
}

std::string SystemRemoteRequestHost::ProgramFolder() {
    return platform::ProgramFolder();
}

bool SystemRemoteRequestHost::AcceptRemoteRun() {
    return AcceptedByUser(m_registry, kAcceptRemoteRunValue);
}

} // namespace pontix
