#include "tools/terminal_observer.h"

#include "platform/hidden_typing.h"
#include "platform/smb_client.h"

#include <cctype>
#include <istream>
#include <ostream>

namespace pontix::tools {

std::optional<ReplaceAnswer> ParseReplaceAnswer(const std::string& typed) {
    std::string word;
    for (const char c : typed)
        if (!std::isspace(static_cast<unsigned char>(c)))
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (word == "y" || word == "yes")
        return ReplaceAnswer::Yes;
    if (word == "n" || word == "no")
        return ReplaceAnswer::No;
    if (word == "a" || word == "all")
        return ReplaceAnswer::All;
    if (word == "c" || word == "cancel")
        return ReplaceAnswer::Cancel;
    return std::nullopt;
}

void TerminalObserver::Progress(const ProgressNotice& notice) {
    if (m_quiet)
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    const auto now = std::chrono::steady_clock::now();
    if (notice.item == m_lastItem && now - m_lastLine < std::chrono::seconds(1))
        return;
    m_lastItem = notice.item;
    m_lastLine = now;
    m_out << FormatProgressLine(notice) << std::endl;
}

ReplaceAnswer TerminalObserver::AskReplace(const std::string& message, bool severalItems) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_out << message << "\n";
    if (m_policy == ReplacePolicy::Yes) {
        m_out << "Replace: yes (--yes)" << std::endl;
        return ReplaceAnswer::All;
    }
    if (m_policy == ReplacePolicy::No) {
        m_out << "Replace: no (--no)" << std::endl;
        return ReplaceAnswer::No;
    }
    for (;;) {
        m_out << (severalItems ? "Replace? [y]es, [n]o, [a]ll, [c]ancel: "
                               : "Replace? [y]es, [n]o, [c]ancel: ")
              << std::flush;
        std::string line;
        if (!std::getline(m_in, line)) {
            m_out << "\nno answer: the target is kept" << std::endl;
            return ReplaceAnswer::No;
        }
        if (const auto answer = ParseReplaceAnswer(line))
            return *answer;
    }
}

void TerminalObserver::Message(const std::string& title, const std::string& text, bool error) {
    std::lock_guard<std::mutex> lock(m_lock);
    std::ostream& stream = error ? m_err : m_out;
    stream << "pontix: " << (title.empty() ? std::string() : title + ": ") << text << std::endl;
}

} // namespace pontix::tools

namespace pontix::tools {

bool TerminalObserver::AskLogon(const std::string& place, const std::string& text,
                                std::string& user, std::string& password) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!text.empty())
        m_err << "pontix: " << text << "\n";
    m_err << "User name for " << place << ": " << std::flush;
    std::string typedUser;
    if (!std::getline(m_in, typedUser)) {
        m_err << "\nno user name: the logon is cancelled" << std::endl;
        return false;
    }
    if (!typedUser.empty() && typedUser.back() == '\r')
        typedUser.pop_back();
    // Enter alone keeps the name given last.
    if (typedUser.empty())
        typedUser = user;
    if (typedUser.empty()) {
        m_err << "no user name: the logon is cancelled" << std::endl;
        return false;
    }
    m_err << "Password: " << std::flush;
    std::string line;
    bool read = false;
    {
        std::optional<platform::HiddenTyping> hidden;
        if (m_inputIsTerminal)
            hidden.emplace();
        read = static_cast<bool>(std::getline(m_in, line));
        // A hidden line's Enter still moves to the next line; a line read from a file does not.
        if (read && !(hidden && hidden->Active()))
            m_err << "\n";
    }
    if (!read) {
        platform::WipeText(line);
        m_err << "\nno password: the logon is cancelled" << std::endl;
        return false;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    user = typedUser;
    platform::WipeText(password);
    password.swap(line);
    platform::WipeText(line);
    return true;
}

} // namespace pontix::tools
