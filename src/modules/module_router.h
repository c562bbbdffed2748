#pragma once

// The module message router: every text a module produces reaches HandleLibData, texts of
// the other PC's modules arrive through PutLibData, and the running module command is kept
// here.

#include "app/trace.h"
#include "modules/dyn_menu.h"
#include "modules/lib_agent.h"
#include "modules/module_downloads.h"
#include "modules/module_link.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace pontix {

class ModuleRouter {
public:
    static constexpr std::uint32_t kReloadModulesMessage = 4037;

    ModuleRouter(Trace& trace, CLibAgent& agent, DynamicMenu& menu, ModuleLink& link,
                 ModuleDownloads& downloads, GroupIdMap& groups);

    // Always 0.
    int HandleLibData(const std::string& moduleName, const std::string& text);
    // True when a module of that name is loaded and took the text.
    bool PutLibData(const std::string& moduleName, const std::string& text);
    // True when no module command was running.
    bool InvokeDllModule(const std::string& moduleName, const std::string& command);
    // The user chose a module's menu command.
    void ChooseCommand(std::uint32_t commandId);
    // A notice of the client kernel for the module with that who id.
    void ModuleNotice(std::uint16_t whoId, const std::string& text);

    std::uint16_t RunningModuleId() const { return m_runningModuleId.load(); }
    void SetRunningModuleId(std::uint16_t id) { m_runningModuleId.store(id); }

private:
    void TraceText(const char* what, const std::string& moduleName, const std::string& text);
    void AbortTransfers(const std::string& moduleName);
    void EndCommandTransfers(const std::string& moduleName);
    std::string RemoteDriveListText();

    Trace& m_trace;
    CLibAgent& m_agent;
    DynamicMenu& m_menu;
    ModuleLink& m_link;
    ModuleDownloads& m_downloads;
    GroupIdMap& m_groups;
    std::atomic<std::uint16_t> m_runningModuleId{0};
};

} // namespace pontix
