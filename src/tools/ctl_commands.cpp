#include "tools/ctl_commands.h"

#include "app/command_line.h"
#include "pipe/client_notifier.h"
#include "pipe/named_pipe_server.h"
#include "pipe/pipe_marker.h"
#include "pipe/pipe_name.h"
#include "platform/win32_error.h"
#include "tools/copy_session.h"
#include "tools/ctl_help.h"
#include "tools/local_paths.h"
#include "tools/mount_command.h"
#include "tools/remote_requests.h"
#include "tools/service_client.h"
#include "tools/service_replies.h"
#include "tools/service_requests.h"
#include "tools/service_vocabulary.h"
#include "tools/share_path.h"
#include "tools/terminal_observer.h"
#include "tools/windows_path.h"
#include "xml/xml_message.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <istream>
#include <iterator>
#include <map>
#include <ostream>

namespace pontix::tools {

namespace {

// One command's run: the arguments, the context and the client of the service pipe.
struct Run {
    const CtlArguments& arguments;
    CtlContext& context;
    ServiceClient client;

    int Usage(const std::string& error) const {
        context.err << "pontixctl: " << error << "\nTry 'pontixctl " << arguments.command
                    << " --help'.\n";
        return kExitUsage;
    }
    int Fail(const std::string& error) const {
        context.err << "pontixctl: " << error << "\n";
        return kExitFailed;
    }
    // The reply, or nothing after telling the user why the request was not delivered.
    std::optional<std::string> Request(const std::string& text) {
        auto reply = client.Request(text);
        if (!reply)
            Fail(client.LastError());
        return reply;
    }
    // False, after telling the user, when the other PC cannot be reached: a listing would
    // look empty and a copy fail with a text that hides the reason.
    bool RequireOtherPc() {
        const auto reply = Request(CommandRequest(vocab::kConnectionStatus));
        if (!reply)
            return false;
        const ConnectionStatus status = ParseConnectionStatus(*reply);
        if (!status.deviceOn)
            Fail("the bridge is not connected to the other PC");
        else if (!status.remoteOn)
            Fail("the other PC is not on line");
        return status.deviceOn && status.remoteOn;
    }
    // False, after telling the user, when the other PC has no drive of the path's letter.
    bool RequireRemoteDrive(const std::string& path) {
        const auto reply = Request(CommandRequest(vocab::kDriveList));
        if (!reply)
            return false;
        const DriveList list = ParseDriveList(*reply);
        if (!list.success) {
            Fail("cannot list the drives of the other PC");
            return false;
        }
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
        for (const RemoteDrive& drive : list.drives)
            if (!drive.name.empty() &&
                std::toupper(static_cast<unsigned char>(drive.name[0])) == letter)
                return true;
        Fail(std::string("the other PC has no drive ") + letter + ":");
        return false;
    }
};

// The words after the command, split into options (with their values) and the rest.
struct CommandWords {
    std::map<std::string, std::string> options;
    std::vector<std::string> operands;
    std::string error;
};

CommandWords SplitWords(const std::vector<std::string>& words,
                        const std::vector<std::string>& flags,
                        const std::vector<std::string>& valued) {
    CommandWords result;
    bool operandsOnly = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (operandsOnly || word.size() < 2 || word[0] != '-') {
            result.operands.push_back(word);
        } else if (word == "--") {
            operandsOnly = true;
        } else if (std::find(flags.begin(), flags.end(), word) != flags.end()) {
            result.options[word] = "";
        } else if (std::find(valued.begin(), valued.end(), word) != valued.end()) {
            if (i + 1 >= words.size()) {
                result.error = word + " needs a value";
                return result;
            }
            result.options[word] = words[++i];
        } else {
            result.error = "unknown option " + word;
            return result;
        }
    }
    return result;
}

std::optional<uint32_t> Seconds(const std::string& text) {
    const auto value = ParseDecimal(text);
    if (!value || *value > 24u * 3600u * 365u)
        return std::nullopt;
    return static_cast<uint32_t>(*value);
}

std::optional<std::string> RemotePath(Run& run, const std::string& word) {
    auto path = NormaliseWindowsPath(word);
    if (!path)
        run.Usage(word + ": a path on the other PC starts with a drive letter (C:\\dir)");
    return path;
}

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<RemoteItem> FindRemoteItem(Run& run, std::string& path, bool& failed);

// Why a folder of the other PC could not be listed, told to the user: the link, a drive the
// other PC lacks, a folder that is not there (or is a file), or else a folder it cannot read.
int ExplainUnlistedFolder(Run& run, const std::string& folder) {
    if (!run.RequireOtherPc() || !run.RequireRemoteDrive(folder))
        return kExitFailed;
    if (SplitParent(folder)) {
        std::string path = folder;
        bool failed = false;
        const auto item = FindRemoteItem(run, path, failed);
        if (!item)
            return kExitFailed; // told by the lookup
        if (!item->folder)
            return run.Fail(path + ": a file, not a folder, on the other PC");
    }
    return run.Fail(folder + ": cannot list this folder of the other PC");
}

// The listing record of one item of the other PC, found in its folder's listing: the name
// as given, else the one name that matches without regard to case (as Windows names
// match); path then takes the name's spelling on the other PC.
std::optional<RemoteItem> FindRemoteItem(Run& run, std::string& path, bool& failed) {
    failed = false;
    const auto parts = SplitParent(path);
    if (!parts) {
        run.Fail(path + ": a whole drive cannot be used here");
        failed = true;
        return std::nullopt;
    }
    const auto reply = run.Request(PathRequest(vocab::kFileList, parts->first));
    if (!reply) {
        failed = true;
        return std::nullopt;
    }
    const Listing listing = ParseListing(*reply);
    if (!listing.success) {
        ExplainUnlistedFolder(run, parts->first);
        failed = true;
        return std::nullopt;
    }
    const RemoteItem* caseless = nullptr;
    for (const RemoteItem& item : listing.items) {
        if (item.name == parts->second)
            return item;
        if (caseless == nullptr && SameName(item.name, parts->second))
            caseless = &item;
    }
    if (caseless != nullptr) {
        path = JoinWindowsPath(parts->first, caseless->name);
        return *caseless;
    }
    run.Fail(path + ": no such file or folder on the other PC");
    failed = true;
    return std::nullopt;
}

std::string SizeText(uint64_t bytes) {
    char text[32];
    if (bytes < 1024)
        std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    else if (bytes < 1048576)
        std::snprintf(text, sizeof text, "%.1f KiB", static_cast<double>(bytes) / 1024.0);
    else if (bytes < 1073741824)
        std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / 1048576.0);
    else
        std::snprintf(text, sizeof text, "%.2f GiB", static_cast<double>(bytes) / 1073741824.0);
    return text;
}

