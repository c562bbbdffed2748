#pragma once

#include <string>

namespace pontix {

// The module host as the command service uses it.
class ServiceModuleHost {
public:
    virtual ~ServiceModuleHost() = default;
    // Hands the named module its start command unless a module command is running; false
    // when one is.
    virtual bool InvokeModule(const std::string& moduleName, const std::string& startMethod) = 0;
    virtual void RescanModules() = 0;
};

} // namespace pontix
