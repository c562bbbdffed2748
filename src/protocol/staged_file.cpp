#include "protocol/staged_file.h"

#include "platform/win32_error.h"

#include <cstdio>
#include <random>

namespace pontix {

namespace {

// A file name holds at most 255 bytes; the staging name adds a dot before the target's name
// and ".XXXXXXXX.pxpart" after it, so at most this much of the name is kept.
constexpr std::size_t kNameMaxBytes = 255;
constexpr std::u16string_view kStagingSuffix = u".pxpart";
constexpr std::size_t kTokenDigits = 8;
constexpr std::size_t kKeptNameBytes = kNameMaxBytes - 1 - 1 - kTokenDigits - kStagingSuffix.size();
constexpr int kStagingAttempts = 8;

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The longest start of `name` whose UTF-8 form fits `bytes`, cut between characters.
std::u16string_view PrefixWithin(std::u16string_view name, std::size_t bytes) {
    std::size_t used = 0;
    std::size_t at = 0;
    while (at < name.size()) {
        const char16_t c = name[at];
        std::size_t units = 1;
        std::size_t length = c < 0x80 ? 1 : c < 0x800 ? 2 : 3; // a lone surrogate: U+FFFD
        if (IsHighSurrogate(c) && at + 1 < name.size() && IsLowSurrogate(name[at + 1])) {
            units = 2;
            length = 4;
        }
        if (used + length > bytes)
            break;
        used += length;
        at += units;
    }
    return name.substr(0, at);
}

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

std::size_t LastSeparator(std::u16string_view path) {
    for (std::size_t i = path.size(); i > 0; --i)
        if (IsSeparator(path[i - 1]))
            return i - 1;
    return std::u16string_view::npos;
}

} // namespace

std::u16string_view ParentOfPath(std::u16string_view path) {
    const std::size_t at = LastSeparator(path);
    return at == std::u16string_view::npos ? std::u16string_view{} : path.substr(0, at);
}

std::u16string_view NameOfPath(std::u16string_view path) {
    const std::size_t at = LastSeparator(path);
    return at == std::u16string_view::npos ? path : path.substr(at + 1);
}

std::optional<std::u16string> StagingPathFor(std::u16string_view target, std::uint32_t token) {
    std::u16string_view name = NameOfPath(target);
    if (name.empty() || name == u"." || name == u"..")
        return std::nullopt;
    name = PrefixWithin(name, kKeptNameBytes);
    char id[12];
    std::snprintf(id, sizeof id, "%08X", token);
    std::u16string staging(target.substr(0, target.size() - NameOfPath(target).size()));
    staging += u'.';
    staging += name;
    staging += u'.';
    for (const char* c = id; *c != '\0'; ++c)
        staging += static_cast<char16_t>(*c);
    staging += kStagingSuffix;
    return staging;
}

bool IsStagingName(std::u16string_view name) {
    const std::size_t tail = 1 + kTokenDigits + kStagingSuffix.size();
    if (name.size() < 1 + 1 + tail || name.front() != u'.' || !name.ends_with(kStagingSuffix))
        return false;
    const std::u16string_view token = name.substr(name.size() - tail, 1 + kTokenDigits);
    if (token.front() != u'.')
        return false;
    for (const char16_t c : token.substr(1))
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

std::uint32_t CreateFolderChain(TransferFileStore& store, std::u16string_view folder) {
    // Walk up to the first folder that exists (or can be made), then come down again;
    // a path has fewer components than characters, which bounds the walk.
    std::uint32_t error = 0;
    if (store.MakeFolder(folder, error) || error == platform::win32::kAlreadyExists)
        return 0;
    if (error != platform::win32::kPathNotFound && error != platform::win32::kFileNotFound)
        return error;
    const std::u16string_view parent = ParentOfPath(folder);
    if (parent.empty() || parent.size() >= folder.size())
        return error;
    if (const std::uint32_t parentError = CreateFolderChain(store, parent); parentError != 0)
        return parentError;
    error = 0;
    if (store.MakeFolder(folder, error) || error == platform::win32::kAlreadyExists)
        return 0;
    return error;
}

std::uint32_t NewStagingToken() {
    // One source per thread: setting one up costs more than the small file it names.
    thread_local std::random_device source;
    return static_cast<std::uint32_t>(source());
}

std::unique_ptr<TransferWriteFile> CreateStaging(TransferFileStore& store,
                                                 std::u16string_view target,
                                                 std::u16string& staging, std::uint32_t& error) {
    bool foldersMade = false;
    for (int attempt = 0; attempt < kStagingAttempts; ++attempt) {
        const auto path = StagingPathFor(target, NewStagingToken());
        if (!path) {
            error = platform::win32::kInvalidName;
            return nullptr;
        }
        error = 0;
        auto file = store.OpenForWriting(*path, TransferFileStore::WriteMode::Create, error);
        if (file) {
            staging = *path;
            return file;
        }
        if (error == platform::win32::kPathNotFound && !foldersMade) {
            foldersMade = true;
            const std::u16string_view parent = ParentOfPath(*path);
            if (parent.empty())
                return nullptr;
            if (const std::uint32_t chainError = CreateFolderChain(store, parent);
                chainError != 0) {
                error = chainError;
                return nullptr;
            }
            continue;
        }
        if (error != platform::win32::kFileExists && error != platform::win32::kAlreadyExists)
            return nullptr;
    }
    return nullptr;
}

std::unique_ptr<TransferWriteFile>
AppendStaging(TransferFileStore& store, const std::u16string& staging, std::uint32_t& error) {
    return store.OpenForWriting(staging, TransferFileStore::WriteMode::Append, error);
}

std::uint32_t CommitStaging(TransferFileStore& store, const std::u16string& staging,
                            std::u16string_view target) {
    std::uint32_t error = 0;
    if (store.Replace(staging, target, error))
        return 0;
    if (error == 0)
        error = platform::win32::kGenFailure;
    DiscardStaging(store, staging);
    return error;
}

void DiscardStaging(TransferFileStore& store, const std::u16string& staging) {
    std::uint32_t ignored = 0;
    store.Delete(staging, ignored);
}

} // namespace pontix
