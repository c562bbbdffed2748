#include "modules/module_path_list.h"

#include "app/user_settings.h"
#include "modules/module_text.h"

#include <algorithm>
#include <cstdio>

namespace pontix {

namespace {

std::string ValueName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "ModulesPath%03d", number);
    return name;
}

} // namespace

std::string ModuleRegistrationKey() {
    return UserSettingsKey() + "\\AdvanceFunctionModules";
}

void CModulePathList::ReadRegistration(std::vector<ModulePath>& load,
                                       std::vector<ModulePath>& unload) {
    const std::string key = ModuleRegistrationKey();
    std::vector<ModulePath> read;
    for (int number = kFirstNumber; number <= kLastNumber; ++number) {
        auto value = m_registry.ReadText(RegistryHive::CurrentUser, key, ValueName(number));
        if (!value) {
            // Read whatever the type: a number stands as its decimal text.
            if (auto dword =
                    m_registry.ReadDword(RegistryHive::CurrentUser, key, ValueName(number)))
                value = std::to_string(*dword);
        }
        if (!value)
            continue;
        if (value->size() > kMaxPathBytes)
            value->resize(kMaxPathBytes);
        if (PassesQrnTest(*value))
            read.push_back({number, *value});
    }

    std::lock_guard lock(m_lock);
    if (!m_known.empty()) {
        m_removed.clear();
        std::erase_if(m_known, [&](const Known& known) {
            const bool gone = std::none_of(read.begin(), read.end(), [&](const ModulePath& r) {
                return r.m_number == known.m_number;
            });
            if (gone)
                m_removed.push_back({known.m_number, known.m_path});
            return gone;
        });
    }
    for (const ModulePath& entry : read) {
        auto at = std::find_if(m_known.begin(), m_known.end(),
                               [&](const Known& k) { return k.m_number >= entry.m_number; });
        if (at != m_known.end() && at->m_number == entry.m_number) {
            at->m_path = entry.m_path;
            at->m_offered = true;
        } else {
            m_known.insert(at, Known{entry.m_number, entry.m_path, true});
        }
    }
    load.clear();
    for (const Known& known : m_known)
        if (known.m_offered)
            load.push_back({known.m_number, known.m_path});
    unload = m_removed;
}

bool CModulePathList::RegisterModulePath(const std::string& path) {
    const std::string key = ModuleRegistrationKey();
    if (!m_registry.CreateKey(RegistryHive::CurrentUser, key))
        return false;
    return m_registry.WriteText(RegistryHive::CurrentUser, key,
                                ValueName(ModuleNumberFromName(path)), path);
}

bool AcceptedByUser(RegistryAccess& registry, const char* valueName) {
    const auto value =
        registry.ReadDword(RegistryHive::CurrentUser, ModuleRegistrationKey(), valueName);
    return value && *value == 1;
}

bool CModulePathList::AcceptRemoteModules() {
    return AcceptedByUser(m_registry, kAcceptRemoteModulesValue);
}

void CModulePathList::Clear() {
    std::lock_guard lock(m_lock);
    m_known.clear();
    m_removed.clear();
}

} // namespace pontix
