// Feeds arbitrary words to pontixctl's reading of a share ("//server/share/dir",
// "smb://server/share/dir"): a word comes out either refused with a reason or as a Windows
// form with a server, a share and names that hold no separator, "." or "..".

#include "tools/share_path.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view word(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto windows = pontix::tools::ShareToWindows(word, error);
    if (!windows) {
        if (error.empty())
            std::abort();
        return 0;
    }
    if (!pontix::tools::NamesShare(word) || windows->rfind("\\\\", 0) != 0 ||
        windows->find('/') != std::string::npos)
        std::abort();
    size_t names = 0;
    for (size_t start = 2; start <= windows->size();) {
        size_t end = windows->find('\\', start);
        if (end == std::string::npos)
            end = windows->size();
        const std::string name = windows->substr(start, end - start);
        if (name.empty() || name == "." || name == "..")
            std::abort();
        ++names;
        start = end + 1;
    }
    if (names < 2)
        std::abort();
    return 0;
}
