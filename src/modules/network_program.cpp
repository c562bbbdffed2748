#include "modules/network_program.h"

#include "app/user_settings.h"
#include "modules/exported_text.h"
#include "modules/module_text.h"
#include "xml/tag_text.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace pontix {

namespace {

constexpr const char* kInstallationPathValue = "NetworkInstallationPath";

std::string CollapseDoubledBackslashes(const std::string& path) {
    std::string out;
    for (char c : path)
        if (!(c == '\\' && !out.empty() && out.back() == '\\'))
            out += c;
    return out;
}

std::string WithBackslash(std::string folder) {
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    return folder;
}

// A file name the other PC sent: one plain name, never a way into another folder.
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("\\/:") == std::string::npos;
}

} // namespace

NetworkProgramFetch::NetworkProgramFetch(Trace& trace, RegistryAccess& registry,
                                         const platform::FileSystem& files, CModulePathList& paths,
                                         ModuleDownloads& downloads, NetworkProgramOptions options)
    : m_trace(trace), m_registry(registry), m_files(files), m_paths(paths), m_downloads(downloads),
      m_options(std::move(options)) {}

platform::VersionQuad NetworkProgramFetch::FileVersion(const std::string& windowsPath) const {
    if (windowsPath.empty())
        return {0, 0, 0, 0};
    const auto native = m_files.ToNative(platform::WindowsPath(windowsPath));
    if (!native)
        return {0, 0, 0, 0};
    return ExportedFileVersion(*native);
}

platform::VersionQuad NetworkProgramFetch::InstalledVersion() const {
    const auto path =
        m_registry.ReadText(RegistryHive::CurrentUser, UserSettingsKey(), kInstallationPathValue);
    return FileVersion(path.value_or(""));
}

bool NetworkProgramFetch::CheckRemoteNetworkInfo(const std::string& text) {
    const std::string info = GetTagText(text, "NetworkInfo");
    const std::string remotePath = GetTagText(info, "DllName");
    const std::string versionText = GetTagText(info, "DllVersion");
    if (info.empty() || remotePath.empty() || versionText.empty())
        return false;
    const platform::VersionQuad remote = platform::ParseVersionQuad(versionText);
    if (platform::VersionNumber(remote) <= platform::VersionNumber(InstalledVersion()))
        return false;
    const std::string name = ModuleFileName(remotePath);
    if (!IsPlainFileName(name)) {
        PX_TRACE(m_trace, TraceChannel::General,
                 "PX::network-mode program of the other PC not fetched: unusable name %s\r\n",
                 remotePath.c_str());
        return false;
    }
    if (m_options.m_temporaryFolder.empty()) {
        PX_TRACE(m_trace, TraceChannel::General,
                 "PX::network-mode program of the other PC not fetched: the temporary folder "
                 "is on no drive\r\n");
        return false;
    }
    const std::string target =
        CollapseDoubledBackslashes(WithBackslash(m_options.m_temporaryFolder) + name);
    return m_downloads.FetchNetworkProgram(remotePath, target);
}

bool NetworkProgramFetch::InstallNetworkProgram(const std::string& localPath) {
    if (!m_paths.AcceptRemoteModules()) {
        PX_TRACE(m_trace, TraceChannel::General,
                 "PX::network-mode program %s fetched from the other PC, not installed "
                 "(AcceptRemoteModules is not 1)\r\n",
                 localPath.c_str());
        return false;
    }
    const platform::VersionQuad version = FileVersion(localPath);
    if (platform::VersionNumber(version) <= platform::VersionNumber(InstalledVersion()))
        return false;
    const std::string name = ModuleFileName(localPath);
    if (!IsPlainFileName(name) || m_options.m_installBaseFolder.empty())
        return false;
    char versionFolder[64];
    std::snprintf(versionFolder, sizeof versionFolder, "%d.%d.%d.%d", version[0], version[1],
                  version[2], version[3]);
    const std::string arvelle = WithBackslash(m_options.m_installBaseFolder) + "Arvelle";
    const std::string folder = arvelle + "\\" + versionFolder;
    // Every missing level, the base folder's own included; existing folders are fine.
    for (std::size_t cut = folder.find('\\', 3);; cut = folder.find('\\', cut + 1)) {
        const std::string level = folder.substr(0, cut);
        if (m_files.GetAttributes(platform::WindowsPath(level)) ==
                platform::kInvalidFileAttributes &&
            !m_files.CreateFolder(platform::WindowsPath(level))) {
            PX_TRACE(m_trace, TraceChannel::General,
                     "PX::network-mode program not installed: cannot create %s\r\n", level.c_str());
            return false;
        }
        if (cut == std::string::npos)
            break;
    }
    const std::string target = folder + "\\" + name;
    if (!CopyInto(localPath, target)) {
        PX_TRACE(m_trace, TraceChannel::General,
                 "PX::network-mode program not installed: cannot copy %s to %s\r\n",
                 localPath.c_str(), target.c_str());
        return false;
    }
    const std::string key = UserSettingsKey();
    if (!m_registry.CreateKey(RegistryHive::CurrentUser, key) ||
        !m_registry.WriteText(RegistryHive::CurrentUser, key, kInstallationPathValue, target))
        return false;
    PX_TRACE(m_trace, TraceChannel::General, "PX::network-mode program installed as %s\r\n",
             target.c_str());
    if (m_options.m_installed)
        m_options.m_installed(target);
    return true;
}

bool NetworkProgramFetch::CopyInto(const std::string& source, const std::string& target) const {
    namespace fs = std::filesystem;
    const auto from = m_files.ToNative(platform::WindowsPath(source));
    const auto to = m_files.ToNative(platform::WindowsPath(target));
    if (!from || !to)
        return false;
    // Written beside the target and renamed over it: an older program there stays whole
    // until the new one is complete.
    std::string partName(1, '.');
    partName.append(fs::path(*to).filename().string()).append(".part");
    const fs::path temporary = fs::path(*to).parent_path() / partName;
    std::error_code error;
    fs::copy_file(*from, temporary, fs::copy_options::overwrite_existing, error);
    if (!error)
        fs::rename(temporary, *to, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
    }
    return true;
}

} // namespace pontix
