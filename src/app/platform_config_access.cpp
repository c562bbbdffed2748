#include "app/platform_config_access.h"

#include "platform/native_file_ops.h"
#include "platform/profile_ini.h"

namespace pontix {

namespace {

platform::Hive ToPlatform(RegistryHive hive) {
    return hive == RegistryHive::CurrentUser ? platform::Hive::CurrentUser
                                             : platform::Hive::LocalMachine;
}

} // namespace

bool PlatformRegistryAccess::KeyExists(RegistryHive hive, const std::string& key) {
    return m_registry.OpenKey(ToPlatform(hive), key, false).has_value();
}

bool PlatformRegistryAccess::CreateKey(RegistryHive hive, const std::string& key) {
    return m_registry.OpenKey(ToPlatform(hive), key, true).has_value();
}

std::optional<std::string> PlatformRegistryAccess::ReadText(RegistryHive hive,
                                                            const std::string& key,
                                                            const std::string& name) {
    auto opened = m_registry.OpenKey(ToPlatform(hive), key, false);
    std::string value;
    if (!opened || !opened->ReadText(name, value))
        return std::nullopt;
    return value;
}

std::optional<uint32_t> PlatformRegistryAccess::ReadDword(RegistryHive hive, const std::string& key,
                                                          const std::string& name) {
    auto opened = m_registry.OpenKey(ToPlatform(hive), key, false);
    uint32_t value = 0;
    if (!opened || !opened->ReadDword(name, value))
        return std::nullopt;
    return value;
}

bool PlatformRegistryAccess::WriteText(RegistryHive hive, const std::string& key,
                                       const std::string& name, const std::string& value) {
    auto opened = m_registry.OpenKey(ToPlatform(hive), key, false);
    return opened && opened->WriteText(name, value);
}

bool PlatformRegistryAccess::WriteDword(RegistryHive hive, const std::string& key,
                                        const std::string& name, uint32_t value) {
    auto opened = m_registry.OpenKey(ToPlatform(hive), key, false);
    return opened && opened->WriteDword(name, value);
}

std::string PlatformProfileAccess::ReadString(const std::string& file, const std::string& section,
                                              const std::string& key, size_t maxChars) {
    return platform::ReadProfileString(file, section, key, {}, maxChars + 1);
}

bool PlatformProfileAccess::FileExists(const std::string& file) {
    return platform::native::GetAttributes(file) != platform::kInvalidFileAttributes;
}

} // namespace pontix
