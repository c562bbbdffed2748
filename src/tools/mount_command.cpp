#include "tools/mount_command.h"

#include "platform/folders.h"
#include "platform/fuse_mount.h"
#include "platform/process.h"
#include "tools/local_paths.h"
#include "tools/mount_file_system.h"
#include "tools/mount_remote.h"
#include "tools/service_replies.h"
#include "tools/service_requests.h"
#include "tools/service_vocabulary.h"

#include <filesystem>
#include <ostream>
#include <system_error>

namespace pontix::tools {

std::optional<uint64_t> ParseByteSize(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    uint64_t unit = 1;
    std::string digits = text;
    switch (text.back()) {
    case 'K':
    case 'k':
        unit = 1024;
        break;
    case 'M':
    case 'm':
        unit = 1024 * 1024;
        break;
    case 'G':
    case 'g':
        unit = 1024 * 1024 * 1024;
        break;
    default:
        break;
    }
    if (unit != 1)
        digits.pop_back();
    const auto value = ParseDecimal(digits);
    if (!value || *value > UINT64_MAX / unit)
        return std::nullopt;
    return *value * unit;
}

int RunMount(const MountSettings& settings, ServiceClient& client, CtlContext& context) {
    std::ostream& err = context.err;
    const auto fail = [&](const std::string& text) {
        err << "pontixctl: " << text << "\n";
        return kExitFailed;
    };
    std::error_code ec;
    const std::filesystem::path mountPoint = std::filesystem::absolute(settings.mountPoint, ec);
    if (ec || !std::filesystem::is_directory(mountPoint, ec))
        return fail(settings.mountPoint + ": not a folder");

    const auto status = client.Request(CommandRequest(vocab::kConnectionStatus));
    if (!status)
        return fail(client.LastError());
    if (!ParseConnectionStatus(*status).remoteOn)
        err << "pontixctl: the other PC is not on line yet; the mount answers with errors until "
               "it is\n";

    // The cache holds the files of this mount only, private to the user.
    const auto base = platform::RuntimeSubfolder("mount");
    if (!base)
        return fail("cannot make the folder for the mount's cache in the runtime folder");
    const std::string cacheFolder = *base + "/" + std::to_string(platform::CurrentProcessId());
    if (!platform::CreateFolderPath(cacheFolder, 0700))
        return fail("cannot make the cache folder " + cacheFolder);
    const LocalPaths local(context.configFolder);
    std::string why;
    if (!local.ToWindows(cacheFolder, why)) {
        std::filesystem::remove_all(cacheFolder, ec);
        return fail("the cache folder " + cacheFolder +
                    " is on no drive of this PC's drive table, and pontix copies only "
                    "between drives; add a drive that holds the runtime folder to drives.ini");
    }

    MountRemote remote(client, context.trace, err,
                       std::chrono::milliseconds(settings.cacheSeconds * 1000ull));
    MountFileSystem files(remote, local, cacheFolder, settings.cacheLimit, err);
    platform::MountOptions options;
    options.mountPoint = mountPoint.string();
    options.fileSystemName = "pontix";
    std::string error;
    const bool ran = platform::RunMount(
        options, files,
        [&] {
            context.out << "the other PC's drives are at " << options.mountPoint
                        << "; unmount with: fusermount3 -u " << options.mountPoint << std::endl;
        },
        error);

    const std::vector<std::string> unsent = files.UnsentFiles();
    if (unsent.empty()) {
        std::filesystem::remove_all(cacheFolder, ec);
    } else {
        err << "pontixctl: these files were written but not sent to the other PC; they stay in "
               "the cache:\n";
        for (const std::string& file : unsent)
            err << "  " << file << "\n";
    }
    if (!ran)
        return fail(error);
    return unsent.empty() ? kExitOk : kExitFailed;
}

} // namespace pontix::tools
