// The edit commands of the panes: selections, paste and drop transfers, delete, rename in
// place, new folder and open.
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

std::vector<int> ExplorerPanesImpl::SelectedRows() const {
    // The icon views select a row's first cell, the details view the whole row.
    std::set<int> rows;
    for (const QModelIndex& index : m_details->selectionModel()->selectedIndexes())
        rows.insert(index.row());
    return {rows.begin(), rows.end()};
}

CSelItem ExplorerPanesImpl::ItemOfNode(const TreeNode& node) const {
    CSelItem item;
    item.m_attributes = node.m_attributes;
    item.m_hostTag = HostTag();
    // assign(1, c): g++ 12 at -O3 takes a one-letter `= "D"` here for an overlapping copy.
    item.m_type.assign(1, 'D');
    item.m_path = node.m_path;
    item.m_widePath = node.m_widePath;
    item.m_viewItem = node.m_id;
    return item;
}

CSelItem ExplorerPanesImpl::ItemOfRow(int row) const {
    const ListRow& line = m_listModel->Row(row);
    CSelItem item;
    item.m_attributes = line.m_attributes;
    item.m_size = line.m_kind == 'D' ? 0 : line.m_size;
    item.m_hostTag = HostTag();
    item.m_type.assign(1, (line.m_isFolder || line.m_kind == 'D') ? 'D' : 'F');
    if (line.m_kind == 'D') {
        item.m_path = line.m_name;
        item.m_widePath = line.m_wideName;
    } else {
        item.m_path = JoinPath(m_listFolder, line.m_name);
        item.m_widePath = JoinPath(m_listWideFolder, line.m_wideName.empty()
                                                         ? platform::Utf16FromAnsi(line.m_name)
                                                         : line.m_wideName);
    }
    item.m_viewItem = row;
    item.m_creation = line.m_creation;
    item.m_lastWrite = line.m_lastWrite;
    item.m_lastAccess = line.m_lastAccess;
    return item;
}

std::optional<std::vector<CSelItem>> ExplorerPanesImpl::Selection(EditCommand command) {
    std::vector<CSelItem> items;
    if (m_focus == FocusedPane::Tree) {
        TreeNode* node = SelectedNode();
        if (node == nullptr)
            return std::nullopt;
        if (const auto refusal = TreeRefusal(command, node->m_image)) {
            ShowMessage(Text(*refusal));
            return std::nullopt;
        }
        items.push_back(ItemOfNode(*node));
    } else if (m_focus == FocusedPane::List) {
        for (int row : SelectedRows()) {
            if (const auto refusal = ListRefusal(command, m_listModel->Row(row).m_image)) {
                ShowMessage(Text(*refusal));
                return std::nullopt;
            }
            items.push_back(ItemOfRow(row));
        }
    }
    if (items.empty())
        return std::nullopt;
    return items;
}

void ExplorerPanesImpl::CopySelection(bool cut) {
    // Moving files of the other PC is not offered.
    if (cut && m_p.m_remote)
        return;
    auto items = Selection(cut ? EditCommand::Cut : EditCommand::Copy);
    if (!items)
        return;
    m_p.m_clipboard.SetSelection(std::move(*items));
    m_p.m_clipboard.SetMode(cut ? "M" : "C");
    m_p.m_clipboard.m_pasteReady = true;
    Changed();
}

ExplorerPanesImpl::Target ExplorerPanesImpl::TargetOfRow(int row) const {
    const ListRow& line = m_listModel->Row(row);
    Target target;
    target.m_item = row;
    if (line.m_kind == 'D') {
        target.m_path = line.m_name;
        target.m_widePath = line.m_wideName;
        return target;
    }
    target.m_path = JoinPath(m_listFolder, line.m_name);
    target.m_widePath =
        JoinPath(m_listWideFolder,
                 line.m_wideName.empty() ? platform::Utf16FromAnsi(line.m_name) : line.m_wideName);
    target.m_kind.assign(1, line.m_isFolder ? 'D' : 'F');
    return target;
}

std::optional<ExplorerPanesImpl::Target> ExplorerPanesImpl::PasteTarget() {
    if (m_focus == FocusedPane::List) {
        const std::vector<int> rows = SelectedRows();
        if (rows.size() > 1) {
            ShowMessage(Text(kIdSelectOnlyOne));
            return std::nullopt;
        }
        if (rows.size() == 1) {
            const ListRow& line = m_listModel->Row(rows.front());
            if (const auto refusal = ListRefusal(EditCommand::Paste, line.m_image)) {
                ShowMessage(Text(*refusal));
                return std::nullopt;
            }
            if (line.m_kind == 'D' || line.m_isFolder)
                return TargetOfRow(rows.front());
        }
        if (m_listShows != ListShows::Folder) {
            ShowMessage(Text(kIdSelectOne));
            return std::nullopt;
        }
        return Target{m_listFolder, m_listWideFolder, "D", -1};
    }
    TreeNode* node = SelectedNode();
    if (node == nullptr)
        return std::nullopt;
    if (TreeRefusal(EditCommand::Paste, node->m_image) || node->m_path.empty()) {
        ShowMessage(Text(kIdPasteNotHere));
        return std::nullopt;
    }
    return Target{node->m_path, node->m_widePath, "D", node->m_id};
}

