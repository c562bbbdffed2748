#include "ui/explorer_panes.h"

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
namespace {

constexpr std::uint32_t kIdDesktop = 61446;
constexpr std::uint32_t kIdMyComputer = 61447;
constexpr std::uint32_t kIdDriveLayout = 61448;
constexpr std::uint32_t kIdFolderLayout = 61449;
constexpr std::uint32_t kIdFolder = 61450;
constexpr std::uint32_t kIdFile = 61451;
constexpr std::uint32_t kIdSelectOnlyOne = 61457;
constexpr std::uint32_t kIdSelectOne = 61458;
constexpr std::uint32_t kIdPasteNotHere = 61459;
constexpr std::uint32_t kIdFloppy = 61460;
constexpr std::uint32_t kIdHardDisk = 61461;
constexpr std::uint32_t kIdCdRom = 61462;
constexpr std::uint32_t kIdNetworkDisk = 61463;
constexpr std::uint32_t kIdRemovableDisk = 61464;
constexpr std::uint32_t kIdMyDocument = 61466;
constexpr std::uint32_t kIdNetNeighbor = 61479;
constexpr std::uint32_t kIdNetworkLayout = 61480;
constexpr std::uint32_t kIdSpecifyName = 61494;
constexpr std::uint32_t kIdRemoteOffLine = 61498;
constexpr std::uint32_t kIdUnsupported = 61503;

constexpr int kCmdCopy = 32774;
constexpr int kCmdPaste = 32775;
constexpr int kCmdDelete = 32776;
constexpr int kCmdRefresh = 32777;
constexpr int kCmdCut = 32778;
constexpr int kCmdRename = 32782;
constexpr int kCmdMakeDirectory = 32783;
constexpr int kCmdOpen = 32793;

// A special folder as the tree shows it.
struct FolderPath {
    std::string m_path;
    std::u16string m_widePath;
};

std::string LastComponent(const std::string& path) {
    const std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The selection records carry FILETIMEs; wide listings count seconds since 1970.
platform::FileTime AsFileTime(const CFileItem& item, std::int64_t time) {
    if (item.m_timeForm == ItemTimeForm::UnixSeconds)
        return platform::FileTimeFromUnix(time);
    return static_cast<platform::FileTime>(time);
}

class PanesImpl;

// The open explorer windows (GUI thread only), so that a transfer refreshes the folders it
// touched in whichever window shows them. Windows of one instance share its clipboard.
std::vector<PanesImpl*>& OpenPanes() {
    static std::vector<PanesImpl*> panes;
    return panes;
}

class PanesImpl final : public QObject, public ExplorerPanes {
public:
    PanesImpl(ExplorerPanesParts parts, QWidget* parent);
    ~PanesImpl() override;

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

    const ClipboardState* Clipboard() const { return &m_p.m_clipboard; }
    std::string HostTag() const {
        return std::string(m_p.m_remote ? kRemoteHostTag : kLocalHostTag);
    }
    // A transfer changed `path`: the node that shows it is listed again.
    void FolderChanged(const std::string& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class ListShows { Nothing, Drives, Folder };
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
    void ListNode(TreeNode& node, bool show);
    void ListFolder(int nodeId, std::uint64_t request);
    void ListDrives(int nodeId, std::uint64_t request);
    void ShowNode(TreeNode* node);
    void ShowDrives(const TreeNode& node, const std::vector<CDriveItem>& drives);
    void ShowListing(const TreeNode& node, const std::vector<CFileItem>& items);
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
    void ShowMenu(QMenu* menu, const QPoint& globalPos);
    bool HandleKey(QObject* watched, QKeyEvent* key);
    QAbstractItemView* CurrentListView() const;

    ExplorerPanesParts m_p;
    FileTypes m_types;
    FolderTreeModel* m_treeModel = nullptr;
    FileListModel* m_listModel = nullptr;
    QPointer<QTreeView> m_tree;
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

PanesImpl::PanesImpl(ExplorerPanesParts parts, QWidget* parent) : QObject(parent), m_p(parts) {
    m_treeModel = new FolderTreeModel(
        m_types, [this](TreeNode& node) { ListNode(node, false); }, this);
    m_treeModel->SetDragPayload([this](const TreeNode& node) { return TreeDrag(node); });
    m_listModel = new FileListModel(m_types, this);
    m_listModel->SetRenameHandler(
        [this](int row, const QString& text) { RenameEdited(row, text); });
    m_listModel->SetDragPayload([this](const std::vector<int>& rows) { return ListDrag(rows); });

    m_tree = new QTreeView(parent);
    m_tree->setObjectName(m_p.m_remote ? "remoteFolderTree" : "localFolderTree");
    m_tree->setModel(m_treeModel);
    m_tree->setHeaderHidden(true);
    m_tree->setDragEnabled(true);
    m_tree->setAcceptDrops(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // A drag scrolls near the edges and opens a folder it rests on.
    m_tree->setAutoScrollMargin(20);
    m_tree->setAutoExpandDelay(500);

    m_listStack = new QStackedWidget(parent);
    m_listStack->setObjectName(m_p.m_remote ? "remoteFileList" : "localFileList");
    m_icons = new QListView(m_listStack);
    m_icons->setObjectName("fileListIcons");
    m_details = new QTreeView(m_listStack);
    m_details->setObjectName("fileListDetails");
    m_details->setRootIsDecorated(false);
    m_details->setItemsExpandable(false);
    m_details->setUniformRowHeights(true);
    // Rows come in listing order; a click on a column header sorts by it, each click turning
    // that column's direction.
    m_details->header()->setSortIndicatorShown(false);
    m_details->header()->setSectionsClickable(true);
    connect(m_details->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        const bool ascending = !m_ascending[column];
        m_ascending[column] = ascending;
        const Qt::SortOrder order = ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
        m_listModel->sort(column, order);
        m_details->header()->setSortIndicator(column, order);
        m_details->header()->setSortIndicatorShown(true);
    });
    m_icons->setModel(m_listModel);
    m_details->setModel(m_listModel);
    m_icons->setSelectionModel(m_details->selectionModel());
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(m_icons), static_cast<QAbstractItemView*>(m_details)}) {
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setEditTriggers(QAbstractItemView::SelectedClicked |
                              QAbstractItemView::EditKeyPressed);
        view->setDragEnabled(true);
        view->setAcceptDrops(true);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        view->setAutoScrollMargin(30);
        m_listStack->addWidget(view);
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        connect(view, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& pos) { ListMenu(pos); });
        connect(view, &QAbstractItemView::doubleClicked, this, [this] { Open(); });
        connect(view->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
                [this] { EditorClosed(); });
    }
    m_icons->setWordWrap(true);
    SetListStyle(ListStyle::Details);
    m_tree->installEventFilter(this);
    m_tree->viewport()->installEventFilter(this);
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { TreeMenu(pos); });
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { ShowNode(m_treeModel->NodeOf(current)); });
    connect(m_details->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { Changed(); });

    OpenPanes().push_back(this);
    if (m_p.m_remote) {
        m_treeModel->SetRoot(kImageDesktop, Text(kIdDesktop).toStdString(), {}, {});
        RemoteTreeRefresh();
    } else {
        BuildLocalTree();
    }
}

