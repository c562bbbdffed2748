#include "ui/module_menu.h"

#include <QMenu>

namespace pontix::ui {

ModuleMenu::ModuleMenu(DynamicMenu& menu, const QString& caption,
                       std::function<void(std::uint32_t)> choose, QObject* parent)
    : QObject(parent), m_menu(menu), m_choose(std::move(choose)), m_popup(new QMenu(caption)) {
    m_popup->setObjectName("moduleMenu");
}

ModuleMenu::~ModuleMenu() {
    delete m_popup;
}

bool ModuleMenu::Refresh() {
    MenuEntry now = m_menu.Snapshot();
    // Check marks change without a rebuild; the states are applied separately.
    auto withoutChecks = [](MenuEntry entry) {
        std::function<void(MenuEntry&)> clear = [&](MenuEntry& e) {
            e.m_check = 0;
            for (MenuEntry& child : e.m_children)
                clear(child);
        };
        clear(entry);
        return entry;
    };
    if (withoutChecks(now) == withoutChecks(m_built))
        return false;
    m_popup->clear();
    m_actions.clear();
    m_built = std::move(now);
    Build(m_popup, m_built);
    return true;
}

void ModuleMenu::Build(QMenu* into, const MenuEntry& level) {
    for (const MenuEntry& entry : level.m_children) {
        if (entry.m_subMenu) {
            QMenu* sub = into->addMenu(QString::fromStdString(entry.m_caption));
            Build(sub, entry);
        } else if (entry.m_caption.empty()) {
            into->addSeparator();
        } else {
            QAction* action = into->addAction(QString::fromStdString(entry.m_caption));
            const std::uint32_t id = entry.m_commandId;
            action->setData(static_cast<int>(id));
            action->setObjectName(QString("command%1").arg(id));
            action->setCheckable(true);
            action->setEnabled(false);
            connect(action, &QAction::triggered, this, [this, id] { m_choose(id); });
            m_actions[id] = action;
        }
    }
}

void ModuleMenu::UpdateStates(const MenuConditions& conditions) {
    for (auto& [id, action] : m_actions) {
        action->setEnabled(m_menu.IsEnabled(id, conditions));
        std::int32_t check = 0;
        m_menu.CheckState(id, check);
        action->setChecked(check != 0);
    }
}

QAction* ModuleMenu::Action(std::uint32_t commandId) const {
    auto found = m_actions.find(commandId);
    return found == m_actions.end() ? nullptr : found->second;
}

} // namespace pontix::ui
