#pragma once

#include "app/profile_access.h"
#include "app/registry_access.h"
#include "platform/registry.h"

#include <string>

namespace pontix {

// The registry of one configuration folder, through the platform's hive files.
class PlatformRegistryAccess : public RegistryAccess {
public:
    explicit PlatformRegistryAccess(std::string configFolder)
        : m_registry(std::move(configFolder)) {}

    bool KeyExists(RegistryHive hive, const std::string& key) override;
    bool CreateKey(RegistryHive hive, const std::string& key) override;
    std::optional<std::string> ReadText(RegistryHive hive, const std::string& key,
                                        const std::string& name) override;
    std::optional<uint32_t> ReadDword(RegistryHive hive, const std::string& key,
                                      const std::string& name) override;
    bool WriteText(RegistryHive hive, const std::string& key, const std::string& name,
                   const std::string& value) override;
    bool WriteDword(RegistryHive hive, const std::string& key, const std::string& name,
                    uint32_t value) override;

private:
    platform::Registry m_registry;
};

// INI files read as the system function reads them (the file is read on each call).
class PlatformProfileAccess : public ProfileAccess {
public:
    std::string ReadString(const std::string& file, const std::string& section,
                           const std::string& key, size_t maxChars) override;
    bool FileExists(const std::string& file) override;
};

} // namespace pontix
