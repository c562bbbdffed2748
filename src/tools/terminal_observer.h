#pragma once

#include "tools/copy_notices.h"

#include <chrono>
#include <iosfwd>
#include <mutex>
#include <optional>
#include <string>

namespace pontix::tools {

// How replace questions are answered: asked on the terminal, or always the same way.
enum class ReplacePolicy { Ask, Yes, No };

// Parses a typed answer: y/yes, n/no, a/all, c/cancel (any case). Nothing for anything else.
std::optional<ReplaceAnswer> ParseReplaceAnswer(const std::string& typed);

// Shows a copy on a terminal or in a log: a progress line when the item changes and at most
// once a second otherwise, pontix's messages, and the replace questions. With nothing more to
// read on the input a question is answered No (the target is kept), a logon Cancel.
class TerminalObserver : public CopyObserver {
public:
    // inputIsTerminal: the input is the terminal itself, whose echo is turned off while a
    // password is typed.
    TerminalObserver(std::istream& in, std::ostream& out, std::ostream& err, ReplacePolicy policy,
                     bool quiet, bool inputIsTerminal = false)
        : m_in(in), m_out(out), m_err(err), m_policy(policy), m_quiet(quiet),
          m_inputIsTerminal(inputIsTerminal) {}

    void Progress(const ProgressNotice& notice) override;
    ReplaceAnswer AskReplace(const std::string& message, bool severalItems) override;
    void Message(const std::string& title, const std::string& text, bool error) override;
    // Asks on the error stream, reads the user name and then the password as lines of the
    // input; the end of the input is Cancel.
    bool AskLogon(const std::string& place, const std::string& text, std::string& user,
                  std::string& password) override;

private:
    std::istream& m_in;
    std::ostream& m_out;
    std::ostream& m_err;
    const ReplacePolicy m_policy;
    const bool m_quiet;
    const bool m_inputIsTerminal;
    std::mutex m_lock;
    std::string m_lastItem;
    std::chrono::steady_clock::time_point m_lastLine{};
};

} // namespace pontix::tools
