#include "modules/module_service.h"

#include "modules/module_text.h"
#include "platform/text_encoding.h"
#include "protocol/remote_command_set.h"
#include "xml/tag_text.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace pontix {

namespace {

constexpr std::uint32_t kReloadFreePauseMs = 100;
constexpr std::uint32_t kReloadWaitMs = 500;
// An idle module is polled every 500 ms: long enough for each to take the quit.
constexpr std::uint32_t kQuitDeliveryBoundMs = 2000;
constexpr const char* kQuitText = "<ZEVMSG><DynamicLibCmd>SkarrowQuit</DynamicLibCmd></ZEVMSG>";

std::string JoinedNames(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

} // namespace

ModuleService::ModuleService(Trace& trace, RegistryAccess& registry,
                             const platform::FileSystem& files, ModuleLink& link,
                             ModuleServiceOptions options)
    : m_trace(trace), m_files(files), m_link(link), m_paths(registry),
      m_agent(trace, m_paths, m_menu,
              ModuleHostOptions{[this](const std::string& p) { return NativePath(p); },
                                [this](const std::string& f) { return CreateWindowsFolder(f); },
                                options.m_fetchBaseFolder, options.m_releasePauseMs}),
      m_downloads(trace, m_agent, link, files, m_lstGpIdMap),
      m_router(trace, m_agent, m_menu, link, m_downloads, m_lstGpIdMap),
      m_networkProgram(trace, registry, files, m_paths, m_downloads,
                       NetworkProgramOptions{options.m_temporaryFolder, options.m_fetchBaseFolder,
                                             options.m_networkProgramInstalled}),
      m_events(*this) {
    m_agent.SetEvents(&m_events);
}

ModuleService::~ModuleService() {
    m_agent.FreeAll(0);
    m_agent.ReleaseFailed();
}

std::optional<std::string> ModuleService::NativePath(const std::string& path) const {
    if (!path.empty() && path.front() == '/')
        return path;
    return m_files.ToNative(platform::WindowsPath(path));
}

bool ModuleService::CreateWindowsFolder(const std::string& folder) const {
    for (std::size_t cut = folder.find('\\', 3);; cut = folder.find('\\', cut + 1)) {
        const std::string level = folder.substr(0, cut);
        if (m_files.GetAttributes(platform::WindowsPath(level)) ==
                platform::kInvalidFileAttributes &&
            !m_files.CreateFolder(platform::WindowsPath(level)))
            return false;
        if (cut == std::string::npos)
            return true;
    }
}

bool ModuleService::ExtractBuiltInModule(const std::string& nativeFolder,
                                         std::span<const unsigned char> image) {
    namespace fs = std::filesystem;
    const fs::path target = fs::path(nativeFolder) / CLibAgent::kBuiltInFileName;
    std::error_code error;
    fs::remove(target, error);
    if (image.empty())
        return false;
    fs::create_directories(nativeFolder, error);
    // Written beside the target and renamed over it, so no half-written module is loaded.
    const fs::path temporary = fs::path(nativeFolder) / ".QRN001.DLL.part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()),
                  static_cast<std::streamsize>(image.size()));
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temporary, error);
            return false;
        }
    }
    fs::rename(temporary, target, error);
    if (error) {
        fs::remove(temporary, error);
        return false;
    }
    m_agent.SetBuiltInPath(target.string());
    return true;
}

void ModuleService::OnLinkUp() {
    int toLoad = 0, toUnload = 0;
    m_agent.DoScanDynamicLib(toLoad, toUnload);
    PX_TRACE(m_trace, TraceChannel::General, "AddDynamicMenu.start\r\n");
    PX_TRACE(m_trace, TraceChannel::General,
             m_menu.Empty() ? "AddDynamicMenu.end.1\r\n" : "AddDynamicMenu.end.2\r\n");
    m_agent.ReleaseFailed();
    SendDriveMap();
    m_link.SendExtraXml(LocalLibraryInformationText());
}

void ModuleService::RescanModules() {
    m_agent.RescanModules();
    SendDriveMap();
}