PanesImpl::~PanesImpl() {
    auto& panes = OpenPanes();
    panes.erase(std::remove(panes.begin(), panes.end(), this), panes.end());
    delete m_tree.data();
    delete m_listStack.data();
}

void PanesImpl::ShowMessage(const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Critical, QString(), text, QMessageBox::Ok,
                                m_tree ? m_tree->window() : nullptr);
    box->setObjectName("explorerMessage");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// ---- the tree ------------------------------------------------------------------------------

void PanesImpl::BuildLocalTree() {
    struct Folders {
        std::optional<FolderPath> m_desktop, m_documents, m_pictures, m_music;
    };
    auto folders = std::make_shared<Folders>();
    CBaseHost& host = m_p.m_host;
    Post(
        [&host, folders] {
            // A folder the drive table does not reach cannot be shown.
            const auto windows = [&](platform::SpecialFolder which) -> std::optional<FolderPath> {
                const auto native = platform::SpecialFolderPath(which);
                if (!native)
                    return std::nullopt;
                const auto path = host.Files().Paths().ToWindows(*native);
                const auto wide = host.Files().Paths().ToWindowsWide(*native);
                if (!path || !wide ||
                    host.Files().GetAttributes(*path) == platform::kInvalidFileAttributes)
                    return std::nullopt;
                return FolderPath{*path, *wide};
            };
            folders->m_desktop = windows(platform::SpecialFolder::Desktop);
            folders->m_documents = windows(platform::SpecialFolder::Documents);
            folders->m_pictures = windows(platform::SpecialFolder::Pictures);
            folders->m_music = windows(platform::SpecialFolder::Music);
            if (auto* local = dynamic_cast<CLocalHost*>(&host); local && folders->m_documents)
                local->SetDocumentsFolder(folders->m_documents->m_path);
        },
        [this, folders] {
            // Without a reachable desktop folder the root still carries the PC's drives.
            TreeNode* root =
                folders->m_desktop
                    ? m_treeModel->SetRoot(kImageDesktop, Text(kIdDesktop).toStdString(),
                                           folders->m_desktop->m_path,
                                           folders->m_desktop->m_widePath)
                    : m_treeModel->SetRoot(kImageDesktop, Text(kIdDesktop).toStdString(), {}, {});
            if (folders->m_documents) {
                m_treeModel->Append(*root, kImageMyDocument, Text(kIdMyDocument).toStdString(),
                                    folders->m_documents->m_path, folders->m_documents->m_widePath,
                                    true);
                for (auto [folder, image] : {std::pair{&folders->m_pictures, kImageMyPictures},
                                             std::pair{&folders->m_music, kImageMyMusic}})
                    if (*folder)
                        m_treeModel->Append(*root, image, LastComponent((*folder)->m_path),
                                            (*folder)->m_path, (*folder)->m_widePath, true);
            }
            TreeNode* computer = m_treeModel->Append(
                *root, kImageMyComputer, Text(kIdMyComputer).toStdString(), {}, {}, true);
            m_treeModel->Append(*root, kImageNetNeighbor, Text(kIdNetNeighbor).toStdString(), {},
                                {}, true);
            m_tree->expand(m_treeModel->IndexOf(root));
            SelectNode(computer);
            m_tree->expand(m_treeModel->IndexOf(computer));
        });
}

