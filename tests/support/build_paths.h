#pragma once

#include <string>
#include <string_view>

// Where tests find the programs and files of the build. ctest names the build folder in
// PONTIX_BUILD_DIR; a test binary run by hand finds it from its own place in the build
// (tests/<subsystem>/<binary>). Nothing of the build's location is compiled into a test, so
// a build of the same sources at another path reuses the compiled objects.
namespace pontix::test {

// A path inside the build folder ("src/pontix/pontix"). Throws, with what to do about it,
// when the build folder cannot be found.
std::string BuildPath(std::string_view relative);
// A path inside the source tree the build was configured from.
std::string SourcePath(std::string_view relative);

// The programs the end-to-end tests start, and the folder of the module libraries built
// for the module tests.
std::string PontixProgramPath();
std::string BridgeProgramPath();
std::string CtlProgramPath();
std::string TestModuleDir();

} // namespace pontix::test
