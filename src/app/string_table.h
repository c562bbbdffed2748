#pragma once

#include <cstdint>
#include <string_view>

namespace pontix {

// The program's string resources: every user-visible text with its number and, where the
// language file may override it, its key. Code looks texts up through LanguageTexts
// (LoadText) and never writes them inline.
struct StringResource {
    uint32_t id;          // 0 for a text that only has a key
    std::string_view key; // "" for a text that only has a number
    std::string_view english;
};

// The entry of a key or of a number; null when unknown.
const StringResource* FindStringResource(std::string_view key);
const StringResource* FindStringResource(uint32_t id);

} // namespace pontix
