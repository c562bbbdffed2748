// Test entry point: points every Pontix folder at fresh scratch folders so that no
// test ever reads or writes the user's own configuration, registry files or pipes.
#include "support/scratch_dir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <system_error>

int main(int argc, char** argv) {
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
