#include "ui/drop_rules.h"

#include "ui/item_image.h"

namespace pontix::ui {
namespace {

constexpr std::uint32_t kUnsupportedOperation = 61503;

bool IsTarget(const DragOrigin& origin, const DropPlace& place) {
    switch (place.m_kind) {
    case DropPlaceKind::TreeNode:
        if (place.m_image == kImageMyComputer || place.m_image == kImageNetNeighbor ||
            place.m_image == kImageServer || place.m_image == kImageShare)
            return false;
        return !(place.m_remote && place.m_image == kImageDesktop);
    case DropPlaceKind::ListRow:
        if (origin.m_pane == PaneKind::List && origin.m_paneId == place.m_paneId)
            return false;
        return IsDriveImage(place.m_image) || place.m_image == kImageFolder ||
               IsSpecialFolderImage(place.m_image);
    case DropPlaceKind::ListEmpty:
        if (origin.m_pane == PaneKind::List && origin.m_paneId == place.m_paneId)
            return false;
        return place.m_listShowsFolder;
    case DropPlaceKind::Nothing:
        return false;
    }
    return false;
}

} // namespace

DropDecision DecideDrop(const DragOrigin& origin, const DropPlace& place) {
    if (!IsTarget(origin, place))
        return {};
    if (origin.m_remote != place.m_remote)
        return {DropAction::Copy, 0};
    // Moving within the other PC is not offered.
    if (origin.m_remote)
        return {DropAction::Refused, kUnsupportedOperation};
    return {DropAction::Move, 0};
}

bool CanDragTreeNode(int image, int parentImage, bool isRoot) {
    if (isRoot || IsNetworkImage(parentImage))
        return false;
    return !(image == kImageMyComputer || image == kImageNetNeighbor ||
             IsSpecialFolderImage(image));
}

bool CanDragListRows(const std::vector<int>& images, bool showsFolder) {
    if (!showsFolder || images.empty())
        return false;
    for (int image : images)
        if (IsNetworkImage(image) || image == kImageMyDocument || image == kImageLinkFolder ||
            image == kImageMyPictures || image == kImageMyMusic)
            return false;
    return true;
}

} // namespace pontix::ui
