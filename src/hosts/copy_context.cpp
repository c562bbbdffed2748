#include "hosts/copy_context.h"

#include "platform/text_encoding.h"

namespace pontix {

namespace {

template <typename Char> Char FoldAscii(Char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<Char>(c - 'a' + 'A') : c;
}

template <typename Char>
bool StartsWithFolded(std::basic_string_view<Char> text, std::basic_string_view<Char> prefix) {
    if (prefix.size() > text.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (FoldAscii(text[i]) != FoldAscii(prefix[i]))
            return false;
    }
    return true;
}

template <typename Char> std::basic_string<Char> WithSeparator(std::basic_string_view<Char> path) {
    std::basic_string<Char> result(path);
    if (result.empty() || result.back() != Char('\\'))
        result += Char('\\');
    return result;
}

template <typename Char>
std::optional<std::basic_string<Char>>
MapPath(std::basic_string_view<Char> path, const std::basic_string<Char>& sourceRoot,
        const std::basic_string<Char>& targetRoot, size_t maxChars) {
    if (sourceRoot.empty() || !StartsWithFolded<Char>(path, sourceRoot))
        return std::nullopt;
    std::basic_string<Char> mapped = targetRoot;
    mapped.append(path.substr(sourceRoot.size()));
    if (mapped.size() > maxChars)
        return std::nullopt;
    return mapped;
}

} // namespace

void CopyContext::Set(std::string_view sourceRoot, std::string_view targetRoot) {
    m_sourceRoot = WithSeparator(sourceRoot);
    m_targetRoot = WithSeparator(targetRoot);
    m_wideSourceRoot = platform::Utf16FromAnsi(m_sourceRoot);
    m_wideTargetRoot = platform::Utf16FromAnsi(m_targetRoot);
}

void CopyContext::SetWide(std::u16string_view sourceRoot, std::u16string_view targetRoot) {
    m_wideSourceRoot = WithSeparator(sourceRoot);
    m_wideTargetRoot = WithSeparator(targetRoot);
    m_sourceRoot = platform::AnsiFromUtf16(m_wideSourceRoot);
    m_targetRoot = platform::AnsiFromUtf16(m_wideTargetRoot);
}

std::optional<std::u16string> CopyContext::MapWide(std::u16string_view sourcePath) const {
    return MapPath<char16_t>(sourcePath, m_wideSourceRoot, m_wideTargetRoot, kMaxMappedChars);
}

} // namespace pontix
