// Entry point of the explorer's widget tests: fresh Pontix folders as for every test, and
// one QApplication on the offscreen platform unless a display was asked for (xvfb-run sets
// QT_QPA_PLATFORM=xcb itself when a test wants real windows).
#include "support/scratch_dir.h"

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <system_error>

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const auto root = pontix::test::ScratchRoot();
    std::filesystem::create_directories(root / "home");
    std::filesystem::create_directories(root / "run");
    ::setenv("PONTIX_HOME", (root / "home").c_str(), 1);
    ::setenv("PONTIX_RUNTIME_DIR", (root / "run").c_str(), 1);
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return rc;
}