void ExplorerPanesImpl::Paste() {
    if (m_focus == FocusedPane::None)
        return;
    const auto target = PasteTarget();
    if (!target)
        return;
    m_p.m_clipboard.SetTarget(HostTag(), target->m_path, target->m_widePath, target->m_kind,
                              target->m_item);
    RunTransfer(m_p.m_clipboard.Mode() == "M", false);
}

void ExplorerPanesImpl::RunTransfer(bool move, bool drop) {
    const PendingTransfer pending = m_p.m_clipboard.Snapshot();
    // The folders to list again afterwards, by the host that holds them.
    std::vector<std::pair<std::string, std::string>> changed{
        {pending.m_targetHostTag, pending.m_targetPath}};
    if (move)
        for (const CSelItem& item : pending.m_items)
            changed.emplace_back(item.m_hostTag, ParentPath(item.m_path));
    const bool sameHost =
        !pending.m_items.empty() && pending.m_items.front().m_hostTag == pending.m_targetHostTag;
    auto error = std::make_shared<std::string>();
    CopyDriver& driver = m_p.m_copyDriver;
    m_p.m_clipboard.m_refused = false;
    ++m_busy;
    Changed();
    Post(
        [&driver, move, error] {
            *error = driver.CopyTree(move, false);
            driver.EndProgress();
        },
        [this, move, drop, sameHost, error, changed, clipboard = &m_p.m_clipboard] {
            --m_busy;
            if (drop && sameHost) {
                clipboard->ClearConfirmAnswers(m_p.m_shared);
                clipboard->m_pasteReady = false;
            } else if (drop) {
                clipboard->m_pasteReady = true;
            } else if (move && error->empty()) {
                // A moved selection is gone from where it was.
                clipboard->ClearSelection();
                clipboard->m_pasteReady = false;
            }
            if (!clipboard->m_refused)
                for (const auto& [hostTag, path] : changed)
                    m_p.m_windows.FolderChanged(hostTag, path);
            Changed();
        });
}

void ExplorerPanesImpl::DeleteSelection() {
    auto items = Selection(EditCommand::Delete);
    if (!items)
        return;
    std::vector<std::string> parents;
    for (const CSelItem& item : *items)
        parents.push_back(ParentPath(item.m_path));
    auto error = std::make_shared<std::string>();
    DeleteDriver& driver = m_p.m_deleteDriver;
    CBaseHost& host = m_p.m_host;
    const bool remote = m_p.m_remote;
    ++m_busy;
    Changed();
    Post([&driver, &host, remote, error,
          items = std::move(*items)] { *error = driver.DeleteSelection(items, host, remote); },
         [this, error, parents] {
             --m_busy;
             if (*error == host_text::kRemoteOffLine)
                 ShowMessage(Text(kIdRemoteOffLine));
             else if (!error->empty())
                 ShowMessage(QString::fromStdString(*error));
             for (const std::string& parent : parents)
                 FolderChanged(parent);
             Changed();
         });
}

// ---- rename, new folder, open ----------------------------------------------------------------

QAbstractItemView* ExplorerPanesImpl::CurrentListView() const {
    return m_style == ListStyle::Details ? static_cast<QAbstractItemView*>(m_details)
                                         : static_cast<QAbstractItemView*>(m_icons);
}

void ExplorerPanesImpl::Rename() {
    if (m_focus != FocusedPane::List)
        return;
    const std::vector<int> rows = SelectedRows();
    if (rows.size() != 1 || !FileListModel::IsEditableImage(m_listModel->Row(rows[0]).m_image))
        return;
    CurrentListView()->edit(m_listModel->index(rows[0], 0));
}

void ExplorerPanesImpl::MakeDirectory() {
    if (m_listShows != ListShows::Folder || m_newFolderRow >= 0)
        return;
    ListRow row;
    row.m_image = kImageFolder;
    row.m_isFolder = true;
    row.m_typeText = Text(kIdFolder).toStdString();
    m_newFolderRow = m_listModel->AppendRow(std::move(row));
    m_newFolderNamed = false;
    const QModelIndex index = m_listModel->index(m_newFolderRow, 0);
    CurrentListView()->scrollTo(index);
    CurrentListView()->setCurrentIndex(index);
    CurrentListView()->edit(index);
}

void ExplorerPanesImpl::EditorClosed() {
    // An unnamed new folder goes again.
    if (m_newFolderRow >= 0 && !m_newFolderNamed) {
        m_listModel->RemoveRow(m_newFolderRow);
        m_newFolderRow = -1;
    }
}

