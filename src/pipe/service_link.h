#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pontix {

// What the command service, its notices and its jobs read from and ask of the program
// around them: the link's flags, the U-Channel, the main window, the hosts' shared flags and
// the starting of programs. The program implements it over its link and kernels; tests give
// their own.
class ServiceLink {
public:
    virtual ~ServiceLink() = default;

    // The bridge device is in service.
    virtual bool DeviceOn() = 0;
    // The program on the other PC is on line (m_fRemoteAppOn).
    virtual bool RemoteAppOn() = 0;
    // The link's connection flag, used with RemoteAppOn for the device-removed test.
    virtual bool LinkConnected() = 0;
    // 3 Windows peer, 16 and 32 peers of other platforms.
    virtual int PeerMode() = 0;
    virtual bool RemoteNetworkMode() = 0;
    // Frames the link has read from the bridge.
    virtual std::uint64_t FramesRead() = 0;
    // USB 2.0 speed on the other PC's side and on this PC's side of the bridge.
    virtual bool RemoteHighSpeed() = 0;
    virtual bool LocalHighSpeed() = 0;
    virtual void SetTrafficBlock(bool on) = 0;
    // Empties the link's queues and the kernels.
    virtual void ClearTxRxQueue() = 0;
    // Sends an extra XML request to the other PC ahead of the transmit queue; with wake set
    // the link's current burst of reads is cut short so that it leaves at once.
    virtual bool IssueExtraXml(const std::string& xml, bool wake) = 0;
    // Free space of the volume of the last remote listing, when known.
    virtual std::optional<std::uint64_t> LastListingFreeSpace() = 0;
    // The other PC's special folders by id (0x0FF00000..0x0FF00006), as far as known.
    virtual std::map<std::uint32_t, std::u16string> RemoteSpecialFolders() = 0;
    // Closes the program as its menu would.
    virtual void PostClose() = 0;
    // Shows or hides the main window (nothing to do without one).
    virtual void PostShowWindow(bool show) = 0;
    // Forgets this PC's login at the other PC.
    virtual void ClearLoginFlag() = 0;
    // The hosts' abort flag and their shared status text.
    virtual void SetHostsAbort(bool on) = 0;
    virtual bool HostsAbort() = 0;
    virtual void ClearHostsStatusText() = 0;
    // Starts a program with its arguments as separate words, never through a shell; the
    // path and the working folder may be in Windows or native form. Returns whether it
    // started.
    virtual bool StartProgram(const std::string& path, const std::vector<std::string>& arguments,
                              const std::string& workingFolder) = 0;
    // Opens what the path names as the user would by opening it: a program file (or a bare
    // name, searched in PATH) is started as StartProgram does; a document, folder or URL is
    // opened with the program the user chose for it (the arguments then do not apply).
    virtual bool OpenOrStart(const std::string& path, const std::vector<std::string>& arguments,
                             const std::string& workingFolder) = 0;
    virtual bool FileExists(const std::string& path) = 0;
    // Whether a program that this process started under that file name still runs.
    virtual bool ProgramRunning(const std::string& fileName) = 0;
};

} // namespace pontix
