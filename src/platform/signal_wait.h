#pragma once

namespace pontix::platform {

// Termination signals (SIGTERM, SIGINT, SIGHUP) handled by waiting for them rather than
// by a handler. BlockTerminationSignals must run before any thread starts, so that every
// thread inherits the mask and the signal stays pending for the waiter.
void BlockTerminationSignals();

// Waits until a termination signal arrives or timeoutMs passes (negative: no bound).
// Returns the signal number, or 0 on time-out.
int WaitForTerminationSignal(int timeoutMs);

} // namespace pontix::platform

namespace pontix::platform {

// Asks another process to end (SIGTERM); false when there is no such process.
bool SendTerminationSignal(int pid);

} // namespace pontix::platform
