#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Private-profile (INI) files, read as GetPrivateProfileString reads them: "[section]"
// headers, "key=value" lines, ';' comment lines; section and key names compare without
// regard to ASCII case; blanks around names and values are dropped, and one pair of
// matching quotes around a value too. The first occurrence of a key in a section wins.
// Files in UTF-8 (with or without a byte-order mark) and UTF-16LE with a byte-order mark
// are read.
namespace pontix::platform {

class ProfileIni {
public:
    // Nothing (last error 2 or 3) when the file cannot be read.
    static std::optional<ProfileIni> Load(const std::string& nativePath);
    static ProfileIni Parse(std::string_view content);

    // The value, or nothing when the section or key is missing.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;

    // GetPrivateProfileString: the value (or the default), cut to maxLength - 1 bytes at a
    // character boundary as a buffer of maxLength characters would hold it.
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view defaultValue = {}, size_t maxLength = 1024) const;

    std::vector<std::string> Sections() const;
    std::vector<std::string> Keys(std::string_view section) const;

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    std::vector<Section> m_sections;
};

// Reads one value from a file, as the system function does (the file is read each call).
std::string ReadProfileString(const std::string& nativePath, std::string_view section,
                              std::string_view key, std::string_view defaultValue = {},
                              size_t maxLength = 1024);

} // namespace pontix::platform
