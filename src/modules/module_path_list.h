#pragma once

// CModulePathList: the program's mirror of the module registration in the registry, and
// the registration itself ("ModulesPath%03d" values under the registration key).

#include "app/registry_access.h"

#include <mutex>
#include <string>
#include <vector>

namespace pontix {

// HKEY_CURRENT_USER "Software\Pontix\6611\Pontix\AdvanceFunctionModules".
std::string ModuleRegistrationKey();

// Value next to the registration: 1 lets modules fetched from the other PC be loaded.
inline constexpr const char* kAcceptRemoteModulesValue = "AcceptRemoteModules";
// Value next to the registration: 1 lets the other PC start programs on this PC.
inline constexpr const char* kAcceptRemoteRunValue = "AcceptRemoteRun";

// Whether that DWORD next to the registration is 1 (missing: 0).
bool AcceptedByUser(RegistryAccess& registry, const char* valueName);

struct ModulePath {
    int m_number = 0;
    std::string m_path;
    bool operator==(const ModulePath&) const = default;
};

class CModulePathList {
public:
    static constexpr int kFirstNumber = 10;
    static constexpr int kLastNumber = 998;
    static constexpr std::size_t kMaxPathBytes = 2'048;

    explicit CModulePathList(RegistryAccess& registry) : m_registry(registry) {}

    // Reads the registration (numbers 10 to 998, file names passing the "QRN" test) and
    // updates the mirror: the modules to load and those that disappeared, both in number
    // order.
    void ReadRegistration(std::vector<ModulePath>& load, std::vector<ModulePath>& unload);

    // Writes the path as "ModulesPath%03d" of the first number in its file name; false when
    // the key cannot be made or the value not written.
    bool RegisterModulePath(const std::string& path);

    bool AcceptRemoteModules();

    // Empties both lists, so that the next scan offers every registered path anew.
    void Clear();

private:
    struct Known {
        int m_number = 0;
        std::string m_path;
        bool m_offered = false;
    };

    RegistryAccess& m_registry;
    std::mutex m_lock;
    std::vector<Known> m_known;
    std::vector<ModulePath> m_removed;
};

} // namespace pontix
