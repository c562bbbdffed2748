#pragma once

// One explorer window's two panes: the folder tree and the file list over the host of one PC,
// the commands the frame routes to them, and drag and drop between the panes. The tree and
// the listings live in explorer_panes.cpp, the edit commands in explorer_panes_edit.cpp, the
// mouse, keys and menus in explorer_panes_input.cpp, the network neighbourhood in
// explorer_panes_network.cpp.

#include "hosts/clipboard_state.h"
#include "hosts/host_items.h"
#include "platform/drive_table.h"
#include "ui/drop_rules.h"
#include "ui/explorer_panes.h"
#include "ui/explorer_windows.h"
#include "ui/file_list_model.h"
#include "ui/file_types.h"
#include "ui/folder_tree_model.h"
#include "ui/host_worker.h"
#include "ui/selection_rules.h"

#include <QListView>
#include <QObject>
#include <QPointer>
#include <QStackedWidget>
#include <QTreeView>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QKeyEvent;
class QMenu;
class QMimeData;

namespace pontix::ui {

// Texts of the string table and the frame's command ids that the panes use.
namespace panes_id {
inline constexpr std::uint32_t kIdDesktop = 61446;
inline constexpr std::uint32_t kIdMyComputer = 61447;
inline constexpr std::uint32_t kIdDriveLayout = 61448;
inline constexpr std::uint32_t kIdFolderLayout = 61449;
inline constexpr std::uint32_t kIdFolder = 61450;
inline constexpr std::uint32_t kIdFile = 61451;
inline constexpr std::uint32_t kIdSelectOnlyOne = 61457;
inline constexpr std::uint32_t kIdSelectOne = 61458;
inline constexpr std::uint32_t kIdPasteNotHere = 61459;
inline constexpr std::uint32_t kIdFloppy = 61460;
inline constexpr std::uint32_t kIdHardDisk = 61461;
inline constexpr std::uint32_t kIdCdRom = 61462;
inline constexpr std::uint32_t kIdNetworkDisk = 61463;
inline constexpr std::uint32_t kIdRemovableDisk = 61464;
inline constexpr std::uint32_t kIdMyDocument = 61466;
inline constexpr std::uint32_t kIdNetNeighbor = 61479;
inline constexpr std::uint32_t kIdNetworkLayout = 61480;
inline constexpr std::uint32_t kIdSpecifyName = 61494;
inline constexpr std::uint32_t kIdRemoteOffLine = 61498;
inline constexpr std::uint32_t kIdUnsupported = 61503;

inline constexpr int kCmdCopy = 32774;
inline constexpr int kCmdPaste = 32775;
inline constexpr int kCmdDelete = 32776;
inline constexpr int kCmdRefresh = 32777;
inline constexpr int kCmdCut = 32778;
inline constexpr int kCmdRename = 32782;
inline constexpr int kCmdMakeDirectory = 32783;
inline constexpr int kCmdOpen = 32793;
} // namespace panes_id

class ExplorerPanesImpl final : public QObject,
                                public ExplorerPanes,
                                public ExplorerWindows::Member {
public:
    ExplorerPanesImpl(ExplorerPanesParts parts, QWidget* parent);
    ~ExplorerPanesImpl() override;

    QWidget* Tree() override { return m_tree; }
    QWidget* List() override { return m_listStack; }
    bool IsRemote() const override { return m_p.m_remote; }
    FocusedPane Focus() const override { return m_focus; }
    void CopySelection(bool cut) override;
    void Paste() override;
    void DeleteSelection() override;
    void Rename() override;
    void MakeDirectory() override;
    void Open() override;
    void Refresh() override;
    void SetListStyle(ListStyle style) override;
    ListStyle CurrentListStyle() const override { return m_style; }
    bool HasSelection() const override;
    void DriveRefresh(char letter) override;
    void RemoteTreeRefresh() override;
    bool Busy() const override { return m_busy > 0; }

    std::string HostTag() const override {
        return std::string(m_p.m_remote ? kRemoteHostTag : kLocalHostTag);
    }
    // A transfer changed `path`: the node that shows it is listed again.
    void FolderChanged(const std::string& path) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class ListShows { Nothing, Drives, Folder, Network };
    struct Target {
        std::string m_path;
        std::u16string m_widePath;
        std::string m_kind = "D";
        int m_item = -1;
    };

    QString Text(std::uint32_t id) const {
        return QString::fromStdString(m_p.m_texts.LoadText("", id));
    }
    void ShowMessage(const QString& text);
    void Post(std::function<void()> job, std::function<void()> done) {
        m_p.m_worker.Post(std::move(job), this, std::move(done));
    }
    void Changed() {
        if (m_p.m_stateChanged)
            m_p.m_stateChanged();
    }

    void BuildLocalTree();
    // Selects the node, then the descendants named by the components of `path` one by one,
    // as far as they exist. `whole`: the path still begins with the node's own path.
    void OpenPathBelow(int nodeId, std::string path, bool whole);
    // A folder shown in the list becomes the last folder; this PC's folders on a disk that
    // stays are kept in the registry for the next run.
    void RememberFolder(const TreeNode& node, platform::DriveType drive);
    void ListNode(TreeNode& node, bool show);
    void ListFolder(int nodeId, std::uint64_t request);
    void ListDrives(int nodeId, std::uint64_t request);
    // Network Neighbor, a workgroup or a computer: its entries come from the host once and
    // stay until Refresh; the list shows them when the node is still the one it shows.
    void ListNetwork(int nodeId);
    void ShowNetworkNode(TreeNode& node);
    void ShowNetwork(const TreeNode& node);
    void RefreshNetworkNode(TreeNode& node);
    void ShowNode(TreeNode* node);
    void ShowDrives(const TreeNode& node, const std::vector<CDriveItem>& drives);
    void ShowListing(const TreeNode& node, const std::vector<CFileItem>& items);
    // The list shows `rows` for `node` under the column layout of string `layoutId`.
    void ShowRows(ListShows shows, const TreeNode& node, std::uint32_t layoutId,
                  std::vector<ListRow> rows);
    // The details view takes the widths of the layout just shown.
    void SizeColumns();
    TreeNode* SelectedNode() const;
    TreeNode* MyComputer() const;
    void SelectNode(TreeNode* node);
    void SelectParent();

    std::vector<int> SelectedRows() const;
    CSelItem ItemOfNode(const TreeNode& node) const;
    CSelItem ItemOfRow(int row) const;
    std::optional<std::vector<CSelItem>> Selection(EditCommand command);
    std::optional<Target> PasteTarget();
    Target TargetOfRow(int row) const;

    // Runs the pending transfer of the clipboard; `drop` tells a drop from a paste.
    void RunTransfer(bool move, bool drop);
    void RenameEdited(int row, const QString& text);
    void EditorClosed();
    void OpenRemoteFile(const ListRow& row);

    QMimeData* TreeDrag(const TreeNode& node);
    QMimeData* ListDrag(const std::vector<int>& rows);
    DropPlace PlaceAt(QObject* viewport, const QPoint& pos, Target& target) const;
    bool HandleDrag(QObject* viewport, QEvent* event);

    void TreeMenu(const QPoint& pos);
    void ListMenu(const QPoint& pos);
    QAction* AddAction(QMenu& menu, int id, bool enabled);
    struct EditEntries {
        bool m_cut, m_copy, m_paste, m_delete;
    };
    // A context menu that starts with Cut, Copy, Paste and Delete.
    QMenu* EditMenu(QWidget* parent, const char* name, EditEntries enabled);
    void ShowMenu(QMenu* menu, const QPoint& globalPos);
    bool HandleKey(QObject* watched, QKeyEvent* key);
    QAbstractItemView* CurrentListView() const;

    ExplorerPanesParts m_p;
    FileTypes m_types;
    FolderTreeModel* m_treeModel = nullptr;
    FileListModel* m_listModel = nullptr;
    QPointer<QTreeView> m_tree;
    // The tree and its viewport as the event filter compares them: only their addresses,
    // since a filtered event may come while the widget is being destroyed.
    const QObject* m_treeObject = nullptr;
    const QObject* m_treeViewportObject = nullptr;
    bool m_closing = false;
    QPointer<QStackedWidget> m_listStack;
    QListView* m_icons = nullptr;
    QTreeView* m_details = nullptr;
    FocusedPane m_focus = FocusedPane::None;
    ListStyle m_style = ListStyle::Details;
    std::map<int, bool> m_ascending; // per column, the direction of its last sort

    ListShows m_listShows = ListShows::Nothing;
    std::string m_listFolder;
    std::u16string m_listWideFolder;
    int m_listNodeId = 0;
    // Each listing for the file list carries the number of the request; a reply to an older
    // one (the user has moved on) is not shown.
    std::uint64_t m_listRequest = 0;
    int m_busy = 0;
    bool m_remoteDrivesPending = true;
    // The new-folder row being named, and whether its name went to the host.
    int m_newFolderRow = -1;
    bool m_newFolderNamed = false;
};

} // namespace pontix::ui
