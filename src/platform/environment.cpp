#include "platform/environment.h"

#include "platform/win32_error.h"

#include <cerrno>
#include <cstdlib>

namespace pontix::platform {

namespace {
bool IsValidName(const std::string& name) {
    return !name.empty() && name.find('=') == std::string::npos &&
           name.find('\0') == std::string::npos;
}
} // namespace

std::optional<std::string> GetEnv(const std::string& name) {
    if (!IsValidName(name))
        return std::nullopt;
    const char* value = std::getenv(name.c_str());
    if (!value)
        return std::nullopt;
    return std::string(value);
}

std::optional<std::string> GetNonEmptyEnv(const std::string& name) {
    auto value = GetEnv(name);
    if (value && value->empty())
        return std::nullopt;
    return value;
}

bool SetEnv(const std::string& name, const std::string& value) {
    if (!IsValidName(name) || value.find('\0') != std::string::npos) {
        SetLastError(win32::kInvalidParameter);
        return false;
    }
    if (::setenv(name.c_str(), value.c_str(), 1) != 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

bool UnsetEnv(const std::string& name) {
    if (!IsValidName(name)) {
        SetLastError(win32::kInvalidParameter);
        return false;
    }
    if (::unsetenv(name.c_str()) != 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

} // namespace pontix::platform
