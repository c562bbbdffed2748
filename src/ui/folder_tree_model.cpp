#include "ui/folder_tree_model.h"

#include "platform/text_encoding.h"
#include "ui/item_image.h"

#include <QMimeData>
#include <QString>
#include <algorithm>
#include <set>

namespace pontix::ui {
namespace {

QString Upper(const std::string& text) {
    return QString::fromStdString(text).toUpper();
}

std::string Trimmed(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '\\')
        trimmed.pop_back();
    return trimmed;
}

} // namespace

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '\\')
        return folder + name;
    return folder + "\\" + name;
}

std::u16string JoinPath(const std::u16string& folder, const std::u16string& name) {
    if (!folder.empty() && folder.back() == u'\\')
        return folder + name;
    return folder + u"\\" + name;
}

bool SamePath(const std::string& a, const std::string& b) {
    return Upper(Trimmed(a)) == Upper(Trimmed(b));
}

std::string ParentPath(const std::string& path) {
    const std::string trimmed = Trimmed(path);
    const std::size_t slash = trimmed.rfind('\\');
    return slash == std::string::npos ? std::string() : trimmed.substr(0, slash);
}

FolderTreeModel::FolderTreeModel(FileTypes& types, std::function<void(TreeNode&)> fetch,
                                 QObject* parent)
    : QAbstractItemModel(parent), m_types(types), m_fetch(std::move(fetch)),
      m_root(std::make_unique<TreeNode>()) {
    m_root->m_listed = TreeNode::Listed::Yes;
}

int FolderTreeModel::DriveImage(const CDriveItem& drive) {
    switch (drive.m_driveType) {
    case 2:
        return (drive.m_name.rfind("A:", 0) == 0 || drive.m_name.rfind("B:", 0) == 0)
                   ? kImageFloppy
                   : kImageRemovable;
    case 4:
        return kImageNetworkDrive;
    case 5:
        return kImageCdRom;
    default:
        return kImageFixedDrive;
    }
}

bool FolderTreeModel::IsNetworkNode(const TreeNode& node) {
    return node.m_image == kImageNetNeighbor || node.m_image == kImageServer ||
           node.m_image == kImageShare;
}

bool FolderTreeModel::IsListable(const TreeNode& node) {
    if (node.m_image == kImageMyComputer || IsNetworkNode(node))
        return true;
    return !node.m_path.empty();
}

TreeNode* FolderTreeModel::Root() const {
    return m_root->m_children.empty() ? nullptr : m_root->m_children.front().get();
}

TreeNode* FolderTreeModel::NodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<TreeNode*>(index.internalPointer()) : nullptr;
}

int FolderTreeModel::RowOf(const TreeNode* node) const {
    const auto& siblings = node->m_parent->m_children;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == node)
            return static_cast<int>(i);
    return -1;
}

QModelIndex FolderTreeModel::IndexOf(const TreeNode* node) const {
    if (node == nullptr || node == m_root.get() || node->m_parent == nullptr)
        return {};
    return createIndex(RowOf(node), 0, const_cast<TreeNode*>(node));
}

TreeNode* FolderTreeModel::FindIn(TreeNode& node, int id) const {
    if (node.m_id == id)
        return &node;
    for (auto& child : node.m_children)
        if (TreeNode* found = FindIn(*child, id))
            return found;
    return nullptr;
}

TreeNode* FolderTreeModel::Find(int id) const {
    return id == 0 ? nullptr : FindIn(*m_root, id);
}

