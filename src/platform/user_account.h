#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The user this program runs as: name, groups, administrator rights and password checks.
namespace pontix::platform {

// The login name of the effective user; empty when the system cannot tell.
std::string CurrentUserName();

// The names of the effective user's groups, its primary group first.
std::vector<std::string> CurrentUserGroupNames();

// Administrators on Linux: root, or a member of one of the groups that may use sudo
// (sudo, wheel, admin).
bool IsAdministratorGroupMember(uint32_t uid, const std::vector<std::string>& groups);
bool CurrentUserIsAdministrator();

// Checks a user's password through the system's authentication (PAM) without opening a
// session or changing the account. An unprivileged process can only check its own user's
// password; any other user is refused. The password is never logged.
bool CheckUserPassword(const std::string& user, const std::string& password);

} // namespace pontix::platform