// Commands without arguments whose reply is Success (or nothing at all, for exit).
int SimpleCommand(Run& run, const char* command, const char* done, bool replyExpected) {
    if (!run.arguments.rest.empty())
        return run.Usage(run.arguments.command + " takes no arguments");
    const auto reply = run.Request(CommandRequest(command));
    if (!reply)
        return kExitFailed;
    if (replyExpected) {
        const OperationResult result = ParseOperationResult(*reply);
        if (!result.success)
            return run.Fail(result.errorText.empty()
                                ? "pontix did not carry out " + run.arguments.command
                                : result.errorText);
    }
    run.context.out << done << "\n";
    return kExitOk;
}

int Heartbeat(Run& run) {
    if (!run.arguments.rest.empty())
        return run.Usage("heartbeat takes no arguments");
    const auto reply = run.Request(CommandRequest(vocab::kHeartbeat));
    if (!reply)
        return kExitFailed;
    CXMLMsg message;
    if (reply->empty() || !message.Load(*reply) || message.GetValue("NP_Server_Is_Live") != "Y")
        return run.Fail("pontix did not answer the heartbeat");
    run.context.out << "pontix is alive\n";
    return kExitOk;
}

int Status(Run& run) {
    const CommandWords words = SplitWords(run.arguments.rest, {}, {"--wait"});
    if (!words.error.empty())
        return run.Usage(words.error);
    if (!words.operands.empty())
        return run.Usage("status takes no operands");
    std::optional<uint32_t> wait;
    if (words.options.count("--wait")) {
        wait = Seconds(words.options.at("--wait"));
        if (!wait)
            return run.Usage("--wait needs a number of seconds");
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wait.value_or(0));
    ConnectionStatus status;
    for (;;) {
        // While waiting, a pontix that is still starting (no pipe yet) is waited for too.
        const auto reply = run.client.Request(CommandRequest(vocab::kConnectionStatus));
        if (!reply) {
            if (wait && std::chrono::steady_clock::now() < deadline) {
                if (run.context.waitInterrupt(250))
                    return run.Fail(run.client.LastError());
                continue;
            }
            return run.Fail(run.client.LastError());
        }
        status = ParseConnectionStatus(*reply);
        if (!status.answered)
            return run.Fail("pontix gave no connection status");
        if (!wait || status.remoteOn || std::chrono::steady_clock::now() >= deadline)
            break;
        if (run.context.waitInterrupt(250))
            break;
    }
    std::string frames;
    if (const auto reply = run.client.Request(CommandRequest(vocab::kTxRxCount))) {
        CXMLMsg message;
        if (!reply->empty() && message.Load(*reply))
            frames = message.GetValue("Tag_Tx_Rx_Count");
    }
    std::ostream& out = run.context.out;
    out << "service pipe:  " << run.client.PipeName() << " (answering)\n";
    out << "bridge:        " << (status.deviceOn ? "connected" : "not connected") << "\n";
    out << "other PC:      "
        << (status.remoteOn ? "on line" + (status.remoteOs.empty() ? std::string()
                                                                   : " (" + status.remoteOs + ")")
                            : std::string("off line"))
        << "\n";
    if (!frames.empty())
        out << "frames read:   " << frames << "\n";
    if (wait && !status.remoteOn)
        return run.Fail("the other PC did not come on line within " + std::to_string(*wait) + " s");
    return kExitOk;
}

