#pragma once

#include "pipe/pipe_reply.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace pontix {

// How long a client waits for a busy pipe (one whose listener serves as many clients as it
// takes at once).
inline constexpr uint32_t kPipeBusyWaitMs = 25000;

// How long a send waits for the reply: as long as for a busy pipe, so that a client program
// that takes a request and never answers holds its sender no longer than one that never
// takes it.
inline constexpr uint32_t kPipeReplyWaitMs = kPipeBusyWaitMs;

// One exchange with a pipe: connects, waits up to busyWaitMs for the listener to take the
// connection, writes the message (marker and text) and, when reply is given, reads the reply
// keeping at most replyLimit bytes of its content. False, with the last error set, when the
// pipe does not exist (2), stays busy (121), refuses this user (5), cannot take a message
// this long (111) or the message cannot be written (109). The reply is awaited up to
// replyWaitMs (by default for as long as the listener is there). A reply that cannot be read
// leaves the reply empty and still gives true; the last error then tells why: 121 when it did
// not come in time, 109 when the listener went away without one (0 when it was read or none
// was asked for). No retries.
inline constexpr uint32_t kReplyWaitForever = 0xFFFFFFFF;
bool PipeTransact(const std::string& pipeName, std::string_view message, PipeReply* reply,
                  uint64_t replyLimit, uint32_t busyWaitMs = kPipeBusyWaitMs,
                  uint32_t replyWaitMs = kReplyWaitForever);

} // namespace pontix
