// The network neighbourhood of the local tree: Network Neighbor lists the workgroups (and the
// computers of the "NetworkServers" setting), a workgroup its computers, a computer its disk
// shares; a share and its folders then list like any folder. Each listing waits on the
// network, so it runs on the worker like every host call.
#include "app/language_texts.h"
#include "app/user_settings.h"
#include "hosts/base_host.h"
#include "platform/text_encoding.h"
#include "ui/explorer_panes_impl.h"
#include "ui/folder_tree_model.h"
#include "ui/item_image.h"
#include "ui/network_servers.h"

#include <memory>

namespace pontix::ui {

using namespace panes_id;

namespace {

// A computer as a workgroup reports it may carry the "\\" of the Windows form.
std::string WithoutDoubledBackslashes(const std::string& name) {
    std::string result;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 1 < name.size() && name[i + 1] == '\\') {
            ++i;
            continue;
        }
        result += name[i];
    }
    return result;
}

std::string AsUncServer(const std::string& name) {
    return name.rfind("\\\\", 0) == 0 ? name : "\\\\" + name;
}

} // namespace

void ExplorerPanesImpl::ListNetwork(int nodeId) {
    TreeNode* node = m_treeModel->Find(nodeId);
    if (node == nullptr)
        return;
    m_treeModel->MarkUnlisted(*node, TreeNode::Listed::Fetching);
    struct Reply {
        std::vector<CNetItem> m_items;
        ListOutcome m_outcome = ListOutcome::Listed;
        int m_status = 1;
    };
    auto reply = std::make_shared<Reply>();
    const int image = node->m_image;
    // Read at each listing, so that a changed setting shows at the next Refresh.
    const std::vector<std::string> configured =
        image == kImageNetNeighbor && !m_p.m_remote
            ? ParseNetworkServers(m_p.m_settings.ReadNetworkServers())
            : std::vector<std::string>{};
    CBaseHost& host = m_p.m_host;
    Post(
        [&host, reply, image, name = node->m_name, comment = node->m_comment, path = node->m_path] {
            if (image == kImageNetNeighbor) {
                reply->m_items = host.GetServerList();
            } else if (image == kImageServer) {
                reply->m_items = host.GetShareList(comment, name);
            } else {
                NetList list = host.GetShareFolders(path, reply->m_status);
                reply->m_items = std::move(list.m_items);
                reply->m_outcome = list.m_outcome;
            }
        },
        [this, nodeId, reply, configured] {
            TreeNode* node = m_treeModel->Find(nodeId);
            if (node == nullptr)
                return;
            std::vector<FolderTreeModel::NetChild> children;
            if (node->m_image == kImageNetNeighbor) {
                for (const CNetItem& item : reply->m_items)
                    children.push_back({kImageServer, item.m_name, item.m_comment, {}});
                for (const std::string& server : configured)
                    children.push_back({kImageShare, server, {}, "\\\\" + server});
            } else if (node->m_image == kImageServer) {
                for (const CNetItem& item : reply->m_items)
                    children.push_back({kImageShare, WithoutDoubledBackslashes(item.m_name),
                                        item.m_comment, AsUncServer(item.m_name)});
            } else if (reply->m_outcome == ListOutcome::Failed) {
                if (reply->m_status == -1) {
                    // The logon was cancelled: nothing is kept, the next visit asks again.
                    m_treeModel->MarkUnlisted(*node);
                    SelectNode(node->m_parent);
                } else if (reply->m_status != 0) {
                    // Not found: the computer stays, empty, and is listed anew when shown.
                    m_treeModel->SetNetChildren(*node, {});
                    node->m_refreshPending = true;
                    if (node->m_id == m_listNodeId)
                        ShowNetwork(*node);
                } else {
                    // The host has shown why; the computer goes and its parent is listed anew.
                    TreeNode* parent = node->m_parent;
                    SelectNode(parent);
                    m_treeModel->Remove(*node);
                    Refresh();
                }
                return;
            } else {
                for (const CNetItem& item : reply->m_items)
                    children.push_back({kImageShareFolder, item.m_name, item.m_comment,
                                        JoinPath(node->m_path, item.m_name)});
            }
            m_treeModel->SetNetChildren(*node, children);
            if (node->m_id == m_listNodeId)
                ShowNetwork(*node);
        });
}

void ExplorerPanesImpl::ShowNetworkNode(TreeNode& node) {
    ++m_listRequest; // a folder listing still on its way is not shown
    if (node.m_refreshPending) {
        node.m_refreshPending = false;
        m_treeModel->Forget(node);
    }
    ShowNetwork(node);
    if (node.m_listed == TreeNode::Listed::No || node.m_listed == TreeNode::Listed::Failed)
        ListNetwork(node.m_id);
}

void ExplorerPanesImpl::RefreshNetworkNode(TreeNode& node) {
    node.m_refreshPending = false;
    m_treeModel->Forget(node);
    ShowNode(&node);
}

void ExplorerPanesImpl::ShowNetwork(const TreeNode& node) {
    std::vector<ListRow> rows;
    rows.reserve(node.m_children.size());
    for (const auto& child : node.m_children) {
        ListRow row;
        row.m_kind = 'N';
        row.m_image = child->m_image;
        row.m_name = child->m_name;
        row.m_wideName = platform::Utf16FromAnsi(child->m_name);
        row.m_comment = child->m_comment;
        row.m_isFolder = true;
        rows.push_back(std::move(row));
    }
    ShowRows(ListShows::Network, node, kIdNetworkLayout, std::move(rows));
}

} // namespace pontix::ui
