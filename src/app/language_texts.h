#pragma once

#include "app/profile_access.h"
#include "app/trace.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace pontix {

// The user-visible texts: "PontixLang.ini" beside the program (with its common file)
// overrides the program's string resources by key.
class LanguageTexts {
public:
    static constexpr const char* kLanguageFileName = "PontixLang.ini";

    // programFolder: native folder of the program file. userLanguage gives the user's
    // interface language when the language file asks for it (language id 0).
    LanguageTexts(ProfileAccess& profile, std::string programFolder,
                  std::function<uint16_t()> userLanguage, Trace& trace);

    // Loads the language file; false when it is not used.
    bool InitLang();

    // The text of key, in this order: the language section and the default section of the
    // common file, then of the language file (first non-empty wins, "\r\n" written as four
    // characters becomes a line break); else the string resource fallbackId; else the
    // program's own text of key; else "".
    std::string LoadText(const std::string& key, uint32_t fallbackId = 0);

    bool IsLanguageFileUsed() const { return m_used; }
    uint16_t LanguageId() const { return m_languageId; }
    const std::string& LanguageSection() const { return m_languageSection; }
    const std::string& DefaultSection() const { return m_defaultSection; }
    const std::string& LanguageFile() const { return m_languageFile; }
    const std::string& CommonFile() const { return m_commonFile; }

    static constexpr size_t kMaxTextChars = 1023;

private:
    std::optional<std::string> TextFromFiles(const std::string& key);

    ProfileAccess& m_profile;
    std::string m_programFolder;
    std::function<uint16_t()> m_userLanguage;
    Trace& m_trace;

    bool m_used = false;
    uint16_t m_languageId = 0;
    std::string m_languageFile;
    std::string m_commonFile;
    std::string m_languageSection;
    std::string m_defaultSection;
};

} // namespace pontix
