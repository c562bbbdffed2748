#pragma once

// What this PC looks like, for the other PC and its client programs: wallpaper and
// background colour, drives with sizes and labels, free space of the desktop and documents
// folders, computer name and system generation, as one ZEVMSG message.

#include "app/trace.h"
#include "platform/file_system.h"
#include "sysinfo/desktop_appearance.h"

#include <cstdint>
#include <string>

namespace pontix {

class SystemInfoComposer {
public:
    static constexpr const char* kFileName = "GSMiscInfo.dat";

    // A desktop that tells no background colour reports black, the default of a Windows
    // desktop, since a Windows peer always sends the colour.
    static constexpr std::uint32_t kDefaultBackgroundColour = 0x000000;

    // generation: the system generation number written as "W<n>". fileFolder: the native
    // folder of the system information file (this user's runtime folder).
    SystemInfoComposer(Trace& trace, const platform::FileSystem& files,
                       const DesktopSettings& desktop, int generation, std::string fileFolder);

    // The message for the desktop and documents folders (Windows form; either may be empty).
    // With textWanted the message text is returned; otherwise the message is written to the
    // system information file and that file's Windows path is returned (also when writing
    // failed: the other PC's fetch then fails in the ordinary way).
    std::string Compose(const std::string& desktopPath, const std::string& documentsPath,
                        bool textWanted);

    // The drive list message alone.
    std::string ComposeDriveList();

    // The wallpaper file in Windows form; empty when there is none or no drive reaches it,
    // since the other PC could not fetch it then.
    std::string WallpaperPath();

    // Where the system information file goes, in Windows form, since the other PC fetches it
    // through the drive table: the file folder when a drive reaches it, else the root of C:.
    std::string SystemInfoFilePath() const;

    // Composes the file for this user's own desktop and documents folders and returns its
    // path; the server kernel names it in its special-folder answer.
    std::u16string ComposeForPeer();

private:
    void AddFreeSpace(class CXMLMsg& message, const std::string& path, const char* textTag,
                      const char* numberTag);

    Trace& m_trace;
    const platform::FileSystem& m_files;
    const DesktopSettings& m_desktop;
    int m_generation;
    std::string m_fileFolder;
};

} // namespace pontix
