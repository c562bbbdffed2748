#include "sysinfo/desktop_appearance.h"

#include "platform/ascii_text.h"
#include "platform/environment.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/text_encoding.h"

#include <array>
#include <charconv>
#include <fstream>
#include <sstream>
#include <vector>

namespace pontix {

namespace {

std::string_view Unquote(std::string_view text) {
    text = platform::Trim(text);
    if (text.size() >= 2 && (text.front() == '\'' || text.front() == '"') &&
        text.back() == text.front())
        text = text.substr(1, text.size() - 2);
    return text;
}

std::uint32_t ColourValue(unsigned red, unsigned green, unsigned blue) {
    return red | (green << 8) | (blue << 16);
}

// A session with a graphical desktop of the named family.
bool SessionIs(std::string_view family) {
    const auto desktop = platform::GetNonEmptyEnv("XDG_CURRENT_DESKTOP");
    if (!desktop)
        return false;
    std::string upper;
    for (char c : *desktop)
        upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return upper.find(family) != std::string::npos;
}

std::string ConfigHome() {
    if (const auto configHome = platform::GetNonEmptyEnv("XDG_CONFIG_HOME"))
        return *configHome;
    return platform::HomeFolder() + "/.config";
}

std::optional<std::string> GnomeSetting(const char* key) {
    // gsettings answers from the session's settings database; it never needs a shell.
    return platform::RunForOutput({"gsettings", "get", "org.gnome.desktop.background", key}, 2000,
                                  4096);
}

} // namespace

std::string NativePathFromSettingsUri(std::string_view value) {
    value = Unquote(value);
    constexpr std::string_view kScheme = "file://";
    if (value.substr(0, kScheme.size()) == kScheme)
        value.remove_prefix(kScheme.size());
    else if (value.find("://") != std::string_view::npos)
        return {};
    if (value.empty() || value.front() != '/')
        return {};
    std::string path;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size()) {
            const int high = platform::HexDigitValue(value[i + 1]);
            const int low = platform::HexDigitValue(value[i + 2]);
            if (high >= 0 && low >= 0) {
                path += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        path += value[i];
    }
    return path;
}

std::optional<std::uint32_t> ColourFromSettingsText(std::string_view value) {
    value = Unquote(value);
    if (!value.empty() && value.front() == '#') {
        value.remove_prefix(1);
        std::array<int, 6> digits{};
        if (value.size() != 3 && value.size() != 6)
            return std::nullopt;
        for (std::size_t i = 0; i < value.size(); ++i)
            if ((digits[i] = platform::HexDigitValue(value[i])) < 0)
                return std::nullopt;
        if (value.size() == 3)
            return ColourValue(static_cast<unsigned>(digits[0] * 17),
                               static_cast<unsigned>(digits[1] * 17),
                               static_cast<unsigned>(digits[2] * 17));
        return ColourValue(static_cast<unsigned>(digits[0] * 16 + digits[1]),
                           static_cast<unsigned>(digits[2] * 16 + digits[3]),
                           static_cast<unsigned>(digits[4] * 16 + digits[5]));
    }
    unsigned parts[3] = {};
    for (int i = 0; i < 3; ++i) {
        value = platform::Trim(value);
        const auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), parts[i]);
        if (error != std::errc() || parts[i] > 255)
            return std::nullopt;
        value.remove_prefix(static_cast<std::size_t>(end - value.data()));
        value = platform::Trim(value);
        if (i < 2) {
            if (value.empty() || value.front() != ',')
                return std::nullopt;
            value.remove_prefix(1);
        }
    }
    if (!platform::Trim(value).empty())
        return std::nullopt;
    return ColourValue(parts[0], parts[1], parts[2]);
}

DesktopAppearance ParsePlasmaAppletsRc(std::string_view text) {
    DesktopAppearance appearance;
    std::string section;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        const std::string_view trimmed = platform::Trim(line);
        if (trimmed.empty() || trimmed.front() == '#')
            continue;
        if (trimmed.front() == '[') {
            section = trimmed;
            continue;
        }
        if (section.find("[Wallpaper]") == std::string::npos)
            continue;
        const auto equals = trimmed.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view key = platform::Trim(trimmed.substr(0, equals));
        const std::string_view value = platform::Trim(trimmed.substr(equals + 1));
        if (key == "Image" && appearance.m_wallpaperPath.empty())
            appearance.m_wallpaperPath = NativePathFromSettingsUri(value);
        else if (key == "Color" && !appearance.m_backgroundColour)
            appearance.m_backgroundColour = ColourFromSettingsText(value);
    }
    return appearance;
}

DesktopAppearance SessionDesktopSettings::Read() const {
    if (SessionIs("KDE")) {
        std::ifstream file(ConfigHome() + "/plasma-org.kde.plasma.desktop-appletsrc",
                           std::ios::binary);
        if (!file)
            return {};
        std::ostringstream text;
        text << file.rdbuf();
        return ParsePlasmaAppletsRc(text.str());
    }
    if (SessionIs("GNOME") || SessionIs("UNITY") || SessionIs("CINNAMON")) {
        DesktopAppearance appearance;
        if (const auto uri = GnomeSetting("picture-uri"))
            appearance.m_wallpaperPath = NativePathFromSettingsUri(*uri);
        if (const auto colour = GnomeSetting("primary-color"))
            appearance.m_backgroundColour = ColourFromSettingsText(*colour);
        return appearance;
    }
    return {};
}

} // namespace pontix
