#include "platform/signal_wait.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <pthread.h>

namespace pontix::platform {

namespace {
sigset_t TerminationSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}
} // namespace

void BlockTerminationSignals() {
    sigset_t set = TerminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // A peer that disappears mid-write must not kill the process.
    std::signal(SIGPIPE, SIG_IGN);
}

int WaitForTerminationSignal(int timeoutMs) {
    sigset_t set = TerminationSet();
    for (;;) {
        int rc;
        if (timeoutMs < 0) {
            rc = sigwaitinfo(&set, nullptr);
        } else {
            timespec wait{timeoutMs / 1000, static_cast<long>(timeoutMs % 1000) * 1000000L};
            rc = sigtimedwait(&set, nullptr, &wait);
        }
        if (rc > 0)
            return rc;
        if (errno == EAGAIN)
            return 0;
        if (errno != EINTR)
            return 0;
    }
}

} // namespace pontix::platform

namespace pontix::platform {

bool SendTerminationSignal(int pid) {
    return pid > 0 && ::kill(pid, SIGTERM) == 0;
}

} // namespace pontix::platform
