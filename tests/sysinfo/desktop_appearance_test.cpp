#include "sysinfo/byte_size_text.h"
#include "sysinfo/desktop_appearance.h"

#include <gtest/gtest.h>

namespace pontix {
namespace {

TEST(ShortByteSizeText, KeepsThreeDigitsAndNeverRoundsUp) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 bytes"},
        {532, "532 bytes"},
        {1023, "1023 bytes"},
        {1024, "1.00 KB"},
        {1340, "1.30 KB"},
        {23506, "22.9 KB"},
        {1048575, "1023 KB"},
        {2400016, "2.28 MB"},
        {2400000000ull, "2.23 GB"},
        {0xFFFFFFFFFFFFFFFFull, "15.9 EB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(ShortByteSizeText(bytes), text) << bytes;
}

TEST(DesktopSettingsText, ColoursInEveryFormTheSessionsWrite) {
    const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
        {"'#023c88'\n", 0x883c02u}, {"#fff", 0xFFFFFFu},       {"30,60,90", 0x5A3C1Eu},
        {" 1 , 2 , 3 ", 0x030201u}, {"256,0,0", std::nullopt}, {"#12345", std::nullopt},
        {"1,2", std::nullopt},      {"1,2,3,4", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [text, colour] : cases)
        EXPECT_EQ(ColourFromSettingsText(text), colour) << text;
}

TEST(DesktopSettingsText, WallpaperUrisBecomeLocalPaths) {
    const std::pair<const char*, const char*> cases[] = {
        {"'file:///usr/share/backgrounds/a%20b.jpg'\n", "/usr/share/backgrounds/a b.jpg"},
        {"/home/u/pic.png", "/home/u/pic.png"},
        {"file:///bad%zzescape", "/bad%zzescape"},
        {"file:///end%2", "/end%2"},
        {"'https://example.org/x.jpg'", ""},
        {"relative.jpg", ""},
        {"''", ""},
    };
    for (const auto& [value, path] : cases)
        EXPECT_EQ(NativePathFromSettingsUri(value), path) << value;
}

TEST(DesktopSettingsText, PlasmaTakesTheFirstWallpaperImageAndColour) {
    const char* text = "[ActionPlugins][0]\n"
                       "Image=file:///not/a/wallpaper.png\n"
                       "[Containments][1][Wallpaper][org.kde.image][General]\n"
                       "Image=file:///home/u/Pictures/sea.jpg\n"
                       "Color=10,20,30\n"
                       "[Containments][7][Wallpaper][org.kde.image][General]\n"
                       "Image=file:///home/u/Pictures/second.jpg\n";
    const DesktopAppearance appearance = ParsePlasmaAppletsRc(text);
    EXPECT_EQ(appearance.m_wallpaperPath, "/home/u/Pictures/sea.jpg");
    EXPECT_EQ(appearance.m_backgroundColour, 0x1E140Au);
    EXPECT_EQ(ParsePlasmaAppletsRc("").m_wallpaperPath, "");
}

} // namespace
} // namespace pontix
