#include "modules/dyn_menu.h"

#include "modules/module_text.h"

#include <algorithm>

namespace pontix {

namespace {

constexpr std::size_t kMaxTagName = 1'023;

const CDynMenuNode* FindIn(const CDynMenuNode& node,
                           const std::function<bool(const CDynMenuNode&)>& match) {
    for (const auto& child : node.m_children) {
        if (!child->m_subMenu && match(*child))
            return child.get();
        if (child->m_subMenu)
            if (const CDynMenuNode* found = FindIn(*child, match))
                return found;
    }
    return nullptr;
}

MenuEntry SnapshotOf(const CDynMenuNode& node) {
    MenuEntry entry{node.m_caption, node.m_commandId, node.m_subMenu, node.m_check.load(), {}};
    for (const auto& child : node.m_children)
        entry.m_children.push_back(SnapshotOf(*child));
    return entry;
}

std::int32_t Flag(const std::string& content, const char* tag) {
    const auto value = ElementContent(content, tag);
    return value ? static_cast<std::int32_t>(ReadDecimal(*value)) : 0;
}

std::string Text(const std::string& content, const char* tag) {
    return ElementContent(content, tag).value_or("");
}

} // namespace

DynamicMenu::DynamicMenu() {
    m_root.m_caption = "Advance";
    m_root.m_subMenu = true;
    m_root.m_root = true;
}

void DynamicMenu::AddModuleMenus(const std::string& menuText, const std::string& moduleName) {
    std::lock_guard lock(m_lock);
    ReadLevel(menuText, m_root, moduleName);
}

void DynamicMenu::ReadLevel(std::string text, CDynMenuNode& level, const std::string& moduleName) {
    while (!text.empty()) {
        const std::size_t open = text.find('<');
        if (open == std::string::npos)
            return;
        const std::size_t close = text.find('>', open + 1);
        if (close == std::string::npos)
            return;
        std::string tag = text.substr(open + 1, close - open - 1);
        if (tag.size() > kMaxTagName)
            tag.resize(kMaxTagName);
        if (tag.empty())
            return;
        std::size_t end = 0;
        auto content = ElementContent(text, tag, &end);
        if (!content)
            return;
        // The element found starts at the first "<tag>", which is the one at `open`.
        text.erase(0, end);

        if (tag == "SubMenu") {
            std::string inner = *content;
            std::string caption;
            std::size_t nameEnd = 0;
            if (auto name = ElementContent(inner, "MenuName", &nameEnd)) {
                caption = *name;
                const std::size_t nameStart = inner.find("<MenuName>");
                inner.erase(nameStart, nameEnd - nameStart);
            }
            CDynMenuNode* target = nullptr;
            for (auto& child : level.m_children)
                if (child->m_subMenu && child->m_caption == caption) {
                    target = child.get();
                    break;
                }
            if (target) {
                target->m_check.store(0);
                target->m_alwaysEnable = 0;
                target->m_alwaysDisable = 0;
            } else {
                auto node = std::make_unique<CDynMenuNode>();
                node->m_caption = caption;
                node->m_subMenu = true;
                node->m_moduleName = moduleName;
                target = node.get();
                level.m_children.push_back(std::move(node));
            }
            ReadLevel(inner, *target, moduleName);
        } else if (tag == "MenuItem") {
            auto node = std::make_unique<CDynMenuNode>();
            node->m_caption = Text(*content, "Name");
            node->m_commandStart = Text(*content, "CommandStart");
            node->m_commandEnd = Text(*content, "CommandEnd");
            node->m_check.store(Flag(*content, "MenuCheckFlag"));
            node->m_alwaysEnable = Flag(*content, "MenuAlwaysEnableFlag");
            node->m_alwaysDisable = Flag(*content, "MenuAlwaysDisableFlag");
            node->m_moduleName = moduleName;
            if (!node->m_caption.empty())
                node->m_commandId = m_nextCommandId++;
            level.m_children.push_back(std::move(node));
        }
    }
}

void DynamicMenu::RemoveModuleMenus(const std::string& moduleName) {
    std::lock_guard lock(m_lock);
    auto& children = m_root.m_children;
    auto at = std::find_if(children.begin(), children.end(), [&](const auto& child) {
        return child->m_subMenu && child->m_moduleName == moduleName;
    });
    if (at != children.end())
        children.erase(at);
}

void DynamicMenu::DropAllMenus() {
    std::lock_guard lock(m_lock);
    m_root.m_children.clear();
}

const CDynMenuNode* DynamicMenu::FindLocked(std::uint32_t commandId) const {
    if (commandId == 0)
        return nullptr;
    return FindIn(m_root, [&](const CDynMenuNode& n) { return n.m_commandId == commandId; });
}

std::optional<MenuCommand> DynamicMenu::FindCommand(std::uint32_t commandId) const {
    std::lock_guard lock(m_lock);
    const CDynMenuNode* node = FindLocked(commandId);
    if (!node)
        return std::nullopt;
    return MenuCommand{node->m_commandStart, node->m_commandEnd, node->m_moduleName};
}

std::optional<std::uint32_t> DynamicMenu::FindByCommandEnd(const std::string& text) const {
    std::lock_guard lock(m_lock);
    const CDynMenuNode* node =
        FindIn(m_root, [&](const CDynMenuNode& n) { return n.m_commandEnd == text; });
    if (!node)
        return std::nullopt;
    return node->m_commandId;
}

bool DynamicMenu::SetCheck(std::uint32_t commandId, std::int32_t check) {
    std::lock_guard lock(m_lock);
    const CDynMenuNode* node = FindLocked(commandId);
    if (!node)
        return false;
    const_cast<CDynMenuNode*>(node)->m_check.store(check);
    return true;
}

bool DynamicMenu::CheckState(std::uint32_t commandId, std::int32_t& check) const {
    std::lock_guard lock(m_lock);
    const CDynMenuNode* node = FindLocked(commandId);
    check = node ? node->m_check.load() : 0;
    return node != nullptr;
}

bool DynamicMenu::AlwaysEnable(std::uint32_t commandId, std::int32_t& flag) const {
    std::lock_guard lock(m_lock);
    const CDynMenuNode* node = FindLocked(commandId);
    flag = node ? node->m_alwaysEnable : 0;
    return node != nullptr;
}

bool DynamicMenu::AlwaysDisable(std::uint32_t commandId, std::int32_t& flag) const {
    std::lock_guard lock(m_lock);
    const CDynMenuNode* node = FindLocked(commandId);
    flag = node ? node->m_alwaysDisable : 0;
    return node != nullptr;
}

bool DynamicMenu::IsEnabled(std::uint32_t commandId, const MenuConditions& conditions) const {
    std::int32_t always = 0, never = 0;
    AlwaysEnable(commandId, always);
    AlwaysDisable(commandId, never);
    bool enabled = conditions.m_loggedIn && conditions.m_peerMode != 16 &&
                   conditions.m_peerMode != 32 && conditions.m_runningModuleId == 0;
    if (always != 0)
        enabled = conditions.m_runningModuleId == 0;
    if (never != 0)
        enabled = false;
    return enabled;
}

bool DynamicMenu::Empty() const {
    std::lock_guard lock(m_lock);
    return m_root.m_children.empty();
}

MenuEntry DynamicMenu::Snapshot() const {
    std::lock_guard lock(m_lock);
    return SnapshotOf(m_root);
}

} // namespace pontix
