#include "ui/file_types.h"

#include "ui/item_image.h"

#include <QApplication>
#include <QFileInfo>
#include <QStyle>

namespace pontix::ui {
namespace {

QIcon ThemeIcon(const char* name, QStyle::StandardPixmap fallback) {
    return QIcon::fromTheme(QString::fromLatin1(name),
                            QApplication::style()->standardIcon(fallback));
}

} // namespace

const FileTypes::Type& FileTypes::ForName(const QString& fileName) {
    const QString extension = QFileInfo(fileName).suffix().toLower();
    auto found = m_byExtension.find(extension);
    if (found != m_byExtension.end())
        return *found;
    Type type;
    if (!extension.isEmpty()) {
        const QMimeType mime = m_database.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
        if (!mime.isDefault()) {
            type.m_text = mime.comment();
            type.m_icon =
                QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
        }
    }
    if (type.m_icon.isNull())
        type.m_icon = ForImage(kImageFile);
    return *m_byExtension.insert(extension, type);
}

QIcon FileTypes::ForImage(int image) {
    auto found = m_byImage.find(image);
    if (found != m_byImage.end())
        return *found;
    QIcon icon;
    switch (image) {
    case kImageDesktop:
        icon = ThemeIcon("user-desktop", QStyle::SP_DesktopIcon);
        break;
    case kImageMyComputer:
        icon = ThemeIcon("computer", QStyle::SP_ComputerIcon);
        break;
    case kImageFloppy:
        icon = ThemeIcon("media-floppy", QStyle::SP_DriveFDIcon);
        break;
    case kImageNetworkDrive:
        icon = ThemeIcon("folder-remote", QStyle::SP_DriveNetIcon);
        break;
    case kImageCdRom:
        icon = ThemeIcon("media-optical", QStyle::SP_DriveCDIcon);
        break;
    case kImageRemovable:
        icon = ThemeIcon("drive-removable-media", QStyle::SP_DriveHDIcon);
        break;
    case kImageFixedDrive:
        icon = ThemeIcon("drive-harddisk", QStyle::SP_DriveHDIcon);
        break;
    case kImageNetNeighbor:
    case kImageServer:
    case kImageShare:
        icon = ThemeIcon("network-workgroup", QStyle::SP_DriveNetIcon);
        break;
    case kImageMyDocument:
        icon = ThemeIcon("folder-documents", QStyle::SP_DirHomeIcon);
        break;
    case kImageMyPictures:
        icon = ThemeIcon("folder-pictures", QStyle::SP_DirIcon);
        break;
    case kImageMyMusic:
        icon = ThemeIcon("folder-music", QStyle::SP_DirIcon);
        break;
    case kImageLinkFolder:
        icon = ThemeIcon("folder-link", QStyle::SP_DirLinkIcon);
        break;
    case kImageFile:
        icon = ThemeIcon("text-x-generic", QStyle::SP_FileIcon);
        break;
    default:
        icon = ThemeIcon("folder", QStyle::SP_DirIcon);
        break;
    }
    m_byImage.insert(image, icon);
    return icon;
}

} // namespace pontix::ui
