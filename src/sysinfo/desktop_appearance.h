#pragma once

// The look of this PC's desktop, as the other PC's client programs show it: the wallpaper
// file and the background colour, read from the desktop session's own settings. A machine
// without a desktop session (a server, a test run) has neither.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pontix {

struct DesktopAppearance {
    std::string m_wallpaperPath; // native path; empty when there is no wallpaper setting
    // Windows colour value: red in the low byte, then green, then blue.
    std::optional<std::uint32_t> m_backgroundColour;
};

class DesktopSettings {
public:
    virtual ~DesktopSettings() = default;
    virtual DesktopAppearance Read() const = 0;
};

// Reads the settings of the running session: KDE Plasma's applet configuration file, or
// GNOME's background settings through gsettings. XDG_CURRENT_DESKTOP says which.
class SessionDesktopSettings : public DesktopSettings {
public:
    DesktopAppearance Read() const override;
};

// The first wallpaper image and colour of a plasma-org.kde.plasma.desktop-appletsrc text.
DesktopAppearance ParsePlasmaAppletsRc(std::string_view text);

// A gsettings value such as 'file:///usr/share/backgrounds/a%20b.jpg' as a native path;
// empty for anything but a local file URI or an absolute path.
std::string NativePathFromSettingsUri(std::string_view value);

// "'#023c88'", "#fff" or "2,60,136" as a Windows colour value.
std::optional<std::uint32_t> ColourFromSettingsText(std::string_view value);

} // namespace pontix