void ExplorerPanesImpl::RenameEdited(int row, const QString& text) {
    const std::string name = text.toStdString();
    const std::u16string wideName = platform::Utf16FromAnsi(name);
    const std::string folder = m_listFolder;
    CBaseHost& host = m_p.m_host;
    auto error = std::make_shared<std::string>();
    if (row == m_newFolderRow) {
        if (name.empty())
            return; // the closing editor removes the row
        m_newFolderNamed = true;
        const std::string path = JoinPath(folder, name);
        const std::u16string wide = JoinPath(m_listWideFolder, wideName);
        Post([&host, path, wide, error] { *error = host.MakeDirectory(path, wide); },
             [this, row, name, wideName, folder, error] {
                 const bool stillShown = m_newFolderRow == row && SamePath(m_listFolder, folder);
                 if (stillShown) {
                     if (error->empty())
                         m_listModel->RenameRow(row, name, wideName);
                     else
                         m_listModel->RemoveRow(row);
                     m_newFolderRow = -1;
                 }
                 if (error->empty())
                     FolderChanged(folder);
             });
        return;
    }
    const ListRow& line = m_listModel->Row(row);
    if (name == line.m_name)
        return;
    if (name.empty()) {
        ShowMessage(Text(kIdSpecifyName));
        return;
    }
    const std::string oldName = line.m_name;
    const std::u16string oldWide =
        JoinPath(m_listWideFolder,
                 line.m_wideName.empty() ? platform::Utf16FromAnsi(oldName) : line.m_wideName);
    const std::u16string newWide = JoinPath(m_listWideFolder, wideName);
    const bool remote = m_p.m_remote;
    Post(
        [&host, remote, error, oldPath = JoinPath(folder, oldName),
         newPath = JoinPath(folder, name), oldWide, newWide] {
            *error = remote ? host.RenameW(oldWide, newWide) : host.Rename(oldPath, newPath);
        },
        [this, folder, oldName, name, wideName, error] {
            if (!error->empty())
                return; // the host has told why
            if (SamePath(m_listFolder, folder)) {
                const auto& rows = m_listModel->Rows();
                for (std::size_t i = 0; i < rows.size(); ++i)
                    if (rows[i].m_name == oldName) {
                        m_listModel->RenameRow(static_cast<int>(i), name, wideName);
                        break;
                    }
            }
            FolderChanged(folder);
        });
}

void ExplorerPanesImpl::Open() {
    const std::vector<int> rows = SelectedRows();
    if (rows.size() != 1)
        return;
    const ListRow row = m_listModel->Row(rows.front());
    TreeNode* current = m_treeModel->Find(m_listNodeId);
    if (row.m_kind == 'D' || row.m_isFolder) {
        if (current == nullptr)
            return;
        for (const auto& child : current->m_children)
            if (child->m_name == row.m_name) {
                m_tree->expand(m_treeModel->IndexOf(current));
                SelectNode(child.get());
                return;
            }
        SelectNode(current);
        return;
    }
    if (m_p.m_remote) {
        OpenRemoteFile(row);
        return;
    }
    if (m_p.m_openFile)
        m_p.m_openFile(JoinPath(m_listFolder, row.m_name));
}

void ExplorerPanesImpl::OpenRemoteFile(const ListRow& row) {
    const CSelItem item = ItemOfRow(SelectedRows().front());
    auto opened = std::make_shared<std::optional<std::string>>();
    CopyDriver& driver = m_p.m_copyDriver;
    ClipboardState& clipboard = m_p.m_clipboard;
    CBaseHost& host = m_p.m_host;
    const std::string name = row.m_name;
    ++m_busy;
    Post(
        [&driver, &clipboard, &host, item, name, opened] {
            // The file comes to this PC's temporary folder first (where the program clears
            // its files at the end), through the copy driver's checks and replace rules.
            const auto runtime = platform::RuntimeFolder();
            if (!runtime)
                return;
            const std::string native = *runtime + "/QRN_Temp";
            platform::CreateFolderPath(native, 0700);
            const auto folder = host.Files().Paths().ToWindows(native);
            const auto wideFolder = host.Files().Paths().ToWindowsWide(native);
            if (!folder || !wideFolder)
                return;
            host.Files().DeleteFile(JoinPath(*folder, name));
            const PendingTransfer kept = clipboard.Snapshot();
            clipboard.SetSelection({item});
            clipboard.SetTarget(std::string(kLocalHostTag), *folder, *wideFolder, "D", -1);
            clipboard.SetMode("C");
            const std::string error = driver.CopyTree(false, false);
            if (kept.m_hasSelection)
                clipboard.SetSelection(kept.m_items);
            else
                clipboard.ClearSelection();
            clipboard.SetTarget(kept.m_targetHostTag, kept.m_targetPath, kept.m_wideTargetPath,
                                kept.m_targetKind, kept.m_targetTreeItem);
            clipboard.SetMode(kept.m_mode);
            if (error.empty())
                *opened = native + "/" + name;
        },
        [this, opened] {
            --m_busy;
            if (*opened && m_p.m_openFile)
                m_p.m_openFile(**opened);
            Changed();
        });
}

bool ExplorerPanesImpl::HasSelection() const {
    switch (m_focus) {
    case FocusedPane::Tree:
        return SelectedNode() != nullptr;
    case FocusedPane::List:
        return !SelectedRows().empty();
    case FocusedPane::None:
        return false;
    }
    return false;
}

} // namespace pontix::ui
