#pragma once

// Whether a drag may land where the cursor is, and what the drop then does. One rule for
// the four panes: drags start in a tree or a file list of either window and land on a tree
// node, a list row or the empty part of a list.
#include <cstdint>
#include <vector>

namespace pontix::ui {

enum class PaneKind { Tree, List };

// Where a drag started: the window (by its host) and the pane.
struct DragOrigin {
    bool m_remote = false;
    PaneKind m_pane = PaneKind::Tree;
    const void* m_paneId = nullptr; // the list the drag started in (rows there never take it)
};

enum class DropPlaceKind { TreeNode, ListRow, ListEmpty, Nothing };

// What lies under the cursor.
struct DropPlace {
    bool m_remote = false;
    DropPlaceKind m_kind = DropPlaceKind::Nothing;
    const void* m_paneId = nullptr;
    int m_image = -1;               // node or row image
    bool m_listShowsFolder = false; // a list's empty part stands for its folder
};

enum class DropAction {
    NotATarget, // the cursor shows "no"
    Refused,    // a target, but the drop is refused with m_refusalId
    Move,       // same PC: clipboard mode "M"
    Copy,       // between the PCs: clipboard mode "C"
};

struct DropDecision {
    DropAction m_action = DropAction::NotATarget;
    std::uint32_t m_refusalId = 0;
    bool operator==(const DropDecision&) const = default;
};

DropDecision DecideDrop(const DragOrigin& origin, const DropPlace& place);

// Whether a drag may start: from a tree node (not the root, not a drive or a network item,
// not My Computer or a special folder), or from list rows while the list shows a folder.
bool CanDragTreeNode(int image, int parentImage, bool isRoot);
bool CanDragListRows(const std::vector<int>& images, bool showsFolder);

} // namespace pontix::ui
