#pragma once

#include <cstddef>
#include <string>

namespace pontix {

// Reading INI ("private profile") files, as the language file needs it. Paths are native.
class ProfileAccess {
public:
    virtual ~ProfileAccess() = default;

    // The value of key in section, at most maxChars characters; "" when the file, the section
    // or the key is missing. Section and key names match without regard to case.
    virtual std::string ReadString(const std::string& file, const std::string& section,
                                   const std::string& key, size_t maxChars) = 0;
    virtual bool FileExists(const std::string& file) = 0;
};

} // namespace pontix
