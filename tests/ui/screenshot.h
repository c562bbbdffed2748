#pragma once

// Pictures of widgets to look at, saved beside the window pictures of `make screenshots`:
// the build folder's parent's screenshots/ (build/screenshots/ for build/debug).
#include <QString>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace pontix::ui::test {

// Saves the widget's picture as <build>/../screenshots/<name>.png.
inline void SaveScreenshot(QWidget& widget, const char* name) {
    const char* build = std::getenv("PONTIX_BUILD_DIR");
    const std::filesystem::path folder =
        std::filesystem::path(build != nullptr ? build : "build/debug").parent_path() /
        "screenshots";
    std::filesystem::create_directories(folder);
    const QString file = QString::fromStdString((folder / name).string()) + ".png";
    EXPECT_TRUE(widget.grab().save(file)) << file.toStdString();
}

} // namespace pontix::ui::test
