#include "pipe/pipe_name.h"

#include "platform/folders.h"
#include "platform/win32_error.h"

#include <algorithm>
#include <cctype>

namespace pontix {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

} // namespace

std::optional<std::string> PipeBaseName(std::string_view pipeName) {
    if (!StartsWithNoCase(pipeName, kPipeNamePrefix))
        return std::nullopt;
    const std::string_view base = pipeName.substr(kPipeNamePrefix.size());
    if (base.empty() || base == "." || base == ".." ||
        base.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
        return std::nullopt;
    return std::string(base);
}

std::string FullPipeName(std::string_view name) {
    if (StartsWithNoCase(name, kPipeNamePrefix))
        return std::string(name);
    return std::string(kPipeNamePrefix) + std::string(name);
}

std::optional<std::string> PipeSocketPath(std::string_view pipeName) {
    const auto base = PipeBaseName(pipeName);
    if (!base) {
        platform::SetLastError(platform::win32::kInvalidName);
        return std::nullopt;
    }
    const auto folder = platform::RuntimeSubfolder("pipe");
    if (!folder)
        return std::nullopt;
    return *folder + "/" + *base;
}

} // namespace pontix
