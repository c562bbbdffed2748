#pragma once

// The folder tree of one explorer window: the desktop, special folders, My Computer with its
// drives, Network Neighbor with its workgroups, computers and shares, and folders, filled on
// demand. The model never calls a host: fetchMore asks its
// owner to list a node on the worker, and the owner hands the answer back.
#include "hosts/host_items.h"
#include "ui/file_types.h"

#include <QAbstractItemModel>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pontix::ui {

struct TreeNode {
    enum class Listed { No, Fetching, Yes, Failed };

    int m_id = 0; // stable while the node lives; selections and replies name nodes by it
    int m_image = 8;
    std::string m_name;
    std::string m_path;    // Windows form, without a trailing "\" except a drive's "C:"
    std::string m_comment; // a network entry's comment (a workgroup's master browser)
    std::u16string m_widePath;
    bool m_fixed = false; // a re-read never removes it
    // A computer whose shares were not found: the next time it is shown it is listed anew.
    bool m_refreshPending = false;
    std::uint32_t m_attributes = 0;
    Listed m_listed = Listed::No;
    std::optional<std::vector<CDriveItem>> m_drives; // My Computer's
    TreeNode* m_parent = nullptr;
    std::vector<std::unique_ptr<TreeNode>> m_children;
};

class FolderTreeModel : public QAbstractItemModel {
public:
    static constexpr int kImageRole = Qt::UserRole + 1;
    static constexpr int kIdRole = Qt::UserRole + 2;

    // `fetch` lists a node whose children are not known yet.
    FolderTreeModel(FileTypes& types, std::function<void(TreeNode&)> fetch, QObject* parent);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDragActions() const override;

    // A drag's payload for a node; null when the node cannot be dragged.
    void SetDragPayload(std::function<QMimeData*(const TreeNode&)> payload) {
        m_payload = std::move(payload);
    }

    // The Desktop node; null before SetRoot.
    TreeNode* Root() const;
    TreeNode* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(const TreeNode* node) const;
    TreeNode* Find(int id) const;
    // The first node, depth first, whose path is `path` (compared without case or a trailing
    // "\"); nothing when none is.
    TreeNode* FindByPath(const std::string& path) const;

    TreeNode* SetRoot(int image, std::string name, std::string path, std::u16string widePath);
    TreeNode* Append(TreeNode& parent, int image, std::string name, std::string path,
                     std::u16string widePath, bool fixed);
    void Remove(TreeNode& node);
    void SetRootPath(std::string path, std::u16string widePath);
    // A folder's listing: children that are gone go (fixed ones stay), new folders come in
    // name order.
    void MergeListing(TreeNode& node, const std::vector<CFileItem>& items);
    // My Computer's drives: gone ones go, new ones are appended in list order.
    void MergeDrives(TreeNode& node, const std::vector<CDriveItem>& drives);
    // A network listing replaces the node's children, in list order.
    struct NetChild {
        int m_image = 0;
        std::string m_name, m_comment, m_path;
    };
    void SetNetChildren(TreeNode& node, const std::vector<NetChild>& children);
    // The node forgets its children and its listing (Refresh of a network node).
    void Forget(TreeNode& node);
    // The listing of `node` failed or was forgotten: the next expansion lists it again.
    void MarkUnlisted(TreeNode& node, TreeNode::Listed state = TreeNode::Listed::No);

    static int DriveImage(const CDriveItem& drive);
    // Whether the node has something to list: a folder, My Computer or a network node.
    static bool IsListable(const TreeNode& node);
    // Network Neighbor, a workgroup or a computer: they list network entries, not folders.
    static bool IsNetworkNode(const TreeNode& node);

private:
    TreeNode* FindIn(TreeNode& node, int id) const;
    int RowOf(const TreeNode* node) const;

    FileTypes& m_types;
    std::function<void(TreeNode&)> m_fetch;
    std::function<QMimeData*(const TreeNode&)> m_payload;
    std::unique_ptr<TreeNode> m_root;
    int m_nextId = 1;
};

std::string JoinPath(const std::string& folder, const std::string& name);
std::u16string JoinPath(const std::u16string& folder, const std::u16string& name);
// Paths compared as the hosts compare them: without regard to case or a trailing "\".
bool SamePath(const std::string& a, const std::string& b);
std::string ParentPath(const std::string& path);

} // namespace pontix::ui
