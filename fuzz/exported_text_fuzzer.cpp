// Feeds arbitrary files to the reading of a module's exported version text. The files come
// from the other PC, so every offset and size in them is outside input.

#include "modules/exported_text.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::string& FuzzFilePath() {
    static const std::string path = [] {
        const auto folder = std::filesystem::temp_directory_path() / "pontix-exported-text-fuzz";
        std::filesystem::create_directories(folder);
        return (folder / "module.so").string();
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(FuzzFilePath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    (void)pontix::ExportedText(FuzzFilePath(), "Zev_Dynamic_Lib_Version");
    (void)pontix::ExportedFileVersion(FuzzFilePath());
    return 0;
}
