#include "platform/hidden_typing.h"

#include <termios.h>
#include <unistd.h>

namespace pontix::platform {

HiddenTyping::HiddenTyping() {
    termios settings{};
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &settings) != 0)
        return;
    m_savedLocalFlags = static_cast<unsigned>(settings.c_lflag);
    // The line stays editable and ends with Enter; only the echo goes.
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    settings.c_lflag |= ECHONL;
    m_active = tcsetattr(STDIN_FILENO, TCSAFLUSH, &settings) == 0;
}

HiddenTyping::~HiddenTyping() {
    if (!m_active)
        return;
    termios settings{};
    if (tcgetattr(STDIN_FILENO, &settings) != 0)
        return;
    settings.c_lflag = static_cast<tcflag_t>(m_savedLocalFlags);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &settings);
}

bool StandardInputIsTerminal() {
    return isatty(STDIN_FILENO) != 0;
}

} // namespace pontix::platform
