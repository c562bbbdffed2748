#include "app/language_texts.h"
#include "app/user_settings.h"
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

namespace {

// A special folder as the tree shows it.
struct FolderPath {
    std::string m_path;
    std::u16string m_widePath;
};

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return QChar(a).toUpper() == QChar(b).toUpper(); });
}

// The first node below `node`, depth first, named `name` exactly.
TreeNode* FirstDescendantNamed(TreeNode& node, const std::string& name) {
    for (auto& child : node.m_children) {
        if (child->m_name == name)
            return child.get();
        if (TreeNode* found = FirstDescendantNamed(*child, name))
            return found;
    }
    return nullptr;
}

// Whether a drive of this type keeps the last folder across runs.
bool RemembersLastFolder(platform::DriveType type) {
    using platform::DriveType;
    return type == DriveType::Removable || type == DriveType::Fixed || type == DriveType::CdRom ||
           type == DriveType::RamDisk;
}

// The drive type of a Windows-form path of this PC; NoRootDir without a drive letter.
platform::DriveType DriveTypeOf(CBaseHost& host, const std::string& path) {
    if (path.size() < 2 || path[1] != ':')
        return platform::DriveType::NoRootDir;
    return host.Files().Paths().Drives().TypeOf(
        static_cast<char>(QChar(path[0]).toUpper().toLatin1()));
}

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

} // namespace

ExplorerPanesImpl::ExplorerPanesImpl(ExplorerPanesParts parts, QWidget* parent)
    : QObject(parent), m_p(parts) {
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
    m_treeObject = m_tree.data();
    m_treeViewportObject = m_tree->viewport();
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { TreeMenu(pos); });
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { ShowNode(m_treeModel->NodeOf(current)); });
    connect(m_details->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { Changed(); });

    m_p.m_windows.Add(this);
    if (m_p.m_remote) {
        m_treeModel->SetRoot(kImageDesktop, Text(kIdDesktop).toStdString(), {}, {});
        RemoteTreeRefresh();
    } else {
        BuildLocalTree();
    }
}

ExplorerPanesImpl::~ExplorerPanesImpl() {
    m_closing = true;
    m_p.m_windows.Remove(this);
    delete m_tree.data();
    delete m_listStack.data();
}

void ExplorerPanesImpl::ShowMessage(const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Critical, QString(), text, QMessageBox::Ok,
                                m_tree ? m_tree->window() : nullptr);
    box->setObjectName("explorerMessage");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// ---- the tree ------------------------------------------------------------------------------

void ExplorerPanesImpl::BuildLocalTree() {
    struct Folders {
        std::optional<FolderPath> m_desktop, m_documents, m_pictures, m_music;
        std::string m_lastFolder; // the folder shown last, if any
        platform::DriveType m_lastFolderDrive = platform::DriveType::NoRootDir;
    };
    auto folders = std::make_shared<Folders>();
    if (auto wide = platform::Utf16FromHex(m_p.m_settings.LastFolderAccessHex()))
        folders->m_lastFolder = platform::AnsiFromUtf16(*wide);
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
            if (!folders->m_lastFolder.empty())
                folders->m_lastFolderDrive = DriveTypeOf(host, folders->m_lastFolder);
        },
        [this, folders] {
            // Without a reachable desktop folder the root still carries the PC's drives.
            TreeNode* root =
                folders->m_desktop
                    ? m_treeModel->SetRoot(kImageDesktop, Text(kIdDesktop).toStdString(),
                                           folders->m_desktop->m_path,
                                           folders->m_desktop->m_widePath)
                    : m_treeModel->SetRoot(kImageDesktop, Text(kIdDesktop).toStdString(), {}, {});
            TreeNode* documents = nullptr;
            if (folders->m_documents) {
                documents = m_treeModel->Append(
                    *root, kImageMyDocument, Text(kIdMyDocument).toStdString(),
                    folders->m_documents->m_path, folders->m_documents->m_widePath, true);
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
            const std::string& last = folders->m_lastFolder;
            if (!last.empty() && !root->m_path.empty() && StartsWithNoCase(last, root->m_path)) {
                OpenPathBelow(root->m_id, last, true);
                return;
            }
            m_tree->expand(m_treeModel->IndexOf(computer));
            if (last.empty())
                SelectNode(computer);
            else if (documents != nullptr && StartsWithNoCase(last, documents->m_path))
                OpenPathBelow(documents->m_id, last, true);
            else if (const auto type = folders->m_lastFolderDrive;
                     type == platform::DriveType::Unknown ||
                     type == platform::DriveType::NoRootDir || type == platform::DriveType::CdRom)
                SelectNode(computer);
            else
                OpenPathBelow(computer->m_id, last, true);
        });
}

void ExplorerPanesImpl::OpenPathBelow(int nodeId, std::string path, bool whole) {
    TreeNode* node = m_treeModel->Find(nodeId);
    if (node == nullptr)
        return;
    SelectNode(node);
    m_tree->expand(m_treeModel->IndexOf(node));
    if (whole && StartsWithNoCase(path, node->m_path))
        path.erase(0, node->m_path.size());
    if (!path.empty() && path[0] == '\\')
        path.erase(0, 1);
    if (path.empty())
        return;
    const std::size_t end = path.find('\\');
    std::string component = path.substr(0, end);
    std::string rest = end == std::string::npos ? std::string() : path.substr(end);
    // The selection has listed the node; the worker answers in order, so the children are
    // in the tree once this empty job comes back.
    Post([] {},
         [this, nodeId, component = std::move(component), rest = std::move(rest)] {
             TreeNode* node = m_treeModel->Find(nodeId);
             if (node == nullptr)
                 return;
             if (TreeNode* found = FirstDescendantNamed(*node, component))
                 OpenPathBelow(found->m_id, rest, false);
         });
}

