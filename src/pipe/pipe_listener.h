#pragma once

#include "app/trace.h"
#include "pipe/pipe_frame.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "platform/unix_socket.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace pontix {

// The listener's end of one accepted connection.
class PipeConnection {
public:
    PipeConnection(platform::UnixSocket socket, int ioTimeoutMs)
        : m_socket(std::move(socket)), m_stream(m_socket), m_ioTimeoutMs(ioTimeoutMs) {}
    PipeConnection(const PipeConnection&) = delete;
    PipeConnection& operator=(const PipeConnection&) = delete;

    // Tells the client it is served and how long its request may be; false when it left.
    bool Accept(uint32_t inputLimit);
    // Tells the client it may not use this pipe.
    void Refuse();
    // False when no whole request arrived in time, or it was longer than the limit.
    bool ReadRequest(std::string& message);
    bool WriteReply(std::string_view content, uint32_t fullLength);
    // How the last read or write ended.
    FrameResult LastResult() const { return m_lastResult; }

    // The request handler leaves the reply here for the reply handler of the same
    // connection; a connection that holds none gets no reply.
    void HoldReply(std::string content, uint32_t fullLength);
    bool WriteHeldReply();

private:
    platform::UnixSocket m_socket;
    SocketPipeStream m_stream;
    int m_ioTimeoutMs;
    uint32_t m_inputLimit = 0;
    FrameResult m_lastResult = FrameResult::Ok;
    std::optional<std::string> m_heldReply;
    uint32_t m_heldLength = 0;
};

// Takes one waiting connection from the listening socket (the socket's own Accept by
// default; tests put faults here).
using PipeAcceptFunction = std::function<platform::UnixSocket(platform::UnixSocket& listening,
                                                              int timeoutMs, uint32_t& error)>;
// Returns false to end the listen loop.
using PipeConnectionHandler = std::function<bool(PipeConnection& connection)>;

// The listen loop of one pipe, run on the caller's thread. Each client has one request and
// one reply, served on a thread of its own; up to `connections` clients are served at once,
// and one beyond that waits, as for a busy pipe, until a client before it is done (with one
// connection, clients are served strictly one after another, in the order they came). Only
// clients of the allowed user (this process's own by default) are served; others are
// refused. A failed accept does not end the loop: it goes on with the same socket, and after
// repeated failures with a new one.
class PipeListener {
public:
    // The time a connected client has to deliver its request, and the listener to answer,
    // unless changed: a client that stalls holds a slot no longer than this.
    static constexpr int kIoTimeoutMs = 5000;

    explicit PipeListener(Trace& trace, PipeAcceptFunction accept = {}, size_t connections = 1);
    PipeListener(const PipeListener&) = delete;
    PipeListener& operator=(const PipeListener&) = delete;

    // Runs until a handler returns false or Stop is called, then waits for the clients being
    // served. Returns 0 at once without a request handler, else 1 when the loop ends (also
    // when the pipe could not be created).
    int ListenPipeClient(const std::string& pipeName, uint32_t inputSize, uint32_t outputSize,
                         const PipeConnectionHandler& onRequest,
                         const PipeConnectionHandler& onReply);

    // Forgets a stop asked for after the last loop ended; call before starting a new loop.
    void ClearStopFlag() { m_stop.store(false); }
    // Takes no more clients: the loop ends once those being served are done. Any thread may
    // call it, a handler too (the pipe-control commands do).
    void Stop();
    // True once the pipe exists and takes clients, within the time-out.
    bool WaitListening(uint32_t timeoutMs) {
        return m_listening.Wait(timeoutMs) == platform::WaitResult::Signalled;
    }
    bool IsListening() const { return m_listening.IsSignalled(); }
    // Serves only this user from now on (the default is the user of this process).
    void SetAllowedPeerUid(uint32_t uid);
    void SetIoTimeoutMs(int timeoutMs) { m_ioTimeoutMs.store(timeoutMs); }

private:
    bool OpenSocket(const std::string& path, platform::UnixSocket& socket);
    // Serves the client on a thread of its own.
    void StartServing(platform::UnixSocket client, uint32_t inputSize, uint32_t allowedUid,
                      const PipeConnectionHandler& onRequest, const PipeConnectionHandler& onReply);
    // False when the handlers ask the loop to end.
    bool ServeConnection(platform::UnixSocket client, uint32_t inputSize, uint32_t allowedUid,
                         const PipeConnectionHandler& onRequest,
                         const PipeConnectionHandler& onReply);
    // Waits until fewer clients than the bound are served; false when the loop is stopped.
    bool WaitForSlot();
    // Joins the threads of clients that are done; with all, waits for every one.
    void JoinServed(bool all);

    Trace& m_trace;
    PipeAcceptFunction m_accept;
    const size_t m_connections;
    std::mutex m_servingLock;
    std::condition_variable m_servingChanged;
    size_t m_serving = 0; // clients being served; guarded by m_servingLock
    // Used by the loop's thread only.
    std::list<std::unique_ptr<platform::Thread>> m_servers;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_hasAllowedUid{false};
    std::atomic<uint32_t> m_allowedUid{0};
    std::atomic<int> m_ioTimeoutMs{kIoTimeoutMs};
    std::mutex m_socketLock;
    platform::UnixSocket* m_socket = nullptr; // guarded by m_socketLock
    platform::Event m_listening{platform::Event::Reset::Manual};
};

// The user this process runs as, learnt from the credentials of a connection to a private
// socket in folder. Nothing when that fails.
std::optional<uint32_t> ProcessUserId(const std::string& folder);

} // namespace pontix
