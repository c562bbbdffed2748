#pragma once

#include "pipe/pipe_reply.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace pontix {

// How long a client waits for a busy pipe (the listener serves one connection at a time).
inline constexpr uint32_t kPipeBusyWaitMs = 25000;

// One exchange with a pipe: connects, waits up to busyWaitMs for the listener to take the
// connection, writes the message (marker and text) and, when reply is given, reads the reply
// keeping at most replyLimit bytes of its content. False, with the last error set, when the
// pipe does not exist (2), stays busy (121), refuses this user (5), cannot take a message
// this long (111) or the message cannot be written (109); a reply that cannot be read leaves
// the reply empty and still gives true. The reply is awaited up to replyWaitMs (by default
// for as long as the listener is there). No retries.
inline constexpr uint32_t kReplyWaitForever = 0xFFFFFFFF;
bool PipeTransact(const std::string& pipeName, std::string_view message, PipeReply* reply,
                  uint64_t replyLimit, uint32_t busyWaitMs = kPipeBusyWaitMs,
                  uint32_t replyWaitMs = kReplyWaitForever);

} // namespace pontix
