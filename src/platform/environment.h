#pragma once

#include <optional>
#include <string>

// Environment variables, so that no layer above the platform needs the C library for them.
// Setting a variable is not safe while another thread reads the environment: set them at
// start-up (or in tests) only.
namespace pontix::platform {

// The value, or nothing when the variable is not set.
std::optional<std::string> GetEnv(const std::string& name);

// The value, or nothing when the variable is unset or empty (the common case for paths).
std::optional<std::string> GetNonEmptyEnv(const std::string& name);

// Sets (replacing) or removes a variable; false (last error 87) for an invalid name.
bool SetEnv(const std::string& name, const std::string& value);
bool UnsetEnv(const std::string& name);

} // namespace pontix::platform