TreeNode* FolderTreeModel::FindByPath(const std::string& path) const {
    std::vector<TreeNode*> stack{m_root.get()};
    while (!stack.empty()) {
        TreeNode* node = stack.back();
        stack.pop_back();
        if (node != m_root.get() && !node->m_path.empty() && SamePath(node->m_path, path))
            return node;
        for (auto it = node->m_children.rbegin(); it != node->m_children.rend(); ++it)
            stack.push_back(it->get());
    }
    return nullptr;
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const TreeNode* holder = parent.isValid() ? NodeOf(parent) : m_root.get();
    if (column != 0 || row < 0 || row >= static_cast<int>(holder->m_children.size()))
        return {};
    return createIndex(row, 0, holder->m_children[static_cast<std::size_t>(row)].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const {
    const TreeNode* node = NodeOf(child);
    return node == nullptr ? QModelIndex() : IndexOf(node->m_parent);
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0)
        return 0;
    const TreeNode* holder = parent.isValid() ? NodeOf(parent) : m_root.get();
    return static_cast<int>(holder->m_children.size());
}

int FolderTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const {
    const TreeNode* node = NodeOf(index);
    if (node == nullptr)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(node->m_name);
    case Qt::DecorationRole:
        return m_types.ForImage(node->m_image);
    case Qt::ToolTipRole:
        return QString::fromStdString(node->m_path);
    case kImageRole:
        return node->m_image;
    case kIdRole:
        return node->m_id;
    default:
        return {};
    }
}

bool FolderTreeModel::hasChildren(const QModelIndex& parent) const {
    const TreeNode* node = parent.isValid() ? NodeOf(parent) : m_root.get();
    if (!node->m_children.empty())
        return true;
    return node->m_listed != TreeNode::Listed::Yes && IsListable(*node);
}

bool FolderTreeModel::canFetchMore(const QModelIndex& parent) const {
    const TreeNode* node = NodeOf(parent);
    return node != nullptr && node->m_listed == TreeNode::Listed::No && IsListable(*node);
}

void FolderTreeModel::fetchMore(const QModelIndex& parent) {
    TreeNode* node = NodeOf(parent);
    if (node == nullptr || !canFetchMore(parent))
        return;
    node->m_listed = TreeNode::Listed::Fetching;
    m_fetch(*node);
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QMimeData* FolderTreeModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty() || !m_payload)
        return nullptr;
    const TreeNode* node = NodeOf(indexes.front());
    return node == nullptr ? nullptr : m_payload(*node);
}

QStringList FolderTreeModel::mimeTypes() const {
    return {};
}

Qt::DropActions FolderTreeModel::supportedDragActions() const {
    return Qt::CopyAction | Qt::MoveAction;
}

TreeNode* FolderTreeModel::SetRoot(int image, std::string name, std::string path,
                                   std::u16string widePath) {
    return Append(*m_root, image, std::move(name), std::move(path), std::move(widePath), true);
}

void FolderTreeModel::SetRootPath(std::string path, std::u16string widePath) {
    TreeNode* root = Root();
    if (root == nullptr)
        return;
    root->m_path = std::move(path);
    root->m_widePath = std::move(widePath);
    root->m_listed = TreeNode::Listed::No;
    const QModelIndex index = IndexOf(root);
    emit dataChanged(index, index);
}

TreeNode* FolderTreeModel::Append(TreeNode& parent, int image, std::string name, std::string path,
                                  std::u16string widePath, bool fixed) {
    auto node = std::make_unique<TreeNode>();
    node->m_id = m_nextId++;
    node->m_image = image;
    node->m_name = std::move(name);
    node->m_path = std::move(path);
    node->m_widePath = std::move(widePath);
    node->m_fixed = fixed;
    node->m_parent = &parent;
    const int row = static_cast<int>(parent.m_children.size());
    beginInsertRows(IndexOf(&parent), row, row);
    parent.m_children.push_back(std::move(node));
    endInsertRows();
    return parent.m_children.back().get();
}

void FolderTreeModel::Remove(TreeNode& node) {
    TreeNode* parent = node.m_parent;
    const int row = RowOf(&node);
    beginRemoveRows(IndexOf(parent), row, row);
    parent->m_children.erase(parent->m_children.begin() + row);
    endRemoveRows();
}