void ModuleService::ReloadModules() {
    PX_TRACE(m_trace, TraceChannel::General, "ReloadAllLibrary: unloading the modules\r\n");
    m_menu.DropAllMenus();
    // The module that ran a command is unloaded with the others: its command is over.
    m_router.SetRunningModuleId(0);
    m_agent.FreeAll(kReloadFreePauseMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(kReloadWaitMs));
    m_agent.ReloadAll();
    SendDriveMap();
    std::vector<std::string> names;
    for (const CLibAgent::LoadedModule& module : m_agent.LoadedModules())
        names.push_back(module.m_fileName);
    PX_TRACE(m_trace, TraceChannel::General, "ReloadAllLibrary: loaded again: %s\r\n",
             JoinedNames(names).c_str());
}

void ModuleService::Shutdown(std::uint32_t pauseMs) {
    bool any = false;
    m_agent.BroadcastToLibs(kQuitText, any);
    if (any)
        PX_TRACE(m_trace, TraceChannel::General, "SkarrowQuit taken by: %s\r\n",
                 JoinedNames(m_agent.WaitInputsTaken(kQuitDeliveryBoundMs)).c_str());
    m_agent.FreeAll(pauseMs);
}

void ModuleService::SendDriveMap() {
    std::string text = "<ZEVMSG><DynamicLibCmd>HostDriveMap</DynamicLibCmd>";
    for (const platform::DriveEntry& entry : m_files.Paths().Drives().Entries()) {
        if (entry.kind != platform::DriveTargetKind::Folder)
            continue;
        text += "<Drive><Letter>";
        text += entry.letter;
        text += "</Letter><Folder>" + entry.target + "</Folder></Drive>";
    }
    text += "</ZEVMSG>";
    bool any = false;
    m_agent.BroadcastToLibs(text, any);
}

std::string ModuleService::LocalLibraryInformationText() const {
    const std::string list = m_agent.LocalLibraryInformation(
        [this](const std::string& path) -> std::optional<std::string> {
            if (path.empty() || path.front() != '/')
                return path;
            return m_files.Paths().ToWindows(path);
        });
    return "<ZEVMSG><ExtraXmlCommand>LocalLibraryInformation</ExtraXmlCommand><ExtraXmlParam>" +
           list + "</ExtraXmlParam></ZEVMSG>";
}

bool ModuleService::ModuleData(const std::string& moduleName, const std::string& xml) {
    return m_router.PutLibData(moduleName, xml);
}

void ModuleService::ModuleNotice(std::uint16_t whoId, const std::string& xml) {
    m_router.ModuleNotice(whoId, xml);
}

void ModuleService::ModuleFetchFile(std::uint16_t whoId, const std::u16string& localPath) {
    if (whoId == kWhoModuleFetch)
        m_agent.OnModuleFetched(platform::AnsiFromUtf16(localPath));
    else if (whoId == kWhoInstallFetch)
        m_networkProgram.InstallNetworkProgram(platform::AnsiFromUtf16(localPath));
}

void ModuleService::ModuleFetchDone(std::uint16_t whoId, bool /*ok*/) {
    if (whoId != kWhoModuleFetch)
        return;
    // Modules unloaded for an update come back also when their fetch failed: their old
    // file was never replaced by a partial one.
    m_agent.ReloadAll();
    SendDriveMap();
}

bool ModuleService::ExtraXml(const std::string& xml) {
    const std::string command = GetTagText(xml, "ExtraXmlCommand");
    if (command != "LocalLibraryInformation" && command != "LocalNetworkInformation")
        return false;
    std::string param;
    std::size_t offset = 0;
    FindTagText(xml, "ExtraXmlParam", param, offset);
    if (command == "LocalLibraryInformation")
        m_agent.CheckRemoteLibInfo(param);
    else
        m_networkProgram.CheckRemoteNetworkInfo(param);
    return true;
}

bool ModuleService::SendModules(const std::string& xml) {
    bool any = false;
    m_agent.BroadcastToLibs(xml, any);
    return any;
}

} // namespace pontix
