#include "ui/skin_images.h"

namespace pontix::ui {

namespace {

// Loaded once as 32-bit RGB, whatever the file's own format, so that copies are 1:1.
QImage Load(const char* path) {
    return QImage(QString::fromLatin1(path)).convertToFormat(QImage::Format_RGB32);
}

} // namespace

const QImage& SkinButtonImage() {
    static const QImage image = Load(":/skin/skin_171_button.png");
    return image;
}

const QImage& SkinFrameImage() {
    static const QImage image = Load(":/skin/skin_173_frame.png");
    return image;
}

const QImage& SkinCheckImage() {
    static const QImage image = Load(":/skin/skin_176_check.png");
    return image;
}

const QImage& SkinProgressImage() {
    static const QImage image = Load(":/skin/skin_177_progress.png");
    return image;
}

} // namespace pontix::ui
