#pragma once

#include "app/registry_access.h"

#include <string>

namespace pontix {

// Where the service leaves replies and states for client programs that read the registry.
inline constexpr const char* kRegistryReplyKey = "Software\\Pontix";
inline constexpr const char* kRegistryStateKey = "Software\\Pontix\\6611";
inline constexpr const char* kRegistrySuiteKey = "Software\\Zev\\Kestrune";

// Writes a text value under HKEY_CURRENT_USER, creating the key when missing.
inline bool WriteUserText(RegistryAccess& registry, const std::string& key, const std::string& name,
                          const std::string& value) {
    return registry.CreateKey(RegistryHive::CurrentUser, key) &&
           registry.WriteText(RegistryHive::CurrentUser, key, name, value);
}

} // namespace pontix
