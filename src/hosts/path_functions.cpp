#include "hosts/path_functions.h"

#include <algorithm>

namespace pontix {

namespace {

template <typename Char> std::basic_string_view<Char> DropTrailing(std::basic_string_view<Char> p) {
    if (!p.empty() && p.back() == Char('\\'))
        p.remove_suffix(1);
    return p;
}

template <typename Char> std::basic_string<Char> Parent(std::basic_string_view<Char> path) {
    path = DropTrailing(path);
    const size_t at = path.rfind(Char('\\'));
    if (at == std::basic_string_view<Char>::npos)
        return {};
    return std::basic_string<Char>(path.substr(0, at + 1));
}

template <typename Char> Char Upper(Char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<Char>(c - 'a' + 'A') : c;
}

template <typename Char>
bool SamePath(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    if (a.size() > 1)
        a = DropTrailing(a);
    if (b.size() > 1)
        b = DropTrailing(b);
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Upper(a[i]) != Upper(b[i]))
            return false;
    }
    return true;
}

template <typename Char> std::basic_string<Char> WithSeparator(std::basic_string_view<Char> p) {
    std::basic_string<Char> result(p);
    if (result.empty() || result.back() != Char('\\'))
        result += Char('\\');
    return result;
}

template <typename Char> std::basic_string<Char> WithoutSeparator(std::basic_string_view<Char> p) {
    if (p.size() > 3 && p.back() == Char('\\'))
        p.remove_suffix(1);
    return std::basic_string<Char>(p);
}

} // namespace

std::string ParentFolder(std::string_view path) {
    return Parent(path);
}

std::u16string WideParentFolder(std::u16string_view path) {
    return Parent(path);
}

std::string LeafName(std::string_view path) {
    path = DropTrailing(path);
    const size_t at = path.rfind('\\');
    if (at == std::string_view::npos)
        return {};
    return std::string(path.substr(at + 1));
}

std::u16string WideLeafName(std::u16string_view path) {
    const size_t at = path.rfind(u'\\');
    if (at == std::u16string_view::npos)
        return std::u16string(path);
    return std::u16string(path.substr(at + 1));
}

bool IsSamePath(std::string_view a, std::string_view b) {
    return SamePath(a, b);
}

std::string WithTrailingSeparator(std::string_view path) {
    return WithSeparator(path);
}

std::u16string WithTrailingSeparator(std::u16string_view path) {
    return WithSeparator(path);
}

std::string WithoutTrailingSeparator(std::string_view path) {
    return WithoutSeparator(path);
}

std::u16string WithoutTrailingSeparator(std::u16string_view path) {
    return WithoutSeparator(path);
}

std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        c = Upper(c);
    return upper;
}

bool UpperAsciiLess(std::string_view a, std::string_view b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const auto left = static_cast<unsigned char>(Upper(a[i]));
        const auto right = static_cast<unsigned char>(Upper(b[i]));
        if (left != right)
            return left < right;
    }
    return a.size() < b.size();
}

} // namespace pontix
