#include "sysinfo/system_info.h"

#include "platform/file_attributes.h"
#include "platform/folders.h"
#include "platform/system_identity.h"
#include "platform/text_encoding.h"
#include "platform/win32_error.h"
#include "sysinfo/byte_size_text.h"
#include "sysinfo/file_digest.h"
#include "xml/xml_message.h"

#include <filesystem>

namespace pontix {

namespace {

std::string Decimal(std::uint64_t value) {
    return std::to_string(value);
}

bool IsRegularFile(const std::string& nativePath) {
    std::error_code error;
    return !nativePath.empty() && std::filesystem::is_regular_file(nativePath, error);
}

} // namespace

SystemInfoComposer::SystemInfoComposer(Trace& trace, const platform::FileSystem& files,
                                       const DesktopSettings& desktop, int generation,
                                       std::string fileFolder)
    : m_trace(trace), m_files(files), m_desktop(desktop), m_generation(generation),
      m_fileFolder(std::move(fileFolder)) {}

std::string SystemInfoComposer::WallpaperPath() {
    const std::string native = m_desktop.Read().m_wallpaperPath;
    if (!IsRegularFile(native))
        return {};
    return m_files.Paths().ToWindows(native).value_or(std::string());
}

std::string SystemInfoComposer::ComposeDriveList() {
    using platform::DriveType;
    CXMLMsg list;
    const auto& drives = m_files.Paths().Drives();
    const std::uint32_t mask = drives.LogicalDrives();
    // A: and B: are the floppy letters and never listed.
    for (int bit = 2; bit < 26; ++bit) {
        if ((mask & (1u << bit)) == 0)
            continue;
        const char letter = static_cast<char>('A' + bit);
        const DriveType type = drives.TypeOf(letter);
        if (type == DriveType::Unknown || type == DriveType::NoRootDir || type == DriveType::Remote)
            continue;
        const std::string root = std::string(1, letter) + ":\\";
        std::uint64_t total = 0;
        std::uint64_t available = 0;
        if (const auto space = m_files.GetFreeSpace(root)) {
            total = space->total;
            available = space->freeToCaller;
        }
        list.NewLine();
        list.SetValue("NP_Misc_Driver_Letter", root);
        list.SetValue("NP_Misc_Drive_TotalSpace_Number", Decimal(total));
        list.SetValue("NP_Misc_Drive_FreeSpace_Number", Decimal(available));
        const auto volume = m_files.GetVolumeInformation(root);
        if (volume && !volume->label.empty()) {
            PX_TRACE(m_trace, TraceChannel::General,
                     "GetDiskVolumnLabelUnicodeHex(): drive: %s, Lable: %s", root.c_str(),
                     volume->label.c_str());
            list.SetValue("NP_Misc_Drive_Label_Hex",
                          platform::HexFromUtf16(platform::Utf16FromAnsi(volume->label)));
        } else if (!volume) {
            PX_TRACE(m_trace, TraceChannel::General,
                     "GetDiskVolumnLabelUnicodeHex(): fail for drive: %s, error code: %d",
                     root.c_str(), static_cast<int>(platform::LastError()));
        }
    }
    list.EndLines();
    return list.GetXML();
}

void SystemInfoComposer::AddFreeSpace(CXMLMsg& message, const std::string& path,
                                      const char* textTag, const char* numberTag) {
    if (path.empty())
        return;
    std::uint64_t available = 0;
    if (const auto space = m_files.GetFreeSpace(path))
        available = space->freeToCaller;
    message.SetValue(textTag, ShortByteSizeText(available));
    message.SetValue(numberTag, Decimal(available));
}

std::string SystemInfoComposer::SystemInfoFilePath() const {
    std::string folder = m_files.Paths().ToWindows(m_fileFolder).value_or("C:");
    if (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
    return folder + "\\" + kFileName;
}

std::string SystemInfoComposer::Compose(const std::string& desktopPath,
                                        const std::string& documentsPath, bool textWanted) {
    const DesktopAppearance appearance = m_desktop.Read();
    const std::string wallpaper = WallpaperPath();

    CXMLMsg message;
    message.SetValue("NP_Misc_Wallpaper_Path", wallpaper);
    const std::uint32_t colour = appearance.m_backgroundColour.value_or(kDefaultBackgroundColour);
    message.SetValue("NP_Misc_Desktop_Background_Color_Red", Decimal(colour & 0xFF));
    message.SetValue("NP_Misc_Desktop_Background_Color_Green", Decimal((colour >> 8) & 0xFF));
    message.SetValue("NP_Misc_Desktop_Background_Color_Blue", Decimal((colour >> 16) & 0xFF));
    message.SetValue("NP_Misc_Drive_ListMRS", "", true);
    message.InsertXML("NP_Misc_Drive_ListMRS", ComposeDriveList());
    if (!wallpaper.empty()) {
        message.SetValue("NP_Misc_Wallpaper_Path_Unicode",
                         platform::HexFromUtf16(platform::Utf16FromAnsi(wallpaper)));
        message.SetValue("NP_Misc_Wallpaper_Hash_Data",
                         Sha256DigestText(appearance.m_wallpaperPath));
    }
    AddFreeSpace(message, desktopPath, "NP_Misc_Desktop_FreeSpace",
                 "NP_Misc_Desktop_FreeSpace_Number");
    AddFreeSpace(message, documentsPath, "NP_Misc_MyDoc_FreeSpace",
                 "NP_Misc_MyDoc_FreeSpace_Number");
    message.SetValue("NP_Misc_Remote_ComputerName", platform::ComputerName());
    std::string osVersion(1, 'W');
    osVersion += std::to_string(m_generation);
    message.SetValue("NP_Misc_Remote_ComputerOSVersion", osVersion);

    if (textWanted)
        return message.GetXML();

    const std::string path = SystemInfoFilePath();
    if (const auto native = m_files.ToNative(path)) {
        if (const auto info = m_files.GetInfo(path)) {
            using namespace platform::attr;
            m_files.SetAttributes(path, info->attributes & ~(kReadOnly | kHidden | kSystem));
            m_files.DeleteFile(path);
        }
        message.SaveFile(*native);
    }
    return path;
}

std::u16string SystemInfoComposer::ComposeForPeer() {
    using platform::SpecialFolder;
    const auto windowsOf = [this](SpecialFolder folder) {
        const auto native = platform::SpecialFolderPath(folder);
        if (!native)
            return std::string();
        return m_files.Paths().ToWindows(*native).value_or(std::string());
    };
    return platform::Utf16FromAnsi(
        Compose(windowsOf(SpecialFolder::Desktop), windowsOf(SpecialFolder::Documents), false));
}

} // namespace pontix