int Drives(Run& run) {
    if (!run.arguments.rest.empty())
        return run.Usage("drives takes no arguments");
    if (!run.RequireOtherPc())
        return kExitFailed;
    const auto reply = run.Request(CommandRequest(vocab::kDriveList));
    if (!reply)
        return kExitFailed;
    const DriveList list = ParseDriveList(*reply);
    if (!list.success)
        return run.Fail("cannot list the drives of the other PC");
    for (const RemoteDrive& drive : list.drives)
        run.context.out << drive.name << "  " << DriveTypeName(drive.type) << "\n";
    if (list.drives.empty())
        run.context.out << "(the other PC lists no drives)\n";
    return kExitOk;
}

int List(Run& run, bool tree) {
    if (run.arguments.rest.size() != 1)
        return run.Usage(run.arguments.command + " needs one folder of the other PC");
    const auto path = RemotePath(run, run.arguments.rest.front());
    if (!path)
        return kExitUsage;
    if (!run.RequireOtherPc())
        return kExitFailed;
    const auto reply =
        run.Request(PathRequest(tree ? vocab::kFileTreeList : vocab::kFileList, *path));
    if (!reply)
        return kExitFailed;
    const Listing listing = ParseListing(*reply);
    if (!listing.success)
        return ExplainUnlistedFolder(run, *path);
    char line[64];
    for (const RemoteItem& item : listing.items) {
        if (tree) {
            std::snprintf(line, sizeof line, "%14llu  ",
                          static_cast<unsigned long long>(item.size));
            run.context.out << line << item.name << "\n";
        } else {
            if (item.folder)
                std::snprintf(line, sizeof line, "%14s  ", "<DIR>");
            else
                std::snprintf(line, sizeof line, "%14llu  ",
                              static_cast<unsigned long long>(item.size));
            run.context.out << line << item.lastWriteText << "  " << item.name << "\n";
        }
    }
    if (!tree && listing.freeSpace)
        run.context.out << SizeText(*listing.freeSpace) << " free\n";
    return kExitOk;
}

