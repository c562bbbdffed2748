#include "app/user_settings.h"

namespace pontix {

std::string UserSettingsKey() {
    return "Software\\Pontix\\6611\\Pontix";
}

UserSettings::UserSettings(RegistryAccess& registry,
                           std::function<bool(const std::string&)> pathExists)
    : m_registry(registry), m_pathExists(std::move(pathExists)) {}

std::optional<std::string> UserSettings::ReadText(const char* name) {
    auto value = m_registry.ReadText(RegistryHive::CurrentUser, UserSettingsKey(), name);
    if (value && value->size() >= kTextBufferBytes)
        return std::nullopt;
    return value;
}

void UserSettings::Load() {
    const std::string key = UserSettingsKey();
    if (!m_registry.KeyExists(RegistryHive::CurrentUser, key)) {
        if (m_registry.CreateKey(RegistryHive::CurrentUser, key)) {
            m_registry.WriteText(RegistryHive::CurrentUser, key, "LastFolderAccessHex", "");
            m_registry.WriteDword(RegistryHive::CurrentUser, key, "ReadOnlyFlag", 0);
        }
        m_networkInstallationPath.clear();
        return;
    }
    if (auto folder = ReadText("LastFolderAccessHex"))
        m_lastFolderAccessHex = *folder;
    // Each run starts writable: a read-only choice is made for one run (the explorer's
    // Setup dialog, or the command line), so a stored one from an earlier run is reset.
    m_readOnly = false;
    const auto flag = m_registry.ReadDword(RegistryHive::CurrentUser, key, "ReadOnlyFlag");
    if (!flag || *flag != 0)
        m_registry.WriteDword(RegistryHive::CurrentUser, key, "ReadOnlyFlag", 0);
    ReadNetworkInstallationPath();
}

void UserSettings::ReadNetworkInstallationPath() {
    m_networkInstallationPath.clear();
    if (!m_registry.KeyExists(RegistryHive::CurrentUser, UserSettingsKey()))
        return;
    auto path = ReadText("NetworkInstallationPath");
    if (path && !path->empty() && m_pathExists && m_pathExists(*path))
        m_networkInstallationPath = *path;
}

std::string UserSettings::ReadNetworkServers() {
    return ReadText("NetworkServers").value_or("");
}

bool UserSettings::WriteReadOnlyFlag(bool readOnly) {
    m_readOnly = readOnly;
    return m_registry.WriteDword(RegistryHive::CurrentUser, UserSettingsKey(), "ReadOnlyFlag",
                                 readOnly ? 1 : 0);
}

bool UserSettings::WriteLastFolderAccessHex(const std::string& text) {
    m_lastFolderAccessHex = text;
    return m_registry.WriteText(RegistryHive::CurrentUser, UserSettingsKey(), "LastFolderAccessHex",
                                text);
}

} // namespace pontix
