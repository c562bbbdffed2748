#include "platform/user_account.h"

#include "platform/process.h"

#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <security/pam_appl.h>
#include <unistd.h>

namespace pontix::platform {

namespace {

std::string GroupName(gid_t gid) {
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    return found->gr_name;
}

struct PamSecret {
    const std::string* password;
};

int AnswerWithPassword(int count, const pam_message** messages, pam_response** responses,
                       void* data) {
    if (count <= 0 || count > PAM_MAX_NUM_MSG)
        return PAM_CONV_ERR;
    auto* answers =
        static_cast<pam_response*>(std::calloc(static_cast<size_t>(count), sizeof(pam_response)));
    if (!answers)
        return PAM_BUF_ERR;
    const auto* secret = static_cast<PamSecret*>(data);
    for (int i = 0; i < count; ++i) {
        const int style = messages[i]->msg_style;
        if (style == PAM_PROMPT_ECHO_OFF || style == PAM_PROMPT_ECHO_ON)
            answers[i].resp = strdup(secret->password->c_str());
    }
    *responses = answers;
    return PAM_SUCCESS;
}

} // namespace

std::string CurrentUserName() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    return found->pw_name;
}

std::vector<std::string> CurrentUserGroupNames() {
    std::vector<std::string> names;
    const std::string primary = GroupName(getegid());
    if (!primary.empty())
        names.push_back(primary);
    const int count = getgroups(0, nullptr);
    if (count <= 0)
        return names;
    std::vector<gid_t> gids(static_cast<size_t>(count));
    const int got = getgroups(count, gids.data());
    for (int i = 0; i < got; ++i) {
        if (gids[static_cast<size_t>(i)] == getegid())
            continue;
        const std::string name = GroupName(gids[static_cast<size_t>(i)]);
        if (!name.empty())
            names.push_back(name);
    }
    return names;
}

bool IsAdministratorGroupMember(uint32_t uid, const std::vector<std::string>& groups) {
    if (uid == 0)
        return true;
    for (const auto& group : groups)
        if (group == "sudo" || group == "wheel" || group == "admin")
            return true;
    return false;
}

bool CurrentUserIsAdministrator() {
    return IsAdministratorGroupMember(CurrentUserId(), CurrentUserGroupNames());
}

bool CheckUserPassword(const std::string& user, const std::string& password) {
    if (user.empty() || password.empty())
        return false;
    PamSecret secret{&password};
    const pam_conv conversation{&AnswerWithPassword, &secret};
    pam_handle_t* handle = nullptr;
    // "other" is the system's default policy for programs without one of their own.
    if (pam_start("other", user.c_str(), &conversation, &handle) != PAM_SUCCESS)
        return false;
    int result = pam_authenticate(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
    if (result == PAM_SUCCESS)
        result = pam_acct_mgmt(handle, PAM_SILENT);
    pam_end(handle, result);
    return result == PAM_SUCCESS;
}

} // namespace pontix::platform
