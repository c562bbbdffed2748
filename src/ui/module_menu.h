#pragma once

// The modules' popup on the main frame's menu bar ("Synchronize(&Z)"): rebuilt from the
// merged menu model whenever the model changed, each command an action carrying its command
// id; choosing one sends the module its command-start text.

#include "modules/dyn_menu.h"

#include <QObject>
#include <QString>
#include <functional>
#include <map>

class QAction;
class QMenu;

namespace pontix::ui {

class ModuleMenu : public QObject {
    Q_OBJECT
public:
    // `choose` carries out a chosen command id on the module host.
    ModuleMenu(DynamicMenu& menu, const QString& caption, std::function<void(std::uint32_t)> choose,
               QObject* parent = nullptr);
    ~ModuleMenu() override;

    // The popup; empty (and to be left off the menu bar) while no module has a menu.
    QMenu* Menu() { return m_popup; }
    bool Empty() const { return m_built.m_children.empty(); }
    // Rebuilds the popup when the model differs from what it shows; true when it did.
    bool Refresh();
    // Applies the enable and check states of every module command.
    void UpdateStates(const MenuConditions& conditions);
    QAction* Action(std::uint32_t commandId) const;

private:
    void Build(QMenu* into, const MenuEntry& level);

    DynamicMenu& m_menu;
    std::function<void(std::uint32_t)> m_choose;
    QMenu* m_popup;
    MenuEntry m_built;
    std::map<std::uint32_t, QAction*> m_actions;
};

} // namespace pontix::ui