int Remove(Run& run) {
    const CommandWords words = SplitWords(run.arguments.rest, {"-r", "-R", "--recursive"}, {});
    if (!words.error.empty())
        return run.Usage(words.error);
    if (words.operands.empty())
        return run.Usage("rm needs at least one path of the other PC");
    const bool recursive = !words.options.empty();
    int status = kExitOk;
    for (const std::string& operand : words.operands) {
        auto path = RemotePath(run, operand);
        if (!path)
            return kExitUsage;
        bool failed = false;
        const auto item = FindRemoteItem(run, *path, failed);
        if (!item) {
            status = kExitFailed;
            continue;
        }
        if (item->folder && !recursive) {
            status = run.Fail(*path + ": is a folder (rm -r deletes folders)");
            continue;
        }
        const auto reply = run.Request(
            PathRequest(item->folder ? vocab::kDeleteFolder : vocab::kDeleteFile, *path));
        if (!reply)
            return kExitFailed;
        const OperationResult result = ParseOperationResult(*reply);
        if (!result.success)
            status = run.Fail(
                *path + ": " +
                (result.errorText.empty() ? std::string("not deleted") : result.errorText));
    }
    return status;
}

int MakeFolders(Run& run) {
    if (run.arguments.rest.empty())
        return run.Usage("mkdir needs at least one folder of the other PC");
    int status = kExitOk;
    for (const std::string& operand : run.arguments.rest) {
        const auto path = RemotePath(run, operand);
        if (!path)
            return kExitUsage;
        const auto reply = run.Request(PathRequest(vocab::kCreateFolder, *path));
        if (!reply)
            return kExitFailed;
        const OperationResult result = ParseOperationResult(*reply);
        if (!result.success)
            status = run.Fail(
                *path + ": " +
                (result.errorText.empty() ? std::string("not created") : result.errorText));
    }
    return status;
}

int Move(Run& run) {
    if (run.arguments.rest.size() != 2)
        return run.Usage("mv needs the path and the new path or name");
    const auto from = RemotePath(run, run.arguments.rest[0]);
    if (!from)
        return kExitUsage;
    const std::string& target = run.arguments.rest[1];
    std::optional<std::string> to;
    if (target.size() >= 2 && target[1] == ':') {
        to = RemotePath(run, target);
        if (!to)
            return kExitUsage;
    } else {
        const auto parts = SplitParent(*from);
        if (!parts)
            return run.Usage("a drive cannot be renamed");
        if (target.empty() || target.find_first_of("\\/") != std::string::npos)
            return run.Usage(target + ": a new name, or a full path with a drive letter");
        to = JoinWindowsPath(parts->first, target);
    }
    const auto reply = run.Request(RenameRequest(*from, *to));
    if (!reply)
        return kExitFailed;
    const OperationResult result = ParseOperationResult(*reply);
    if (!result.success)
        return run.Fail(*from + ": " +
                        (result.errorText.empty() ? std::string("not renamed") : result.errorText));
    return kExitOk;
}

int Transfers(Run& run) {
    if (!run.arguments.rest.empty())
        return run.Usage("transfers takes no arguments");
    const auto reply = run.Request(CommandRequest(vocab::kTransferSpeedInfo));
    if (!reply)
        return kExitFailed;
    for (const std::string& text : ParseTransferSpeeds(*reply))
        run.context.out << text << "\n";
    return kExitOk;
}

