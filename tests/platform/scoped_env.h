#pragma once

#include "platform/environment.h"

#include <optional>
#include <string>

namespace pontix::test {

// Sets (or removes) an environment variable for the life of the object, then restores it.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value)
        : m_name(std::move(name)), m_saved(platform::GetEnv(m_name)) {
        if (value)
            platform::SetEnv(m_name, *value);
        else
            platform::UnsetEnv(m_name);
    }
    ~ScopedEnv() {
        if (m_saved)
            platform::SetEnv(m_name, *m_saved);
        else
            platform::UnsetEnv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_saved;
};

} // namespace pontix::test
