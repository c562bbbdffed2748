#pragma once

// What the skin tests share: the texts the dialogs load, pixel comparison of grabbed
// widgets, and screenshots to look at (ui/screenshot.h).
#include "app/language_texts.h"
#include "app/platform_config_access.h"
#include "app/trace.h"
#include "support/build_paths.h"
#include "support/scratch_dir.h"
#include "ui/screenshot.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace pontix::ui::test {

class SkinTest : public ::testing::Test {
protected:
    pontix::test::ScratchDir m_folder{"skin"};
    Trace m_trace;
    PlatformProfileAccess m_profile;
    LanguageTexts m_texts{m_profile, m_folder.path().string(), [] { return uint16_t{0x409}; },
                          m_trace};
};

// The widget as painted, in 32-bit RGB.
inline QImage Grab(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The first pixel where two images differ, if any.
inline std::optional<QPoint> FirstDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return QPoint(-1, -1);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                return QPoint(x, y);
        }
    }
    return std::nullopt;
}

} // namespace pontix::ui::test