void PanesImpl::RemoteTreeRefresh() {
    if (!m_p.m_remote)
        return;
    TreeNode* root = m_treeModel->Root();
    if (root == nullptr)
        return;
    const auto folders = m_p.m_remoteSpecialFolders ? m_p.m_remoteSpecialFolders()
                                                    : std::map<std::uint32_t, std::u16string>{};
    const auto known = [&](std::uint32_t id) -> std::optional<FolderPath> {
        const auto found = folders.find(id);
        if (found == folders.end() || found->second.empty())
            return std::nullopt;
        return FolderPath{platform::AnsiFromUtf16(found->second), found->second};
    };
    const auto has = [&](int image) {
        return std::any_of(root->m_children.begin(), root->m_children.end(),
                           [&](const auto& child) { return child->m_image == image; });
    };
    if (const auto desktop = known(kFolderDesktop); desktop && root->m_widePath.empty()) {
        m_treeModel->SetRootPath(desktop->m_path, desktop->m_widePath);
        const struct {
            std::uint32_t m_id;
            int m_image;
        } special[] = {{kFolderDocuments, kImageMyDocument},
                       {kFolderPictures, kImageMyPictures},
                       {kFolderMusic, kImageMyMusic}};
        for (const auto& folder : special) {
            const auto path = known(folder.m_id);
            if (!path || has(folder.m_image))
                continue;
            const std::string name = folder.m_image == kImageMyDocument
                                         ? Text(kIdMyDocument).toStdString()
                                         : LastComponent(path->m_path);
            m_treeModel->Append(*root, folder.m_image, name, path->m_path, path->m_widePath, true);
        }
    }
    if (!has(kImageMyComputer))
        m_treeModel->Append(*root, kImageMyComputer, Text(kIdMyComputer).toStdString(), {}, {},
                            true);
    TreeNode* computer = MyComputer();
    m_tree->expand(m_treeModel->IndexOf(root));
    if (m_remoteDrivesPending) {
        m_remoteDrivesPending = false;
        SelectNode(computer);
        m_tree->expand(m_treeModel->IndexOf(computer));
    } else {
        ListDrives(computer->m_id, computer->m_id == m_listNodeId ? ++m_listRequest : 0);
    }
}

TreeNode* PanesImpl::MyComputer() const {
    TreeNode* root = m_treeModel->Root();
    if (root == nullptr)
        return nullptr;
    for (const auto& child : root->m_children)
        if (child->m_image == kImageMyComputer)
            return child.get();
    return nullptr;
}