int Copy(Run& run, bool upload) {
    const CommandWords words =
        SplitWords(run.arguments.rest, {"--yes", "--no", "--quiet", "-q"}, {"--timeout"});
    if (!words.error.empty())
        return run.Usage(words.error);
    if (words.options.count("--yes") && words.options.count("--no"))
        return run.Usage("--yes and --no exclude each other");
    if (words.operands.size() < 2)
        return run.Usage(upload ? "put needs local paths and a folder of the other PC"
                                : "get needs paths of the other PC and a local folder");
    CopySessionOptions options;
    options.quietLimitSeconds = run.context.copyQuietLimitSeconds;
    if (words.options.count("--timeout")) {
        const auto seconds = Seconds(words.options.at("--timeout"));
        if (!seconds)
            return run.Usage("--timeout needs a number of seconds");
        options.timeoutSeconds = *seconds;
    }
    const ReplacePolicy policy = words.options.count("--yes")  ? ReplacePolicy::Yes
                                 : words.options.count("--no") ? ReplacePolicy::No
                                                               : ReplacePolicy::Ask;
    const bool quiet = words.options.count("--quiet") || words.options.count("-q");

    LocalPaths local(run.context.configFolder);
    const std::vector<std::string> sources(words.operands.begin(), words.operands.end() - 1);
    const std::string& destinationWord = words.operands.back();
    CopyJob job;
    job.direction = upload ? CopyDirection::Upload : CopyDirection::Download;
    uint64_t totalBytes = 0;
    bool totalKnown = true;
    std::string error;
    if (upload) {
        const auto destination = RemotePath(run, destinationWord);
        if (!destination)
            return kExitUsage;
        job.destination = *destination;
        for (const std::string& source : sources) {
            if (NamesShare(source)) {
                // pontix reads what the share's item is itself, with the logon it may ask.
                const auto share = ShareToWindows(source, error);
                if (!share)
                    return run.Usage(error);
                job.items.push_back({*share, ItemProperties{}});
                totalKnown = false;
                continue;
            }
            const auto windows = local.ToWindows(source, error);
            if (!windows)
                return run.Fail(error);
            const auto properties = local.Properties(*windows);
            if (!properties)
                return run.Fail(source + ": no such file or folder");
            job.items.push_back({*windows, *properties});
            totalBytes += local.TotalSize(source);
        }
        if (!run.RequireOtherPc() || !run.RequireRemoteDrive(*destination))
            return kExitFailed;
    } else {
        if (NamesShare(destinationWord)) {
            const auto share = ShareToWindows(destinationWord, error);
            if (!share)
                return run.Usage(error);
            job.destination = *share;
        } else {
            std::error_code ec;
            if (!std::filesystem::is_directory(destinationWord, ec))
                return run.Fail(destinationWord + ": not a local folder");
            const auto destination = local.ToWindows(destinationWord, error);
            if (!destination)
                return run.Fail(error);
            job.destination = *destination;
        }
        if (!run.RequireOtherPc())
            return kExitFailed;
        for (const std::string& source : sources) {
            auto path = RemotePath(run, source);
            if (!path)
                return kExitUsage;
            bool failed = false;
            const auto item = FindRemoteItem(run, *path, failed);
            if (!item)
                return kExitFailed;
            job.items.push_back({*path, PropertiesOf(*item)});
            if (!item->folder) {
                totalBytes += item->size;
            } else if (const auto reply =
                           run.client.Request(PathRequest(vocab::kFileTreeList, *path))) {
                const Listing tree = ParseListing(*reply);
                totalKnown = totalKnown && tree.success;
                for (const RemoteItem& file : tree.items)
                    totalBytes += file.size;
            } else {
                totalKnown = false;
            }
        }
    }

    TerminalObserver observer(run.context.in, run.context.out, run.context.err, policy, quiet,
                              run.context.inputIsTerminal);
    CopySession session(run.client, run.context.trace, observer, run.context.waitInterrupt,
                        options);
    const auto start = std::chrono::steady_clock::now();
    const CopyOutcome outcome = session.Run(std::move(job));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!outcome.success)
        return outcome.errorShown ? kExitFailed : run.Fail(outcome.error);
    char summary[160];
    if (totalKnown && seconds > 0)
        std::snprintf(summary, sizeof summary, "copied %s in %.1f s (%.1f MB/s)",
                      SizeText(totalBytes).c_str(), seconds,
                      static_cast<double>(totalBytes) / 1048576.0 / seconds);
    else
        std::snprintf(summary, sizeof summary, "copied in %.1f s", seconds);
    run.context.out << summary << "\n";
    return kExitOk;
}

