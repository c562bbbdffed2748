#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pontix {

enum class RegistryHive { CurrentUser, LocalMachine };

// The registry as configuration uses it. The platform registry (hive files in one
// configuration folder) implements it for the program; tests use an in-memory one.
class RegistryAccess {
public:
    virtual ~RegistryAccess() = default;

    virtual bool KeyExists(RegistryHive hive, const std::string& key) = 0;
    // Creates the key (and its parents) when missing; false when it cannot.
    virtual bool CreateKey(RegistryHive hive, const std::string& key) = 0;
    // Nothing when the key or value is missing or has another type.
    virtual std::optional<std::string> ReadText(RegistryHive hive, const std::string& key,
                                                const std::string& name) = 0;
    virtual std::optional<uint32_t> ReadDword(RegistryHive hive, const std::string& key,
                                              const std::string& name) = 0;
    // The key must exist; false when it does not or the write fails.
    virtual bool WriteText(RegistryHive hive, const std::string& key, const std::string& name,
                           const std::string& value) = 0;
    virtual bool WriteDword(RegistryHive hive, const std::string& key, const std::string& name,
                            uint32_t value) = 0;
};

} // namespace pontix