TreeNode* PanesImpl::SelectedNode() const {
    return m_tree ? m_treeModel->NodeOf(m_tree->currentIndex()) : nullptr;
}

void PanesImpl::SelectNode(TreeNode* node) {
    if (node == nullptr)
        return;
    const QModelIndex index = m_treeModel->IndexOf(node);
    if (m_tree->currentIndex() == index)
        ShowNode(node);
    else
        m_tree->setCurrentIndex(index);
}

void PanesImpl::SelectParent() {
    TreeNode* node = SelectedNode();
    if (node != nullptr && node->m_parent != nullptr && node != m_treeModel->Root())
        SelectNode(node->m_parent);
}

void PanesImpl::ListNode(TreeNode& node, bool show) {
    const std::uint64_t request = show ? ++m_listRequest : 0;
    if (node.m_image == kImageMyComputer)
        ListDrives(node.m_id, request);
    else
        ListFolder(node.m_id, request);
}

void PanesImpl::ListFolder(int nodeId, std::uint64_t request) {
    TreeNode* node = m_treeModel->Find(nodeId);
    if (node == nullptr)
        return;
    auto listing = std::make_shared<FileList>();
    CBaseHost& host = m_p.m_host;
    Post([&host, listing, path = node->m_path,
          wide = node->m_widePath] { *listing = host.GetFileList(path, wide, true); },
         [this, nodeId, request, listing] {
             TreeNode* node = m_treeModel->Find(nodeId);
             if (node == nullptr)
                 return;
             const bool shown = request != 0 && request == m_listRequest;
             if (listing->m_outcome == ListOutcome::Failed) {
                 // The list must not show a folder that cannot be read.
                 m_treeModel->MarkUnlisted(*node, TreeNode::Listed::Failed);
                 if (shown && node != m_treeModel->Root())
                     SelectNode(node->m_parent);
                 return;
             }
             m_treeModel->MergeListing(*node, listing->m_items);
             if (shown)
                 ShowListing(*node, listing->m_items);
         });
}

void PanesImpl::ListDrives(int nodeId, std::uint64_t request) {
    auto drives = std::make_shared<std::vector<CDriveItem>>();
    CBaseHost& host = m_p.m_host;
    Post([&host, drives] { *drives = host.GetDriveList(); },
         [this, nodeId, request, drives] {
             TreeNode* node = m_treeModel->Find(nodeId);
             if (node == nullptr)
                 return;
             m_treeModel->MergeDrives(*node, *drives);
             if (request != 0 && request == m_listRequest)
                 ShowDrives(*node, *drives);
         });
}

void PanesImpl::ShowNode(TreeNode* node) {
    if (node == nullptr)
        return;
    m_listNodeId = node->m_id;
    if (FolderTreeModel::IsListable(*node)) {
        ListNode(*node, true);
    } else {
        ++m_listRequest;
        m_listShows = ListShows::Nothing;
        m_listFolder.clear();
        m_listWideFolder.clear();
        m_listModel->Show(ParseColumnLayout(Text(kIdNetworkLayout).toStdString()), {});
    }
    Changed();
}

void PanesImpl::ShowDrives(const TreeNode& node, const std::vector<CDriveItem>& drives) {
    std::vector<ListRow> rows;
    rows.reserve(drives.size());
    for (const CDriveItem& drive : drives) {
        ListRow row;
        row.m_kind = 'D';
        row.m_image = FolderTreeModel::DriveImage(drive);
        row.m_name = drive.m_name;
        row.m_wideName = drive.m_wideName;
        row.m_isFolder = true;
        switch (row.m_image) {
        case kImageFloppy:
            row.m_typeText = Text(kIdFloppy).toStdString();
            break;
        case kImageRemovable:
            row.m_typeText = Text(kIdRemovableDisk).toStdString();
            break;
        case kImageNetworkDrive:
            row.m_typeText = Text(kIdNetworkDisk).toStdString();
            break;
        case kImageCdRom:
            row.m_typeText = Text(kIdCdRom).toStdString();
            break;
        default:
            row.m_typeText = Text(kIdHardDisk).toStdString();
            break;
        }
        row.m_sizeText = drive.m_totalSize;
        row.m_freeSizeText = drive.m_freeSize;
        rows.push_back(std::move(row));
    }
    m_listShows = ListShows::Drives;
    m_listNodeId = node.m_id;
    m_listFolder.clear();
    m_listWideFolder.clear();
    m_listModel->Show(ParseColumnLayout(Text(kIdDriveLayout).toStdString()), std::move(rows));
    for (int i = 0; i < m_listModel->columnCount(); ++i)
        m_details->setColumnWidth(i, m_listModel->Columns()[static_cast<std::size_t>(i)].m_width);
    Changed();
}

