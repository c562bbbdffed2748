#include "app/language_texts.h"

#include "app/string_table.h"
#include "platform/text_encoding.h"

#include <cstdio>
#include <cstdlib>

namespace pontix {

namespace {

std::string FolderOf(const std::string& file) {
    const size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

void ReplaceLineBreaks(std::string& text) {
    for (size_t at = text.find("\\r\\n"); at != std::string::npos; at = text.find("\\r\\n", at)) {
        text.replace(at, 4, "\r\n");
        at += 2;
    }
}

} // namespace

LanguageTexts::LanguageTexts(ProfileAccess& profile, std::string programFolder,
                             std::function<uint16_t()> userLanguage, Trace& trace)
    : m_profile(profile), m_programFolder(std::move(programFolder)),
      m_userLanguage(std::move(userLanguage)), m_trace(trace) {}

bool LanguageTexts::InitLang() {
    std::string folder = m_programFolder;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    m_trace.Write("PX::InitLang(): program folder: " + folder);
    m_languageFile = folder + kLanguageFileName;
    m_used = false;

    auto load = [&]() {
        if (!m_profile.FileExists(m_languageFile))
            return false;
        m_languageSection.clear();
        m_defaultSection.clear();
        if (m_languageId == 0) {
            const std::string text =
                m_profile.ReadString(m_languageFile, "Language", "Language", kMaxTextChars);
            if (text.empty())
                return false;
            const unsigned long id = std::strtoul(text.c_str(), nullptr, 16);
            m_languageId = id != 0 ? static_cast<uint16_t>(id)
                                   : (m_userLanguage ? m_userLanguage() : uint16_t{0x0409});
        }
        char digits[8];
        std::snprintf(digits, sizeof digits, "%04x", m_languageId);
        m_languageSection = digits;
        const std::string mapped =
            m_profile.ReadString(m_languageFile, "Mapping", m_languageSection, kMaxTextChars);
        if (!mapped.empty())
            m_languageSection = mapped;
        m_defaultSection =
            m_profile.ReadString(m_languageFile, "Mapping", "Default", kMaxTextChars);
        if (m_defaultSection.empty())
            return false;
        std::string common =
            m_profile.ReadString(m_languageFile, "Language", "CommonFile", kMaxTextChars);
        for (char& c : common) {
            if (c == '\\')
                c = '/';
        }
        m_commonFile = common.empty() ? std::string() : FolderOf(m_languageFile) + common;
        if (!m_commonFile.empty() && !m_profile.FileExists(m_commonFile))
            m_commonFile.clear();
        return true;
    };
    m_used = load();
    PX_TRACE(m_trace, TraceChannel::General,
             "InitLang(): strLangFile: %s, bRet: %d, language %04x, section [%s]",
             m_languageFile.c_str(), m_used ? 1 : 0, m_languageId, m_languageSection.c_str());
    return m_used;
}

std::optional<std::string> LanguageTexts::TextFromFiles(const std::string& key) {
    if (!m_used || key.empty())
        return std::nullopt;
    const std::string* files[] = {&m_commonFile, &m_languageFile};
    for (const std::string* file : files) {
        if (file->empty())
            continue;
        for (const std::string* section : {&m_languageSection, &m_defaultSection}) {
            std::string text = m_profile.ReadString(*file, *section, key, kMaxTextChars);
            if (!text.empty()) {
                ReplaceLineBreaks(text);
                return text;
            }
        }
    }
    return std::nullopt;
}

std::string LanguageTexts::LoadText(const std::string& key, uint32_t fallbackId) {
    if (auto text = TextFromFiles(key))
        return *text;
    if (const StringResource* entry = FindStringResource(fallbackId))
        return std::string(entry->english);
    if (const StringResource* entry = FindStringResource(key))
        return std::string(entry->english);
    return {};
}

} // namespace pontix