int Raw(Run& run) {
    const CommandWords words = SplitWords(run.arguments.rest, {"--plain", "--post"}, {});
    if (!words.error.empty())
        return run.Usage(words.error);
    if (words.operands.size() != 1)
        return run.Usage("raw needs exactly one request text");
    std::string text = words.operands.front();
    if (text == "-")
        text.assign(std::istreambuf_iterator<char>(run.context.in),
                    std::istreambuf_iterator<char>());
    const int kind = words.options.count("--plain") ? kPlainMarkerKind : kServiceMarkerKind;
    const std::string message = MarkedMessage(kind, text);
    PipeReply reply;
    const bool post = words.options.count("--post") > 0;
    if (!PipeTransact(run.client.PipeName(), message, post ? nullptr : &reply,
                      post ? 0 : kDefaultPipeBufferSize)) {
        return run.Fail(run.client.PipeName() + ": " + DeliveryErrorText(platform::LastError()));
    }
    if (!post)
        run.context.out << reply.Text() << "\n";
    return kExitOk;
}

// Listens as a client program for the requests of the other PC's client programs (and for
// the answers to this PC's own), prints each one, and may answer it.
int Listen(Run& run) {
    const CommandWords words =
        SplitWords(run.arguments.rest, {}, {"--name", "--answer", "--count", "--timeout"});
    if (!words.error.empty())
        return run.Usage(words.error);
    if (!words.operands.empty())
        return run.Usage("listen takes no operands");
    const auto option = [&](const char* name) -> std::optional<std::string> {
        const auto found = words.options.find(name);
        if (found == words.options.end())
            return std::nullopt;
        return found->second;
    };
    const std::string name = FullPipeName(option("--name").value_or(kSuiteNotifyPipe));
    const auto number = [&](const char* flag, long& value) {
        const auto text = option(flag);
        if (!text)
            return true;
        char* end = nullptr;
        value = std::strtol(text->c_str(), &end, 10);
        return !text->empty() && *end == '\0' && value > 0;
    };
    long count = 0, timeoutSeconds = 0;
    if (!number("--count", count) || !number("--timeout", timeoutSeconds))
        return run.Usage("--count and --timeout take a positive number");

    RemoteRequestListener listener;
    PipeSettings settings(PipeParams{name, kDefaultPipeBufferSize, kDefaultPipeBufferSize});
    CNamedPipeServer server(settings, run.context.trace, &listener);
    if (!server.StartListen() || !server.WaitListening(10000))
        return run.Fail("cannot listen on the pipe " + name);
    struct RemoveSocket {
        CNamedPipeServer& server;
        const std::string& name;
        ~RemoveSocket() {
            server.StopListen();
            if (const auto path = PipeSocketPath(name)) {
                std::error_code ignored;
                std::filesystem::remove(*path, ignored);
            }
        }
    } removeSocket{server, name};
    const auto registered = run.Request(RegisterPipeRequest(name));
    if (!registered)
        return kExitFailed;
    run.context.out << "listening on " << name << std::endl;

    const auto started = std::chrono::steady_clock::now();
    long requests = 0;
    while (count == 0 || requests < count) {
        RemoteRequestListener::Received received;
        if (listener.Next(received, 100)) {
            if (!received.request) {
                run.context.out << "notice: " << received.text << std::endl;
                continue;
            }
            ++requests;
            run.context.out << "request: " << received.text << std::endl;
            if (const auto answer = option("--answer")) {
                const auto sent =
                    run.Request(IssueToRemoteRequest(RemoteAnswerText(received.text, *answer)));
                run.context.out << (sent ? "answered" : "not answered") << std::endl;
            }
            continue;
        }
        if (run.context.waitInterrupt && run.context.waitInterrupt(0))
            return kExitOk;
        if (timeoutSeconds > 0 &&
            std::chrono::steady_clock::now() - started > std::chrono::seconds(timeoutSeconds))
            return run.Fail("no request came within " + std::to_string(timeoutSeconds) + " s");
    }
    return kExitOk;
}

