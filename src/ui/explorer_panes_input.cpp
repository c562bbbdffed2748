// The panes' mouse, keys and menus: drags between the panes, context menus, shortcuts.
#include "app/language_texts.h"
#include "hosts/base_host.h"
#include "hosts/clipboard_state.h"
#include "hosts/copy_tree.h"
#include "hosts/delete_driver.h"
#include "hosts/local_host.h"
#include "hosts/remote_host_text.h"
#include "platform/file_attributes.h"
#include "platform/file_system.h"
#include "platform/file_times.h"
#include "platform/folders.h"
#include "platform/text_encoding.h"
#include "protocol/remote_command_set.h"
#include "ui/column_layout.h"
#include "ui/drag_payload.h"
#include "ui/drop_rules.h"
#include "ui/explorer_panes_impl.h"
#include "ui/file_list_model.h"
#include "ui/folder_tree_model.h"
#include "ui/host_worker.h"
#include "ui/item_image.h"
#include "ui/selection_rules.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QStackedWidget>
#include <QTreeView>
#include <algorithm>
#include <optional>
#include <set>

namespace pontix::ui {

using namespace panes_id;

QMimeData* ExplorerPanesImpl::TreeDrag(const TreeNode& node) {
    const bool isRoot = node.m_parent == nullptr || &node == m_treeModel->Root();
    const int parentImage = isRoot ? -1 : node.m_parent->m_image;
    if (!CanDragTreeNode(node.m_image, parentImage, isRoot) || node.m_path.empty())
        return nullptr;
    m_p.m_clipboard.SetSelection({ItemOfNode(node)});
    return MakeDragPayload({m_p.m_remote, PaneKind::Tree, m_tree.data()});
}

QMimeData* ExplorerPanesImpl::ListDrag(const std::vector<int>& rows) {
    std::vector<int> images;
    for (int row : rows)
        images.push_back(m_listModel->Row(row).m_image);
    if (!CanDragListRows(images, m_listShows == ListShows::Folder))
        return nullptr;
    std::vector<CSelItem> items;
    for (int row : rows)
        items.push_back(ItemOfRow(row));
    m_p.m_clipboard.SetSelection(std::move(items));
    return MakeDragPayload({m_p.m_remote, PaneKind::List, m_listStack.data()});
}

DropPlace ExplorerPanesImpl::PlaceAt(QObject* viewport, const QPoint& pos, Target& target) const {
    DropPlace place;
    place.m_remote = m_p.m_remote;
    if (viewport == m_tree->viewport()) {
        place.m_paneId = m_tree.data();
        const TreeNode* node = m_treeModel->NodeOf(m_tree->indexAt(pos));
        if (node == nullptr)
            return place;
        place.m_kind = DropPlaceKind::TreeNode;
        place.m_image = node == m_treeModel->Root() ? kImageDesktop : node->m_image;
        target = Target{node->m_path, node->m_widePath, "D", node->m_id};
        return place;
    }
    place.m_paneId = m_listStack.data();
    const QAbstractItemView* view = CurrentListView();
    const QModelIndex index = view->indexAt(pos);
    if (index.isValid()) {
        place.m_kind = DropPlaceKind::ListRow;
        place.m_image = m_listModel->Row(index.row()).m_image;
        target = TargetOfRow(index.row());
    } else {
        place.m_kind = DropPlaceKind::ListEmpty;
        place.m_listShowsFolder = m_listShows == ListShows::Folder;
        target = Target{m_listFolder, m_listWideFolder, "D", -1};
    }
    return place;
}

bool ExplorerPanesImpl::HandleDrag(QObject* viewport, QEvent* event) {
    auto* drop = static_cast<QDropEvent*>(event);
    const auto origin = ReadDragPayload(drop->mimeData());
    if (!origin)
        return false;
    if (event->type() == QEvent::DragEnter) {
        drop->acceptProposedAction();
        return true;
    }
    Target target;
    const DropPlace place = PlaceAt(viewport, drop->position().toPoint(), target);
    const DropDecision decision = DecideDrop(*origin, place);
    if (event->type() == QEvent::DragMove) {
        if (decision.m_action == DropAction::NotATarget)
            drop->ignore();
        else
            drop->acceptProposedAction();
        return true;
    }
    switch (decision.m_action) {
    case DropAction::NotATarget:
        drop->ignore();
        return true;
    case DropAction::Refused:
        drop->acceptProposedAction();
        ShowMessage(Text(decision.m_refusalId));
        return true;
    case DropAction::Move:
    case DropAction::Copy:
        break;
    }
    drop->acceptProposedAction();
    if (target.m_path.empty()) {
        m_p.m_clipboard.ClearConfirmAnswers(m_p.m_shared);
        return true;
    }
    const bool move = decision.m_action == DropAction::Move;
    m_p.m_clipboard.SetTarget(HostTag(), target.m_path, target.m_widePath, target.m_kind,
                              target.m_item);
    m_p.m_clipboard.SetMode(move ? "M" : "C");
    RunTransfer(move, true);
    return true;
}

// ---- menus and keys --------------------------------------------------------------------------

QAction* ExplorerPanesImpl::AddAction(QMenu& menu, int id, bool enabled) {
    QAction* action = m_p.m_action ? m_p.m_action(id) : nullptr;
    if (action == nullptr)
        return nullptr;
    action->setEnabled(enabled);
    menu.addAction(action);
    return action;
}

void ExplorerPanesImpl::ShowMenu(QMenu* menu, const QPoint& globalPos) {
    if (menu->actions().isEmpty()) {
        delete menu;
        return;
    }
    // The frame's enable rules come back when the menu goes.
    connect(menu, &QMenu::aboutToHide, this, [this] { Changed(); });
    menu->popup(globalPos);
}

QMenu* ExplorerPanesImpl::EditMenu(QWidget* parent, const char* name, EditEntries enabled) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(name);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The other PC's menus have no Cut.
    if (!m_p.m_remote)
        AddAction(*menu, kCmdCut, enabled.m_cut);
    AddAction(*menu, kCmdCopy, enabled.m_copy);
    AddAction(*menu, kCmdPaste, enabled.m_paste);
    AddAction(*menu, kCmdDelete, enabled.m_delete);
    menu->addSeparator();
    return menu;
}

