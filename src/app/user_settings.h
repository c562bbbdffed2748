#pragma once

#include "app/registry_access.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace pontix {

// HKEY_CURRENT_USER "Software\Pontix\6611\Pontix".
std::string UserSettingsKey();

// The per-user settings: the last folder of the file list, "Local Export as Read Only" and
// the network-mode program of the suite.
class UserSettings {
public:
    // pathExists tells whether a Windows-form path names something on this PC.
    UserSettings(RegistryAccess& registry, std::function<bool(const std::string&)> pathExists);

    // Start-up: creates the key with an empty "LastFolderAccessHex" and "ReadOnlyFlag" 0
    // when it is missing, else reads "LastFolderAccessHex" and "NetworkInstallationPath" (a
    // missing value keeps its default) and resets "ReadOnlyFlag" to 0: every run starts
    // writable.
    void Load();
    // Re-reads "NetworkInstallationPath": taken only when the key and value exist and the
    // path exists; otherwise it is empty.
    void ReadNetworkInstallationPath();

    bool WriteReadOnlyFlag(bool readOnly);
    bool WriteLastFolderAccessHex(const std::string& text);
    // The last folder kept for this run only (a folder the registry does not remember).
    void SetLastFolderAccessHex(const std::string& text) { m_lastFolderAccessHex = text; }

    const std::string& LastFolderAccessHex() const { return m_lastFolderAccessHex; }
    bool ReadOnly() const { return m_readOnly; }
    const std::string& NetworkInstallationPath() const { return m_networkInstallationPath; }
    // "NetworkServers": the computers Network Neighbor shows besides those the network
    // reports, as the person wrote them (read each time, so a change shows at the next
    // listing); empty when missing.
    std::string ReadNetworkServers();

    // Text values are read into buffers of this many bytes, the terminator included; a
    // longer value does not fit and counts as missing.
    static constexpr size_t kTextBufferBytes = 2048;

private:
    std::optional<std::string> ReadText(const char* name);

    RegistryAccess& m_registry;
    std::function<bool(const std::string&)> m_pathExists;
    std::string m_lastFolderAccessHex;
    bool m_readOnly = false;
    std::string m_networkInstallationPath;
};

} // namespace pontix
