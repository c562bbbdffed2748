#pragma once

// Which selections the edit commands refuse, and which entries of the panes' context menus
// are enabled, by the images of the items involved.
#include <cstdint>
#include <optional>
#include <vector>

namespace pontix::ui {

enum class EditCommand { Copy = 1, Cut = 2, Paste = 3, Delete = 4 };

// The refusal text id for a command on a tree node; nothing when it is allowed.
std::optional<std::uint32_t> TreeRefusal(EditCommand command, int image);
// The same for a file list row (special folders can be neither cut nor deleted).
std::optional<std::uint32_t> ListRefusal(EditCommand command, int image);

// The tree's context menu (483 local, 157 remote; the remote one has no Cut).
struct TreeMenuState {
    bool m_cut = false;
    bool m_copy = false;
    bool m_paste = false;
    bool m_delete = false;
    bool m_refresh = false;
};
// `emptySource`: the clipboard holds a selection list that is empty.
TreeMenuState TreeMenu(int image, bool remote, bool emptySource);

// The file list's context menu (156 local, 484 remote; the remote one has no Cut or Open).
struct ListMenuState {
    bool m_cut = false;
    bool m_copy = false;
    bool m_paste = false;
    bool m_delete = false;
    bool m_open = false;
    bool m_rename = false;
    bool m_makeDirectoryShown = false;
};
// `selected`: images of the selected rows (empty: a click on empty space);
// `showsFolder`: the list shows a folder rather than drives.
ListMenuState ListMenu(const std::vector<int>& selected, bool showsFolder, bool remote,
                       bool pasteReady);

} // namespace pontix::ui
