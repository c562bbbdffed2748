#pragma once

// The merged menu of the modules: a tree under the root submenu "Advance", command ids from
// 32810 upwards, and the check and enable states of the commands. No widgets here: the
// front end builds its popup from Snapshot() and asks the states by command id.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pontix {

class CDynMenuNode {
public:
    std::string m_caption;
    std::string m_commandStart;
    std::string m_commandEnd;
    std::uint32_t m_commandId = 0; // 0 for submenus and separators
    bool m_subMenu = false;
    bool m_root = false;
    std::string m_moduleName;
    std::atomic<std::int32_t> m_check{0}; // written by module threads, read by the front end
    std::int32_t m_alwaysEnable = 0;
    std::int32_t m_alwaysDisable = 0;
    std::vector<std::unique_ptr<CDynMenuNode>> m_children;
};

// A copy of the tree for drawing it.
struct MenuEntry {
    std::string m_caption;
    std::uint32_t m_commandId = 0;
    bool m_subMenu = false;
    std::int32_t m_check = 0;
    std::vector<MenuEntry> m_children;
    bool operator==(const MenuEntry&) const = default;
};

struct MenuCommand {
    std::string m_commandStart;
    std::string m_commandEnd;
    std::string m_moduleName;
};

// The states that decide whether a command is enabled.
struct MenuConditions {
    bool m_loggedIn = false;
    int m_peerMode = 3;
    std::uint16_t m_runningModuleId = 0;
};

class DynamicMenu {
public:
    static constexpr std::uint32_t kFirstCommandId = 32810;
    static constexpr std::uint32_t kLastRoutedCommandId = 32999;

    DynamicMenu();

    void AddModuleMenus(const std::string& menuText, const std::string& moduleName);
    void RemoveModuleMenus(const std::string& moduleName);
    void DropAllMenus();

    std::optional<MenuCommand> FindCommand(std::uint32_t commandId) const;
    // The command id of the first item whose command-end text equals the text exactly.
    std::optional<std::uint32_t> FindByCommandEnd(const std::string& text) const;
    // The module of the item with that command id.
    bool SetCheck(std::uint32_t commandId, std::int32_t check);

    // 1 when an item has that id; the value 0 otherwise.
    bool CheckState(std::uint32_t commandId, std::int32_t& check) const;
    bool AlwaysEnable(std::uint32_t commandId, std::int32_t& flag) const;
    bool AlwaysDisable(std::uint32_t commandId, std::int32_t& flag) const;
    bool IsEnabled(std::uint32_t commandId, const MenuConditions& conditions) const;

    bool Empty() const;
    MenuEntry Snapshot() const;

private:
    void ReadLevel(std::string text, CDynMenuNode& level, const std::string& moduleName);
    const CDynMenuNode* FindLocked(std::uint32_t commandId) const;

    mutable std::mutex m_lock;
    CDynMenuNode m_root;
    std::uint32_t m_nextCommandId = kFirstCommandId;
};

} // namespace pontix
