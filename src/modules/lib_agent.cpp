#include "modules/lib_agent.h"

#include "modules/module_text.h"
#include "modules/poll_backoff.h"
#include "platform/dynamic_library.h"
#include "xml/tag_text.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace pontix {

namespace {

void SleepMs(std::uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string CollapseDoubledBackslashes(std::string path) {
    std::string out;
    for (char c : path)
        if (!(c == '\\' && !out.empty() && out.back() == '\\'))
            out += c;
    return out;
}

} // namespace

CLibAgent::CLibAgent(Trace& trace, CModulePathList& paths, DynamicMenu& menu,
                     ModuleHostOptions options)
    : m_trace(trace), m_paths(paths), m_menu(menu), m_options(std::move(options)) {}

CLibAgent::~CLibAgent() {
    FreeAll(0);
    ReleaseFailed();
}

void CLibAgent::SetBuiltInPath(const std::string& path) {
    std::lock_guard lock(m_builtInLock);
    m_builtInPath = CollapseDoubledBackslashes(path);
}

std::string CLibAgent::BuiltInPath() const {
    std::lock_guard lock(m_builtInLock);
    return m_builtInPath;
}

void CLibAgent::DoScanDynamicLib(int& toLoad, int& toUnload) {
    Scan(true, false, &toLoad, &toUnload);
}

void CLibAgent::RescanModules() {
    Scan(false, true, nullptr, nullptr);
}

void CLibAgent::Scan(bool withCounts, bool reloadBuiltIn, int* toLoad, int* toUnload) {
    std::lock_guard scanning(m_scanLock);
    if (withCounts)
        PX_TRACE(m_trace, TraceChannel::General, "DoScanDynamicLib.start\r\n");
    std::vector<ModulePath> load, unload;
    m_paths.ReadRegistration(load, unload);
    const std::string builtIn = BuiltInPath();
    if (!builtIn.empty()) {
        load.insert(load.begin(), ModulePath{kBuiltInNumber, builtIn});
        if (reloadBuiltIn)
            unload.insert(unload.begin(), ModulePath{kBuiltInNumber, builtIn});
    }
    if (toLoad)
        *toLoad = static_cast<int>(load.size());
    if (toUnload)
        *toUnload = static_cast<int>(unload.size());
    for (const ModulePath& entry : unload) {
        const std::string name = ModuleFileName(entry.m_path);
        FreeLib(name);
        m_menu.RemoveModuleMenus(name);
    }
    for (const ModulePath& entry : load) {
        std::string menuText;
        if (LoadLib(entry.m_path, entry.m_number, menuText))
            m_menu.AddModuleMenus(menuText, ModuleFileName(entry.m_path));
    }
    if (withCounts)
        PX_TRACE(m_trace, TraceChannel::General, "DoScanDynamicLib.end\r\n");
}

bool CLibAgent::LoadLib(const std::string& path, int moduleNumber, std::string& menuText) {
    menuText.clear();
    const std::string name = ModuleFileName(path);
    // Held from the look-up until the new module is listed.
    std::lock_guard loading(m_loadLock);
    if (auto loaded = FindByName(name)) {
        const bool ok = loaded->Load(path, moduleNumber);
        if (ok)
            menuText = loaded->MenuText();
        return ok;
    }
    auto module = std::make_shared<CDynamicLib>(m_options.m_resolve);
    if (!module->Load(path, moduleNumber)) {
        // The loader's own words say why a file did not load (missing, not a library, a
        // missing dependency); a file that loaded lacks the module's interface.
        const std::string why = platform::DynamicLibrary::LoadError();
        PX_TRACE(m_trace, TraceChannel::General, "PX::module %s not loaded: %s", path.c_str(),
                 why.empty() ? "it does not answer the module interface" : why.c_str());
        std::lock_guard lock(m_failedLock);
        m_failed.push_back(std::move(module));
        return false;
    }
    menuText = module->MenuText();
    {
        std::lock_guard lock(m_listLock);
        m_modules.push_back(module);
    }
    std::uint16_t registration = 0;
    {
        std::lock_guard lock(m_registrationLock);
        registration = m_nextRegistration++;
        m_registrations.push_back({registration, name});
    }
    module->StartThread([this, registration] { ThreadBody(registration); }, "module " + name);
    return true;
}

void CLibAgent::ThreadBody(std::uint16_t registration) {
    std::string name;
    {
        std::lock_guard lock(m_registrationLock);
        for (const Registration& r : m_registrations)
            if (r.m_number == registration)
                name = r.m_fileName;
    }
    // Holding the module keeps it alive for this thread, also when an unload stops waiting.
    const std::shared_ptr<CDynamicLib> module = name.empty() ? nullptr : FindByName(name);
    if (!module)
        return;
    PollBackoff backoff;
    auto lastPoll = std::chrono::steady_clock::now() - std::chrono::hours(1);
    while (!module->m_stop.load() && RegistrationExists(registration)) {
        const auto now = std::chrono::steady_clock::now();
        const auto interval = std::chrono::milliseconds(backoff.IntervalMs());
        if (now - lastPoll < interval) {
            // Asleep until the poll is due: an idle module costs one wake every half second,
            // not one every 5 ms.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(interval - (now - lastPoll));
            module->WaitForStop(static_cast<std::uint32_t>(left.count()));
            continue;
        }
        lastPoll = now;
        std::string text;
        const bool produced = module->PollOutput(text);
        if (produced && m_events)
            m_events->HandleLibData(name, text);
        const bool moreInput = module->DeliverInput();
        backoff.Record(produced || moreInput);
        SleepMs(PollBackoff::kBusyMs);
    }
}

bool CLibAgent::RegistrationExists(std::uint16_t registration) const {
    std::lock_guard lock(m_registrationLock);
    return std::any_of(m_registrations.begin(), m_registrations.end(),
                       [&](const Registration& r) { return r.m_number == registration; });
}

std::shared_ptr<CDynamicLib> CLibAgent::FindByName(const std::string& fileName) const {
    std::lock_guard lock(m_listLock);
    for (const auto& module : m_modules)
        if (module->FileName() == fileName)
            return module;
    return nullptr;
}

void CLibAgent::FreeLib(const std::string& fileName) {
    bool registered = false;
    {
        std::lock_guard lock(m_registrationLock);
        auto at = std::find_if(m_registrations.begin(), m_registrations.end(),
                               [&](const Registration& r) { return r.m_fileName == fileName; });
        if (at != m_registrations.end()) {
            m_registrations.erase(at);
            registered = true;
        }
    }
    if (!registered)
        return;
    std::shared_ptr<CDynamicLib> module;
    {
        std::lock_guard lock(m_listLock);
        auto at = std::find_if(m_modules.begin(), m_modules.end(),
                               [&](const auto& m) { return m->FileName() == fileName; });
        if (at == m_modules.end())
            return;
        module = *at;
        m_modules.erase(at);
    }
    module->RequestStop();
    module->Destroy();
}

void CLibAgent::FreeAll(std::uint32_t pauseMs) {
    if (pauseMs != 0)
        SleepMs(pauseMs);
    SleepMs(20);
    std::vector<std::shared_ptr<CDynamicLib>> modules;
    {
        std::lock_guard lock(m_listLock);
        modules.swap(m_modules);
    }
    if (!modules.empty()) {
        for (const auto& module : modules)
            module->RequestStop();
        if (pauseMs != 0)
            SleepMs(pauseMs);
        for (const auto& module : modules)
            module->Destroy();
    }
    {
        std::lock_guard lock(m_registrationLock);
        m_registrations.clear();
    }
    m_paths.Clear();
}

void CLibAgent::ReleaseFailed() {
    std::vector<std::shared_ptr<CDynamicLib>> failed;
    {
        std::lock_guard lock(m_failedLock);
        failed.swap(m_failed);
    }
    for (const auto& module : failed) {
        if (m_options.m_releasePauseMs != 0)
            SleepMs(m_options.m_releasePauseMs);
        module->Destroy();
    }
}

void CLibAgent::ReloadAll() {
    std::vector<std::shared_ptr<CDynamicLib>> modules;
    {
        std::lock_guard lock(m_listLock);
        modules = m_modules;
    }
    for (const auto& module : modules)
        module->Reload();
    {
        std::lock_guard lock(m_pendingLock);
        m_pendingFetch.clear();
    }
    RescanModules();
}

bool CLibAgent::SendToLib(const std::string& fileName, const std::string& text) {
    std::lock_guard lock(m_listLock);
    for (const auto& module : m_modules)
        if (module->FileName() == fileName)
            return module->Queue(text);
    return false;
}

bool CLibAgent::SendToLibById(std::uint16_t moduleId, const std::string& text) {
    std::lock_guard lock(m_listLock);
    for (const auto& module : m_modules)
        if (module->ModuleId() == moduleId)
            return module->Queue(text);
    return false;
}

void CLibAgent::BroadcastToLibs(const std::string& text, bool& anyLoaded) {
    std::lock_guard lock(m_listLock);
    anyLoaded = !m_modules.empty();
    for (const auto& module : m_modules)
        module->Queue(text);
}

std::vector<std::string> CLibAgent::WaitInputsTaken(std::uint32_t boundMs) const {
    std::vector<std::shared_ptr<CDynamicLib>> modules;
    {
        std::lock_guard lock(m_listLock);
        modules = m_modules;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    auto allTaken = [&] {
        return std::all_of(modules.begin(), modules.end(),
                           [](const auto& module) { return module->QueuedTexts() == 0; });
    };
    while (!allTaken() && std::chrono::steady_clock::now() < end)
        SleepMs(5);
    std::vector<std::string> took;
    for (const auto& module : modules)
        if (module->QueuedTexts() == 0)
            took.push_back(module->FileName());
    return took;
}

bool CLibAgent::GetLibId(const std::string& fileName, std::uint16_t& moduleId) const {
    const auto module = FindByName(fileName);
    if (!module)
        return false;
    moduleId = module->ModuleId();
    return true;
}

void CLibAgent::CheckRemoteLibInfo(const std::string& text) {
    const bool accept = m_paths.AcceptRemoteModules();
    std::vector<std::pair<std::string, std::string>> pairs;
    std::vector<std::string> pending;
    for (int i = 0; i <= 998; ++i) {
        char tag[16];
        std::snprintf(tag, sizeof tag, "LibInfo%03d", i);
        const std::string entry = GetTagText(text, tag);
        if (entry.empty())
            continue;
        const std::string remotePath = GetTagText(entry, "DllName");
        const std::string versionText = GetTagText(entry, "DllVersion");
        if (remotePath.empty() || versionText.empty() || !PassesQrnTest(remotePath))
            continue;
        const std::string name = ModuleFileName(remotePath);
        if (name.empty())
            continue;
        const platform::VersionQuad version = platform::ParseVersionQuad(versionText);
        const auto loaded = FindByName(name);
        if (loaded &&
            platform::VersionNumber(loaded->Version()) >= platform::VersionNumber(version))
            continue;
        if (loaded && accept) {
            // Replaced where it lies, and loaded again when the fetch has ended.
            loaded->UnloadForUpdate();
            pairs.emplace_back(remotePath, loaded->Path());
            continue;
        }
        // A new module, or a newer one that may not replace the loaded one: kept in a
        // folder of its own version and loaded only when remote modules are accepted.
        char versionFolder[64];
        std::snprintf(versionFolder, sizeof versionFolder, "\\%d.%d.%d.%d", version[0], version[1],
                      version[2], version[3]);
        std::string folder = m_options.m_fetchBaseFolder;
        if (folder.empty())
            continue;
        if (folder.back() != '\\')
            folder += '\\';
        folder += "Arvelle";
        folder += versionFolder;
        if (!m_options.m_createFolder || !m_options.m_createFolder(folder))
            continue;
        const std::string local = folder + "\\" + name;
        pairs.emplace_back(remotePath, local);
        if (!loaded)
            pending.push_back(local);
    }
    if (pairs.empty())
        return;
    {
        std::lock_guard lock(m_pendingLock);
        m_pendingFetch.insert(m_pendingFetch.end(), pending.begin(), pending.end());
    }
    // The reload after the fetch adds every module's menus again.
    m_menu.DropAllMenus();
    if (m_events)
        m_events->FetchModules(pairs);
}

void CLibAgent::OnModuleFetched(const std::string& localPath) {
    bool pending = false;
    {
        std::lock_guard lock(m_pendingLock);
        pending = std::find(m_pendingFetch.begin(), m_pendingFetch.end(), localPath) !=
                  m_pendingFetch.end();
    }
    if (!pending || !m_paths.AcceptRemoteModules()) {
        PX_TRACE(m_trace, TraceChannel::General,
                 "PX::module %s fetched from the other PC, not registered (%s)\r\n",
                 localPath.c_str(), pending ? "AcceptRemoteModules is not 1" : "an update");
        return;
    }
    m_paths.RegisterModulePath(localPath);
}

std::vector<CLibAgent::LoadedModule> CLibAgent::LoadedModules() const {
    std::vector<LoadedModule> out;
    std::lock_guard lock(m_listLock);
    for (const auto& module : m_modules)
        out.push_back({module->FileName(), module->Path(), module->ModuleId(), module->Version(),
                       module->m_updateMark.load() == 2});
    return out;
}

std::size_t CLibAgent::FailedCount() const {
    std::lock_guard lock(m_failedLock);
    return m_failed.size();
}

std::vector<std::string> CLibAgent::PendingFetches() const {
    std::lock_guard lock(m_pendingLock);
    return m_pendingFetch;
}

std::string CLibAgent::LocalLibraryInformation(
    const std::function<std::optional<std::string>(const std::string&)>& toWindows) const {
    std::string text;
    int index = 0;
    for (const LoadedModule& module : LoadedModules()) {
        const auto path = toWindows ? toWindows(module.m_path) : std::optional(module.m_path);
        if (!path || index > 998)
            continue;
        char head[64];
        std::snprintf(head, sizeof head, "<LibInfo%03d><DllName>", index);
        char version[64];
        std::snprintf(version, sizeof version, "</DllName><DllVersion>%u,%u,%u,%u</DllVersion>",
                      module.m_version[0], module.m_version[1], module.m_version[2],
                      module.m_version[3]);
        char tail[32];
        std::snprintf(tail, sizeof tail, "</LibInfo%03d>", index);
        text += head + *path + version + tail;
        ++index;
    }
    return text;
}

} // namespace pontix
