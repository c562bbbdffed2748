#include "platform/process.h"
#include "platform/user_account.h"

#include <gtest/gtest.h>

namespace pontix::platform {
namespace {

TEST(UserAccount, NamesTheRunningUserAndGroups) {
    EXPECT_FALSE(CurrentUserName().empty());
    EXPECT_FALSE(CurrentUserGroupNames().empty());
    EXPECT_EQ(CurrentUserIsAdministrator(),
              IsAdministratorGroupMember(CurrentUserId(), CurrentUserGroupNames()));
}

TEST(UserAccount, AdministratorsAreRootAndTheSudoGroups) {
    const struct {
        uint32_t uid;
        std::vector<std::string> groups;
        bool administrator;
    } cases[] = {
        {0, {}, true},
        {1000, {"users", "sudo"}, true},
        {1000, {"wheel"}, true},
        {1000, {"admin"}, true},
        {1000, {"users", "adm", "sudoers"}, false},
        {1000, {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAdministratorGroupMember(c.uid, c.groups), c.administrator) << c.uid;
}

TEST(UserAccount, WrongOrEmptyCredentialsAreRefused) {
    EXPECT_FALSE(CheckUserPassword("", "x"));
    EXPECT_FALSE(CheckUserPassword(CurrentUserName(), ""));
    EXPECT_FALSE(CheckUserPassword("no-such-user-pontix", "secret"));
    EXPECT_FALSE(CheckUserPassword(CurrentUserName(), "certainly not the password \x01"));
}

} // namespace
} // namespace pontix::platform
