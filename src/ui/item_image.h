#pragma once

// The kinds of tree nodes and list rows, numbered by the image each shows; the enable,
// refusal and drop rules are written in these numbers.
namespace pontix::ui {

enum ItemImage : int {
    kImageDesktop = 0,
    kImageMyComputer = 1,
    kImageFloppy = 2,
    kImageFixedDrive = 3,
    kImageNetworkDrive = 4,
    kImageCdRom = 5,
    kImageRemovable = 6,
    kImageNetNeighbor = 7,
    kImageFolder = 8,
    kImageFolderOpen = 9,
    kImageFile = 10,
    kImageMyDocument = 12,
    kImageServer = 16,
    kImageShare = 17,
    kImageShareFolder = 18,
    kImageLinkFolder = 19,
    kImageMyPictures = 20,
    kImageMyMusic = 21,
};

inline bool IsDriveImage(int image) {
    return image >= kImageFloppy && image <= kImageRemovable;
}
inline bool IsSpecialFolderImage(int image) {
    return image == kImageMyDocument || image == kImageMyPictures || image == kImageMyMusic;
}
inline bool IsNetworkImage(int image) {
    return image == kImageMyComputer || image == kImageNetNeighbor || image == kImageServer ||
           image == kImageShare;
}

} // namespace pontix::ui
