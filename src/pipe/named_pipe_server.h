#pragma once

#include "app/trace.h"
#include "pipe/pipe_client.h"
#include "pipe/pipe_listener.h"
#include "pipe/pipe_marker.h"
#include "pipe/pipe_reply.h"
#include "pipe/pipe_service_handler.h"
#include "pipe/pipe_settings.h"
#include "platform/sync.h"
#include "platform/thread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace pontix {

// The base of the pipe service objects: listens on one pipe on a thread of its own, handles
// the pipe-control commands itself and hands every other request with the service marker to
// the service handler; and sends requests and notices to other programs' pipes. The handler
// runs on the listener's threads: whoever owns it calls StopListen before destroying it.
class CNamedPipeServer {
public:
    // service may be null for an object that only sends. With connections above 1, that many
    // clients are served at once, so the handler is called from as many threads together;
    // with 1, one request after another in the order the clients came.
    CNamedPipeServer(PipeSettings& settings, Trace& trace, PipeServiceHandler* service = nullptr,
                     size_t connections = 1);
    CNamedPipeServer(const CNamedPipeServer&) = delete;
    CNamedPipeServer& operator=(const CNamedPipeServer&) = delete;

    // Handles the pipe-control commands of a request text (the part after the marker);
    // returns whether it did, with the reply text to send (empty for none).
    virtual bool ServiceHandle(std::string_view text, std::string& reply);
    // Stops the listener and waits for it.
    virtual ~CNamedPipeServer();

    // Starts the listener thread on the current pipe name and buffer sizes of the settings.
    // False when there is no service handler or a listener of this object still runs.
    bool StartListen();
    // Ends the listener after the requests it is serving and waits up to waitMs for it.
    // True when it has ended (or never ran).
    bool StopListen(uint32_t waitMs = platform::kWaitForever);
    // True once the listener's pipe takes clients (within the time-out).
    bool WaitListening(uint32_t timeoutMs) { return m_listener.WaitListening(timeoutMs); }
    bool IsListening() const { return m_listener.IsListening(); }
    // Waits up to timeoutMs for a listener that a pipe-control command ended; true when no
    // listener runs.
    bool WaitListenerEnd(uint32_t timeoutMs) {
        return m_listenerEnded.Wait(timeoutMs) == platform::WaitResult::Signalled;
    }

    // Sends the marker and the text; the reply text is the reply up to its first zero byte.
    // 1 when sent, 0 when not (last error set). The reply is awaited no longer than the reply
    // wait; one that did not come in time is empty, with the last error 121 (see PipeTransact).
    int SendPipeRequest(std::string_view text, std::string& replyText,
                        const std::string& destination = {}, int markerKind = kServiceMarkerKind);
    // The same with the reply as content and full length.
    int SendPipeMessage(std::string_view text, PipeReply& reply,
                        const std::string& destination = {}, int markerKind = kServiceMarkerKind);
    // Sends the marker and the bytes and reads up to replySize bytes of the reply into the
    // caller's buffer (replyLength: how many; bytes past that are left as they were).
    int SendPipeData(const void* data, size_t length, void* reply, size_t replySize,
                     const std::string& destination = {}, int markerKind = kServiceMarkerKind,
                     size_t* replyLength = nullptr);
    // Sends the marker and the text and reads nothing.
    int PostPipeRequest(std::string_view text, const std::string& destination = {},
                        int markerKind = kServiceMarkerKind);

    // The destination of a send: the argument, else the current pipe name of the settings.
    std::string Destination(const std::string& destination) const;
    PipeSettings& Settings() { return m_settings; }

    // How long sends wait for a busy pipe (25 s unless changed).
    void SetBusyWaitMs(uint32_t ms) { m_busyWaitMs.store(ms); }
    // How long sends wait for the reply (25 s unless changed).
    void SetReplyWaitMs(uint32_t ms) { m_replyWaitMs.store(ms); }
    // Lets only this user's programs in (the default is this process's user).
    void SetAllowedPeerUid(uint32_t uid) { m_listener.SetAllowedPeerUid(uid); }

protected:
    Trace& m_trace;

private:
    bool ReadPipeRequest(PipeConnection& connection, uint32_t outputSize);
    bool WritePipeReply(PipeConnection& connection);

    PipeSettings& m_settings;
    PipeServiceHandler* m_service;
    std::atomic<uint32_t> m_busyWaitMs{kPipeBusyWaitMs};
    std::atomic<uint32_t> m_replyWaitMs{kPipeReplyWaitMs};
    PipeListener m_listener;
    std::unique_ptr<platform::Thread> m_thread;
    platform::Event m_listenerEnded{platform::Event::Reset::Manual, true};
};

} // namespace pontix
