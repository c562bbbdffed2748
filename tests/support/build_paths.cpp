#include "support/build_paths.h"

#include "platform/environment.h"
#include "platform/folders.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace pontix::test {

namespace {

namespace fs = std::filesystem;

bool IsBuildFolder(const fs::path& folder) {
    std::error_code ec;
    return !folder.empty() && fs::exists(folder / "CMakeCache.txt", ec);
}

fs::path BuildFolder() {
    if (const auto named = platform::GetNonEmptyEnv("PONTIX_BUILD_DIR")) {
        if (IsBuildFolder(*named))
            return *named;
        throw std::runtime_error("PONTIX_BUILD_DIR (" + *named +
                                 ") is not a build folder: it has no CMakeCache.txt");
    }
    // tests/<subsystem>/<binary> inside the build folder.
    const fs::path own = platform::ProgramFolder();
    if (IsBuildFolder(own.parent_path().parent_path()))
        return own.parent_path().parent_path();
    throw std::runtime_error(
        "the build folder is unknown: run this test through ctest, or set PONTIX_BUILD_DIR "
        "to the build folder");
}

// The source tree as the build's cache records it.
fs::path SourceFolder() {
    const fs::path build = BuildFolder();
    std::ifstream cache(build / "CMakeCache.txt");
    const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    for (std::string line; std::getline(cache, line);) {
        if (line.compare(0, key.size(), key) == 0)
            return line.substr(key.size());
    }
    throw std::runtime_error("the build folder " + build.string() +
                             " does not name its source tree in CMakeCache.txt");
}

} // namespace

std::string BuildPath(std::string_view relative) {
    return (BuildFolder() / relative).string();
}

std::string SourcePath(std::string_view relative) {
    return (SourceFolder() / relative).string();
}

std::string PontixProgramPath() {
    return BuildPath("src/pontix/pontix");
}

std::string BridgeProgramPath() {
    return BuildPath("src/sim/pontix-bridge");
}

std::string CtlProgramPath() {
    return BuildPath("src/tools/pontixctl");
}

std::string TestModuleDir() {
    return BuildPath("tests/modules/test_modules");
}

} // namespace pontix::test