void PanesImpl::ShowListing(const TreeNode& node, const std::vector<CFileItem>& items) {
    const std::string folderText = Text(kIdFolder).toStdString();
    const std::string fileText = Text(kIdFile).toStdString();
    std::vector<ListRow> rows;
    rows.reserve(items.size());
    for (const CFileItem& item : items) {
        ListRow row;
        row.m_name = item.m_name;
        row.m_wideName = item.m_wideName;
        row.m_isFolder = item.m_isFolder;
        row.m_isLink = item.m_isReparsePoint;
        row.m_attributes = item.m_attributes;
        row.m_size = item.m_size;
        row.m_sizeText = item.m_sizeText;
        row.m_writeTimeText = item.m_writeTimeText;
        row.m_creation = AsFileTime(item, item.m_creation);
        row.m_lastWrite = AsFileTime(item, item.m_lastWrite);
        row.m_lastAccess = AsFileTime(item, item.m_lastAccess);
        if (item.m_isFolder) {
            row.m_image = item.m_isReparsePoint ? kImageLinkFolder : kImageFolder;
            row.m_typeText = folderText;
        } else {
            row.m_image = kImageFile;
            const QString type = m_types.ForName(QString::fromStdString(item.m_name)).m_text;
            row.m_typeText = type.isEmpty() ? fileText : type.toStdString();
        }
        rows.push_back(std::move(row));
    }
    m_listShows = ListShows::Folder;
    m_listNodeId = node.m_id;
    m_listFolder = node.m_path;
    m_listWideFolder = node.m_widePath;
    m_newFolderRow = -1;
    m_listModel->Show(ParseColumnLayout(Text(kIdFolderLayout).toStdString()), std::move(rows));
    const QFontMetrics metrics(m_details->font());
    for (int i = 0; i < m_listModel->columnCount(); ++i) {
        const ListColumn& column = m_listModel->Columns()[static_cast<std::size_t>(i)];
        m_details->setColumnWidth(
            i, column.m_width > 0
                   ? column.m_width
                   : metrics.horizontalAdvance(QString::fromStdString(column.m_title)) + 25);
    }
    Changed();
}

void PanesImpl::Refresh() {
    TreeNode* node = SelectedNode();
    if (node != nullptr)
        ShowNode(node);
}

void PanesImpl::FolderChanged(const std::string& path) {
    TreeNode* node = m_treeModel->FindByPath(path);
    if (node == nullptr)
        return;
    if (node->m_id == m_listNodeId)
        ListNode(*node, true);
    else if (node->m_listed == TreeNode::Listed::Yes)
        ListNode(*node, false);
}

void PanesImpl::DriveRefresh(char letter) {
    if (TreeNode* computer = MyComputer())
        ListDrives(computer->m_id, computer->m_id == m_listNodeId ? ++m_listRequest : 0);
    const auto onDrive = [letter](const TreeNode& node) {
        return node.m_path.size() >= 2 && node.m_path[1] == ':' &&
               QChar(node.m_path[0]).toUpper() == QChar(letter).toUpper();
    };
    std::vector<int> listed;
    std::vector<TreeNode*> stack;
    if (TreeNode* root = m_treeModel->Root())
        stack.push_back(root);
    while (!stack.empty()) {
        TreeNode* node = stack.back();
        stack.pop_back();
        if (onDrive(*node) && node->m_listed == TreeNode::Listed::Yes &&
            (node->m_id == m_listNodeId || m_tree->isExpanded(m_treeModel->IndexOf(node))))
            listed.push_back(node->m_id);
        for (auto& child : node->m_children)
            stack.push_back(child.get());
    }
    for (int id : listed)
        if (TreeNode* node = m_treeModel->Find(id))
            ListNode(*node, id == m_listNodeId);
}

// ---- selections and transfers ----------------------------------------------------------------

