#include "ui/selection_rules.h"

#include "ui/item_image.h"

#include <algorithm>

namespace pontix::ui {
namespace {

constexpr std::uint32_t kCannotCopy = 61481;
constexpr std::uint32_t kCannotCut = 61482;
constexpr std::uint32_t kCannotDelete = 61483;
constexpr std::uint32_t kPasteNotHere = 61459;

bool IsRootOrNetwork(int image) {
    return image == kImageDesktop || IsNetworkImage(image);
}
// Nodes that stand for more than a folder: the desktop, drives, documents and network.
bool IsUncuttable(int image) {
    return (image >= kImageDesktop && image <= kImageNetNeighbor) || image == kImageMyDocument ||
           image == kImageServer || image == kImageShare;
}

} // namespace

std::optional<std::uint32_t> TreeRefusal(EditCommand command, int image) {
    switch (command) {
    case EditCommand::Copy:
        if (IsRootOrNetwork(image))
            return kCannotCopy;
        break;
    case EditCommand::Cut:
        if (IsUncuttable(image))
            return kCannotCut;
        break;
    case EditCommand::Delete:
        if (IsUncuttable(image))
            return kCannotDelete;
        break;
    case EditCommand::Paste:
        if (IsNetworkImage(image))
            return kPasteNotHere;
        break;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> ListRefusal(EditCommand command, int image) {
    const bool picturesOrMusic = image == kImageMyPictures || image == kImageMyMusic;
    if (picturesOrMusic && command == EditCommand::Cut)
        return kCannotCut;
    if (picturesOrMusic && command == EditCommand::Delete)
        return kCannotDelete;
    return TreeRefusal(command, image);
}

TreeMenuState TreeMenu(int image, bool remote, bool emptySource) {
    // The remote menu has no Cut; other nodes keep the local Cut, which the refusal rules
    // then answer.
    TreeMenuState state{!remote, false, false, false, false};
    if (IsDriveImage(image) || IsSpecialFolderImage(image)) {
        state = {false, true, true, remote, true};
    } else if (image == kImageFolder || image == kImageFolderOpen || image == kImageShareFolder) {
        state = {!remote, true, true, true, true};
    }
    if (emptySource)
        state.m_paste = false;
    return state;
}

ListMenuState ListMenu(const std::vector<int>& selected, bool showsFolder, bool remote,
                       bool pasteReady) {
    ListMenuState state{false, true, true, true, true, true, false};
    const auto any = [&](auto predicate) {
        return std::any_of(selected.begin(), selected.end(), predicate);
    };
    if (selected.empty()) {
        state.m_copy = state.m_delete = state.m_rename = state.m_open = false;
        state.m_makeDirectoryShown = showsFolder;
    } else if (any([](int i) { return IsDriveImage(i) || IsNetworkImage(i); })) {
        state.m_copy = state.m_paste = state.m_delete = state.m_rename = state.m_open = false;
    } else if (any([](int i) { return IsSpecialFolderImage(i); })) {
        state.m_delete = state.m_rename = state.m_open = false;
        if (selected.size() > 1)
            state.m_paste = false;
    } else {
        state.m_cut = !remote;
        state.m_rename = selected.size() == 1;
        const bool folder = any([](int i) { return i == kImageFolder || i == kImageLinkFolder; });
        if (remote && (folder || selected.size() > 1))
            state.m_open = false;
    }
    if (!pasteReady)
        state.m_paste = false;
    return state;
}

} // namespace pontix::ui
