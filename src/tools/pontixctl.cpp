// pontixctl: the command-line client of the service pipe.
#include "app/command_line.h"
#include "app/trace.h"
#include "pipe/named_pipe_server.h"
#include "pipe/pipe_settings.h"
#include "platform/win32_error.h"
#include "tools/ctl_arguments.h"

#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace pontix;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int Usage(const std::string& error) {
    std::cerr << "pontixctl: " << error << "\nTry 'pontixctl --help'.\n";
    return kExitUsage;
}

std::string ErrorText(uint32_t code) {
    switch (code) {
    case platform::win32::kFileNotFound:
        return "nothing listens on this pipe (is pontix running?)";
    case platform::win32::kSemTimeout:
        return "the pipe stayed busy";
    case platform::win32::kAccessDenied:
        return "the pipe belongs to another user";
    case 111:
        return "the request is longer than the pipe takes";
    default:
        break;
    }
    const std::string text = platform::SystemErrorText(code);
    return text.empty() ? "error " + std::to_string(code) : text;
}

int Raw(const tools::CtlArguments& arguments) {
    bool plain = false;
    bool post = false;
    std::vector<std::string> texts;
    for (const std::string& word : arguments.rest) {
        if (word == "--plain")
            plain = true;
        else if (word == "--post")
            post = true;
        else if (word == "--help" || word == "-h") {
            std::cout << tools::CommandHelp("raw");
            return kExitOk;
        } else if (word.size() > 1 && word[0] == '-' && word != "-")
            return Usage("raw: unknown option " + word);
        else
            texts.push_back(word);
    }
    if (texts.size() != 1)
        return Usage("raw needs exactly one request text");
    std::string text = texts.front();
    if (text == "-")
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());

    Trace trace;
    PipeSettings settings(
        PipeParams{arguments.pipeName, kDefaultPipeBufferSize, kDefaultPipeBufferSize});
    CNamedPipeServer client(settings, trace);
    const int kind = plain ? kPlainMarkerKind : kServiceMarkerKind;
    if (post) {
        if (client.PostPipeRequest(text, {}, kind) == 0) {
            std::cerr << "pontixctl: " << arguments.pipeName << ": "
                      << ErrorText(platform::LastError()) << "\n";
            return kExitFailed;
        }
        return kExitOk;
    }
    PipeReply reply;
    if (client.SendPipeMessage(text, reply, {}, kind) == 0) {
        std::cerr << "pontixctl: " << arguments.pipeName << ": " << ErrorText(platform::LastError())
                  << "\n";
        return kExitFailed;
    }
    std::cout << reply.Text() << "\n";
    return kExitOk;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> words(argv + 1, argv + argc);
    const tools::CtlArguments arguments = tools::ParseCtlArguments(words);
    if (!arguments.error.empty())
        return Usage(arguments.error);
    if (arguments.help) {
        if (arguments.command.empty()) {
            std::cout << tools::GeneralHelp();
            return kExitOk;
        }
        const std::string help = tools::CommandHelp(arguments.command);
        if (help.empty())
            return Usage("unknown command: " + arguments.command);
        std::cout << help;
        return kExitOk;
    }
    if (arguments.command == "raw")
        return Raw(arguments);
    return Usage("unknown command: " + arguments.command);
}
