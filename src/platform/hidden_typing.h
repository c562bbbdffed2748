#pragma once

namespace pontix::platform {

// While it lives, what is typed on the standard input's terminal is not shown (a password
// being typed); the terminal's settings come back when it goes. Where the standard input is
// no terminal it does nothing.
class HiddenTyping {
public:
    HiddenTyping();
    ~HiddenTyping();
    HiddenTyping(const HiddenTyping&) = delete;
    HiddenTyping& operator=(const HiddenTyping&) = delete;

    // Whether typing was hidden (the standard input is a terminal).
    bool Active() const { return m_active; }

private:
    bool m_active = false;
    unsigned m_savedLocalFlags = 0;
};

// Whether the standard input is a terminal.
bool StandardInputIsTerminal();

} // namespace pontix::platform