void FolderTreeModel::MarkUnlisted(TreeNode& node, TreeNode::Listed state) {
    node.m_listed = state;
}

void FolderTreeModel::MergeListing(TreeNode& node, const std::vector<CFileItem>& items) {
    std::set<QString> folders;
    for (const CFileItem& item : items)
        if (item.m_isFolder && !item.m_isReparsePoint)
            folders.insert(Upper(item.m_name));

    for (std::size_t i = node.m_children.size(); i-- > 0;) {
        TreeNode& child = *node.m_children[i];
        if (!child.m_fixed && folders.count(Upper(child.m_name)) == 0)
            Remove(child);
    }
    std::set<QString> present;
    for (const auto& child : node.m_children)
        present.insert(Upper(child->m_name));

    const QModelIndex parentIndex = IndexOf(&node);
    for (const CFileItem& item : items) {
        const QString upper = Upper(item.m_name);
        if (!item.m_isFolder || item.m_isReparsePoint || present.count(upper) != 0)
            continue;
        present.insert(upper);
        // In name order among the listed folders, ahead of the fixed nodes.
        std::size_t row = 0;
        while (row < node.m_children.size() && !node.m_children[row]->m_fixed &&
               Upper(node.m_children[row]->m_name) < upper)
            ++row;
        auto child = std::make_unique<TreeNode>();
        child->m_id = m_nextId++;
        child->m_image = kImageFolder;
        child->m_name = item.m_name;
        child->m_path = JoinPath(node.m_path, item.m_name);
        child->m_widePath = JoinPath(node.m_widePath, item.m_wideName);
        child->m_attributes = item.m_attributes;
        child->m_parent = &node;
        beginInsertRows(parentIndex, static_cast<int>(row), static_cast<int>(row));
        node.m_children.insert(node.m_children.begin() + static_cast<std::ptrdiff_t>(row),
                               std::move(child));
        endInsertRows();
    }
    node.m_listed = TreeNode::Listed::Yes;
    emit dataChanged(parentIndex, parentIndex);
}

void FolderTreeModel::Forget(TreeNode& node) {
    if (!node.m_children.empty()) {
        beginRemoveRows(IndexOf(&node), 0, static_cast<int>(node.m_children.size()) - 1);
        node.m_children.clear();
        endRemoveRows();
    }
    node.m_listed = TreeNode::Listed::No;
    const QModelIndex index = IndexOf(&node);
    emit dataChanged(index, index);
}

void FolderTreeModel::SetNetChildren(TreeNode& node, const std::vector<NetChild>& children) {
    Forget(node);
    for (const NetChild& child : children) {
        TreeNode* added = Append(node, child.m_image, child.m_name, child.m_path,
                                 platform::Utf16FromAnsi(child.m_path), false);
        added->m_comment = child.m_comment;
    }
    node.m_listed = TreeNode::Listed::Yes;
    const QModelIndex index = IndexOf(&node);
    emit dataChanged(index, index);
}

void FolderTreeModel::MergeDrives(TreeNode& node, const std::vector<CDriveItem>& drives) {
    std::set<QString> names;
    for (const CDriveItem& drive : drives)
        names.insert(Upper(drive.m_name));
    for (std::size_t i = node.m_children.size(); i-- > 0;)
        if (names.count(Upper(node.m_children[i]->m_name)) == 0)
            Remove(*node.m_children[i]);
    std::set<QString> present;
    for (const auto& child : node.m_children)
        present.insert(Upper(child->m_name));
    for (const CDriveItem& drive : drives)
        if (present.insert(Upper(drive.m_name)).second)
            Append(node, DriveImage(drive), drive.m_name, drive.m_name, drive.m_wideName, false);
    node.m_drives = drives;
    node.m_listed = TreeNode::Listed::Yes;
    const QModelIndex index = IndexOf(&node);
    emit dataChanged(index, index);
}

} // namespace pontix::ui