void ExplorerPanesImpl::TreeMenu(const QPoint& pos) {
    const TreeNode* node = m_treeModel->NodeOf(m_tree->indexAt(pos));
    if (node == nullptr)
        return;
    m_focus = FocusedPane::Tree;
    m_tree->setCurrentIndex(m_treeModel->IndexOf(node));
    const PendingTransfer pending = m_p.m_clipboard.Snapshot();
    const TreeMenuState state = pontix::ui::TreeMenu(
        node->m_image, m_p.m_remote, pending.m_hasSelection && pending.m_items.empty());
    QMenu* menu = EditMenu(m_tree, "treeContextMenu",
                           {state.m_cut, state.m_copy, state.m_paste, state.m_delete});
    AddAction(*menu, kCmdRefresh, state.m_refresh);
    ShowMenu(menu, m_tree->viewport()->mapToGlobal(pos));
}

void ExplorerPanesImpl::ListMenu(const QPoint& pos) {
    QAbstractItemView* view = CurrentListView();
    m_focus = FocusedPane::List;
    if (!view->indexAt(pos).isValid())
        view->clearSelection();
    std::vector<int> images;
    for (int row : SelectedRows())
        images.push_back(m_listModel->Row(row).m_image);
    const ListMenuState state = pontix::ui::ListMenu(images, m_listShows == ListShows::Folder,
                                                     m_p.m_remote, m_p.m_clipboard.m_pasteReady);
    QMenu* menu = EditMenu(view, "listContextMenu",
                           {state.m_cut, state.m_copy, state.m_paste, state.m_delete});
    if (!m_p.m_remote)
        AddAction(*menu, kCmdOpen, state.m_open);
    AddAction(*menu, kCmdRename, state.m_rename);
    if (state.m_makeDirectoryShown)
        AddAction(*menu, kCmdMakeDirectory, true);
    ShowMenu(menu, view->viewport()->mapToGlobal(pos));
}

bool ExplorerPanesImpl::HandleKey(QObject* watched, QKeyEvent* key) {
    // While a transfer of this window runs the panes take no keys.
    if (Busy())
        return true;
    const bool control = key->modifiers() & Qt::ControlModifier;
    if (control && (key->key() == Qt::Key_S || key->key() == Qt::Key_O || key->key() == Qt::Key_N))
        return true;
    if (key->key() == Qt::Key_F5) {
        Refresh();
        return true;
    }
    if (watched == m_tree)
        return false;
    // Keys that an open editor passes on (its Enter) are the editor's; editors are the
    // viewport's only children.
    const auto children =
        static_cast<QAbstractItemView*>(watched)->viewport()->findChildren<QWidget*>(
            QString(), Qt::FindDirectChildrenOnly);
    if (std::any_of(children.begin(), children.end(),
                    [](const QWidget* child) { return child->isVisible(); }))
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Open();
        return true;
    case Qt::Key_Backspace:
        SelectParent();
        return true;
    case Qt::Key_Up:
        if (key->modifiers() & Qt::AltModifier) {
            SelectParent();
            return true;
        }
        return false;
    case Qt::Key_F2:
        m_focus = FocusedPane::List;
        Rename();
        return true;
    default:
        return false;
    }
}

bool ExplorerPanesImpl::eventFilter(QObject* watched, QEvent* event) {
    if (m_closing)
        return false;
    const bool treeSide = watched == m_treeObject || watched == m_treeViewportObject;
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::MouseButtonPress: {
        const FocusedPane focus = treeSide ? FocusedPane::Tree : FocusedPane::List;
        if (m_focus != focus) {
            m_focus = focus;
            Changed();
        }
        return false;
    }
    case QEvent::KeyPress:
        // The viewports only see keys that an editor in them passed on.
        if (watched != m_tree && watched != m_icons && watched != m_details)
            return false;
        return HandleKey(watched, static_cast<QKeyEvent*>(event));
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return HandleDrag(watched, event);
    default:
        return false;
    }
}

} // namespace pontix::ui