void ExplorerPanesImpl::RemoteTreeRefresh() {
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

TreeNode* ExplorerPanesImpl::MyComputer() const {
    TreeNode* root = m_treeModel->Root();
    if (root == nullptr)
        return nullptr;
    for (const auto& child : root->m_children)
        if (child->m_image == kImageMyComputer)
            return child.get();
    return nullptr;
}

TreeNode* ExplorerPanesImpl::SelectedNode() const {
    return m_tree ? m_treeModel->NodeOf(m_tree->currentIndex()) : nullptr;
}

void ExplorerPanesImpl::SelectNode(TreeNode* node) {
    if (node == nullptr)
        return;
    const QModelIndex index = m_treeModel->IndexOf(node);
    if (m_tree->currentIndex() == index)
        ShowNode(node);
    else
        m_tree->setCurrentIndex(index);
}

void ExplorerPanesImpl::SelectParent() {
    TreeNode* node = SelectedNode();
    if (node != nullptr && node->m_parent != nullptr && node != m_treeModel->Root())
        SelectNode(node->m_parent);
}

void ExplorerPanesImpl::ListNode(TreeNode& node, bool show) {
    if (FolderTreeModel::IsNetworkNode(node)) {
        if (show)
            ShowNetworkNode(node);
        else
            ListNetwork(node.m_id);
        return;
    }
    const std::uint64_t request = show ? ++m_listRequest : 0;
    if (node.m_image == kImageMyComputer)
        ListDrives(node.m_id, request);
    else
        ListFolder(node.m_id, request);
}

void ExplorerPanesImpl::ListFolder(int nodeId, std::uint64_t request) {
    TreeNode* node = m_treeModel->Find(nodeId);
    if (node == nullptr)
        return;
    auto listing = std::make_shared<FileList>();
    auto drive = std::make_shared<platform::DriveType>(platform::DriveType::NoRootDir);
    CBaseHost& host = m_p.m_host;
    Post(
        [&host, listing, drive, request, local = !m_p.m_remote, path = node->m_path,
         wide = node->m_widePath] {
            *listing = host.GetFileList(path, wide, true);
            if (local && request != 0)
                *drive = DriveTypeOf(host, path);
        },
        [this, nodeId, request, listing, drive] {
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
            if (shown) {
                ShowListing(*node, listing->m_items);
                RememberFolder(*node, *drive);
            }
        });
}

void ExplorerPanesImpl::ListDrives(int nodeId, std::uint64_t request) {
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

void ExplorerPanesImpl::ShowNode(TreeNode* node) {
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

void ExplorerPanesImpl::ShowDrives(const TreeNode& node, const std::vector<CDriveItem>& drives) {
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
    ShowRows(ListShows::Drives, node, kIdDriveLayout, std::move(rows));
}

void ExplorerPanesImpl::ShowListing(const TreeNode& node, const std::vector<CFileItem>& items) {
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
    ShowRows(ListShows::Folder, node, kIdFolderLayout, std::move(rows));
}

void ExplorerPanesImpl::ShowRows(ListShows shows, const TreeNode& node, std::uint32_t layoutId,
                                 std::vector<ListRow> rows) {
    m_listShows = shows;
    m_listNodeId = node.m_id;
    // Rows of a folder or a network node name their items below the node's path.
    if (shows == ListShows::Drives) {
        m_listFolder.clear();
        m_listWideFolder.clear();
    } else {
        m_listFolder = node.m_path;
        m_listWideFolder = node.m_widePath;
    }
    m_newFolderRow = -1;
    m_listModel->Show(ParseColumnLayout(Text(layoutId).toStdString()), std::move(rows));
    SizeColumns();
    Changed();
}

void ExplorerPanesImpl::SizeColumns() {
    const QFontMetrics metrics(m_details->font());
    for (int i = 0; i < m_listModel->columnCount(); ++i) {
        const ListColumn& column = m_listModel->Columns()[static_cast<std::size_t>(i)];
        m_details->setColumnWidth(
            i, column.m_width > 0
                   ? column.m_width
                   : metrics.horizontalAdvance(QString::fromStdString(column.m_title)) + 25);
    }
}

void ExplorerPanesImpl::RememberFolder(const TreeNode& node, platform::DriveType drive) {
    const std::string hex = platform::HexFromUtf16(node.m_widePath);
    if (!m_p.m_remote && RemembersLastFolder(drive))
        m_p.m_settings.WriteLastFolderAccessHex(hex);
    else
        m_p.m_settings.SetLastFolderAccessHex(hex);
}

void ExplorerPanesImpl::Refresh() {
    TreeNode* node = SelectedNode();
    if (node == nullptr)
        return;
    // A network listing is kept until asked for again; a folder is listed at every showing.
    if (FolderTreeModel::IsNetworkNode(*node))
        RefreshNetworkNode(*node);
    else
        ShowNode(node);
}

void ExplorerPanesImpl::FolderChanged(const std::string& path) {
    TreeNode* node = m_treeModel->FindByPath(path);
    if (node == nullptr)
        return;
    if (node->m_id == m_listNodeId)
        ListNode(*node, true);
    else if (node->m_listed == TreeNode::Listed::Yes)
        ListNode(*node, false);
}

void ExplorerPanesImpl::DriveRefresh(char letter) {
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

void ExplorerPanesImpl::SetListStyle(ListStyle style) {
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

std::unique_ptr<ExplorerPanes> MakeExplorerPanes(ExplorerPanesParts parts, QWidget* parent) {
    return std::make_unique<ExplorerPanesImpl>(parts, parent);
}

} // namespace pontix::ui
