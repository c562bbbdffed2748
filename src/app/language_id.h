#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pontix {

inline constexpr uint16_t kLanguageEnglishUs = 0x0409;

// The Windows language identifier of a POSIX locale name ("de_DE.UTF-8", "fr_CA@euro",
// "ja"): language and territory first, then the language's primary form; 0x0409 when the
// locale is unknown, "C" or "POSIX".
uint16_t LanguageIdFromLocale(std::string_view locale);

// The user's interface language: the first set of LC_ALL, LC_MESSAGES and LANG, read
// through getEnv (nothing when unset or empty).
uint16_t
UserLanguageId(const std::function<std::optional<std::string>(const std::string&)>& getEnv);

} // namespace pontix