std::vector<int> PanesImpl::SelectedRows() const {
    // The icon views select a row's first cell, the details view the whole row.
    std::set<int> rows;
    for (const QModelIndex& index : m_details->selectionModel()->selectedIndexes())
        rows.insert(index.row());
    return {rows.begin(), rows.end()};
}

CSelItem PanesImpl::ItemOfNode(const TreeNode& node) const {
    CSelItem item;
    item.m_attributes = node.m_attributes;
    item.m_hostTag = HostTag();
    item.m_type = "D";
    item.m_path = node.m_path;
    item.m_widePath = node.m_widePath;
    item.m_viewItem = node.m_id;
    return item;
}

CSelItem PanesImpl::ItemOfRow(int row) const {
    const ListRow& line = m_listModel->Row(row);
    CSelItem item;
    item.m_attributes = line.m_attributes;
    item.m_size = line.m_kind == 'D' ? 0 : line.m_size;
    item.m_hostTag = HostTag();
    item.m_type = (line.m_isFolder || line.m_kind == 'D') ? "D" : "F";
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

std::optional<std::vector<CSelItem>> PanesImpl::Selection(EditCommand command) {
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

void PanesImpl::CopySelection(bool cut) {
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

PanesImpl::Target PanesImpl::TargetOfRow(int row) const {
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
    target.m_kind = line.m_isFolder ? "D" : "F";
    return target;
}

std::optional<PanesImpl::Target> PanesImpl::PasteTarget() {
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

void PanesImpl::Paste() {
    if (m_focus == FocusedPane::None)
        return;
    const auto target = PasteTarget();
    if (!target)
        return;
    m_p.m_clipboard.SetTarget(HostTag(), target->m_path, target->m_widePath, target->m_kind,
                              target->m_item);
    RunTransfer(m_p.m_clipboard.Mode() == "M", false);
}

void PanesImpl::RunTransfer(bool move, bool drop) {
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
    Post([&driver, move, error] { *error = driver.CopyTree(move, false); },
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
                 for (PanesImpl* panes : OpenPanes())
                     if (panes->Clipboard() == clipboard)
                         for (const auto& [hostTag, path] : changed)
                             if (panes->HostTag() == hostTag)
                                 panes->FolderChanged(path);
             Changed();
         });
}

void PanesImpl::DeleteSelection() {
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

QAbstractItemView* PanesImpl::CurrentListView() const {
    return m_style == ListStyle::Details ? static_cast<QAbstractItemView*>(m_details)
                                         : static_cast<QAbstractItemView*>(m_icons);
}

void PanesImpl::Rename() {
    if (m_focus != FocusedPane::List)
        return;
    const std::vector<int> rows = SelectedRows();
    if (rows.size() != 1 || !FileListModel::IsEditableImage(m_listModel->Row(rows[0]).m_image))
        return;
    CurrentListView()->edit(m_listModel->index(rows[0], 0));
}

void PanesImpl::MakeDirectory() {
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

void PanesImpl::EditorClosed() {
    // An unnamed new folder goes again.
    if (m_newFolderRow >= 0 && !m_newFolderNamed) {
        m_listModel->RemoveRow(m_newFolderRow);
        m_newFolderRow = -1;
    }
}

void PanesImpl::RenameEdited(int row, const QString& text) {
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

void PanesImpl::Open() {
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

void PanesImpl::OpenRemoteFile(const ListRow& row) {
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

bool PanesImpl::HasSelection() const {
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

void PanesImpl::SetListStyle(ListStyle style) {
    m_style = style;
    // Large icons flow in a grid; small icons fill rows, the list fills columns.
    const bool large = style == ListStyle::LargeIcons;
    m_icons->setViewMode(large ? QListView::IconMode : QListView::ListMode);
    m_icons->setFlow(style == ListStyle::List ? QListView::TopToBottom : QListView::LeftToRight);
    m_icons->setWrapping(true);
    m_icons->setIconSize(large ? QSize(32, 32) : QSize(16, 16));
    m_icons->setGridSize(large ? QSize(96, 64) : QSize());
    m_icons->setResizeMode(QListView::Adjust);
    m_icons->setMovement(QListView::Static);
    m_listStack->setCurrentWidget(CurrentListView());
}

// ---- drag and drop ---------------------------------------------------------------------------

QMimeData* PanesImpl::TreeDrag(const TreeNode& node) {
    const bool isRoot = node.m_parent == nullptr || &node == m_treeModel->Root();
    const int parentImage = isRoot ? -1 : node.m_parent->m_image;
    if (!CanDragTreeNode(node.m_image, parentImage, isRoot) || node.m_path.empty())
        return nullptr;
    m_p.m_clipboard.SetSelection({ItemOfNode(node)});
    return MakeDragPayload({m_p.m_remote, PaneKind::Tree, m_tree.data()});
}

QMimeData* PanesImpl::ListDrag(const std::vector<int>& rows) {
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

DropPlace PanesImpl::PlaceAt(QObject* viewport, const QPoint& pos, Target& target) const {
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

bool PanesImpl::HandleDrag(QObject* viewport, QEvent* event) {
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

QAction* PanesImpl::AddAction(QMenu& menu, int id, bool enabled) {
    QAction* action = m_p.m_action ? m_p.m_action(id) : nullptr;
    if (action == nullptr)
        return nullptr;
    action->setEnabled(enabled);
    menu.addAction(action);
    return action;
}

void PanesImpl::ShowMenu(QMenu* menu, const QPoint& globalPos) {
    if (menu->actions().isEmpty()) {
        delete menu;
        return;
    }
    // The frame's enable rules come back when the menu goes.
    connect(menu, &QMenu::aboutToHide, this, [this] { Changed(); });
    menu->popup(globalPos);
}

void PanesImpl::TreeMenu(const QPoint& pos) {
    const TreeNode* node = m_treeModel->NodeOf(m_tree->indexAt(pos));
    if (node == nullptr)
        return;
    m_focus = FocusedPane::Tree;
    m_tree->setCurrentIndex(m_treeModel->IndexOf(node));
    const PendingTransfer pending = m_p.m_clipboard.Snapshot();
    const TreeMenuState state = pontix::ui::TreeMenu(
        node->m_image, m_p.m_remote, pending.m_hasSelection && pending.m_items.empty());
    auto* menu = new QMenu(m_tree);
    menu->setObjectName("treeContextMenu");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (!m_p.m_remote)
        AddAction(*menu, kCmdCut, state.m_cut);
    AddAction(*menu, kCmdCopy, state.m_copy);
    AddAction(*menu, kCmdPaste, state.m_paste);
    AddAction(*menu, kCmdDelete, state.m_delete);
    menu->addSeparator();
    AddAction(*menu, kCmdRefresh, state.m_refresh);
    ShowMenu(menu, m_tree->viewport()->mapToGlobal(pos));
}

void PanesImpl::ListMenu(const QPoint& pos) {
    QAbstractItemView* view = CurrentListView();
    m_focus = FocusedPane::List;
    if (!view->indexAt(pos).isValid())
        view->clearSelection();
    std::vector<int> images;
    for (int row : SelectedRows())
        images.push_back(m_listModel->Row(row).m_image);
    const ListMenuState state = pontix::ui::ListMenu(images, m_listShows == ListShows::Folder,
                                                     m_p.m_remote, m_p.m_clipboard.m_pasteReady);
    auto* menu = new QMenu(view);
    menu->setObjectName("listContextMenu");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (!m_p.m_remote)
        AddAction(*menu, kCmdCut, state.m_cut);
    AddAction(*menu, kCmdCopy, state.m_copy);
    AddAction(*menu, kCmdPaste, state.m_paste);
    AddAction(*menu, kCmdDelete, state.m_delete);
    menu->addSeparator();
    if (!m_p.m_remote)
        AddAction(*menu, kCmdOpen, state.m_open);
    AddAction(*menu, kCmdRename, state.m_rename);
    if (state.m_makeDirectoryShown)
        AddAction(*menu, kCmdMakeDirectory, true);
    ShowMenu(menu, view->viewport()->mapToGlobal(pos));
}

bool PanesImpl::HandleKey(QObject* watched, QKeyEvent* key) {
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

bool PanesImpl::eventFilter(QObject* watched, QEvent* event) {
    const bool treeSide = watched == m_tree || (m_tree && watched == m_tree->viewport());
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

} // namespace

std::unique_ptr<ExplorerPanes> MakeExplorerPanes(ExplorerPanesParts parts, QWidget* parent) {
    return std::make_unique<PanesImpl>(parts, parent);
}

} // namespace pontix::ui
