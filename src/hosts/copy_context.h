#pragma once

#include <optional>
#include <string>
#include <string_view>

// A copy context: the folder that holds the items being copied (source root) and the folder
// they go to (target root), both in the ANSI and the UTF-16 form and both ending in "\".
// A copy maps each source path to its target by replacing the leading source root.
namespace pontix {

class CopyContext {
public:
    // Mapped paths longer than this many characters are refused.
    static constexpr size_t kMaxMappedChars = 1023;

    // From ANSI roots; the wide forms are converted with the program's code page.
    void Set(std::string_view sourceRoot, std::string_view targetRoot);
    // From UTF-16 roots; the ANSI forms are converted back.
    void SetWide(std::u16string_view sourceRoot, std::u16string_view targetRoot);

    const std::string& SourceRoot() const { return m_sourceRoot; }
    const std::string& TargetRoot() const { return m_targetRoot; }
    const std::u16string& WideSourceRoot() const { return m_wideSourceRoot; }
    const std::u16string& WideTargetRoot() const { return m_wideTargetRoot; }
    int WideSourceRootLength() const { return static_cast<int>(m_wideSourceRoot.size() * 2); }
    int WideTargetRootLength() const { return static_cast<int>(m_wideTargetRoot.size() * 2); }

    // The target of a source path; nothing when the path does not begin with the source root
    // (compared without regard to ASCII case) or the result would be too long.
    std::optional<std::u16string> MapWide(std::u16string_view sourcePath) const;

private:
    std::string m_sourceRoot;
    std::u16string m_wideSourceRoot;
    std::string m_targetRoot;
    std::u16string m_wideTargetRoot;
};

} // namespace pontix