int Mount(Run& run) {
    const CommandWords words =
        SplitWords(run.arguments.rest, {}, {"--cache-seconds", "--cache-limit"});
    if (!words.error.empty())
        return run.Usage(words.error);
    if (words.operands.size() != 1)
        return run.Usage("mount needs one local folder to mount at");
    MountSettings settings;
    settings.mountPoint = words.operands.front();
    if (words.options.count("--cache-seconds")) {
        const auto seconds = Seconds(words.options.at("--cache-seconds"));
        if (!seconds)
            return run.Usage("--cache-seconds needs a number of seconds");
        settings.cacheSeconds = *seconds;
    }
    if (words.options.count("--cache-limit")) {
        const auto limit = ParseByteSize(words.options.at("--cache-limit"));
        if (!limit)
            return run.Usage("--cache-limit needs a size (bytes, or with K, M or G)");
        settings.cacheLimit = *limit;
    }
    return RunMount(settings, run.client, run.context);
}

} // namespace

bool IsCopyCommand(const std::string& command) {
    return command == "put" || command == "get";
}

bool WatchesInterrupts(const std::string& command) {
    return IsCopyCommand(command) || command == "listen";
}

int RunCtlCommand(const CtlArguments& arguments, CtlContext& context) {
    const auto helpWanted = [&] {
        return std::any_of(arguments.rest.begin(), arguments.rest.end(),
                           [](const std::string& w) { return w == "--help" || w == "-h"; });
    };
    if (arguments.help || helpWanted()) {
        if (arguments.command.empty()) {
            context.out << GeneralHelp();
            return kExitOk;
        }
        const std::string help = CommandHelp(arguments.command);
        if (help.empty()) {
            context.err << "pontixctl: unknown command: " << arguments.command
                        << "\nTry 'pontixctl --help'.\n";
            return kExitUsage;
        }
        context.out << help;
        return kExitOk;
    }
    Run run{arguments, context, ServiceClient(arguments.pipeName)};
    const std::string& command = arguments.command;
    if (command == "raw")
        return Raw(run);
    if (command == "listen")
        return Listen(run);
    if (command == "status")
        return Status(run);
    if (command == "heartbeat")
        return Heartbeat(run);
    if (command == "drives")
        return Drives(run);
    if (command == "ls")
        return List(run, false);
    if (command == "tree")
        return List(run, true);
    if (command == "put")
        return Copy(run, true);
    if (command == "get")
        return Copy(run, false);
    if (command == "rm")
        return Remove(run);
    if (command == "mkdir")
        return MakeFolders(run);
    if (command == "mv")
        return Move(run);
    if (command == "transfers")
        return Transfers(run);
    if (command == "mount")
        return Mount(run);
    if (command == "show")
        return SimpleCommand(run, vocab::kShow, "shown", true);
    if (command == "hide")
        return SimpleCommand(run, vocab::kHide, "hidden", true);
    if (command == "cancel")
        return SimpleCommand(run, vocab::kUserCancel, "cancel requested", true);
    if (command == "exit")
        return SimpleCommand(run, vocab::kExit, "pontix asked to close", false);
    context.err << "pontixctl: unknown command: " << command << "\nTry 'pontixctl --help'.\n";
    return kExitUsage;
}

} // namespace pontix::tools
