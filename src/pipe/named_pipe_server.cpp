#include "pipe/named_pipe_server.h"

#include "pipe/pipe_control.h"
#include "pipe/pipe_name.h"
#include "platform/win32_error.h"

#include <algorithm>
#include <cstring>

namespace pontix {

CNamedPipeServer::CNamedPipeServer(PipeSettings& settings, Trace& trace,
                                   PipeServiceHandler* service, size_t connections)
    : m_trace(trace), m_settings(settings), m_service(service), m_listener(trace, {}, connections) {
}

CNamedPipeServer::~CNamedPipeServer() {
    StopListen();
}

bool CNamedPipeServer::StartListen() {
    if (m_service == nullptr) {
        platform::SetLastError(platform::win32::kInvalidFunction);
        return false;
    }
    if (m_thread) {
        if (!m_listenerEnded.IsSignalled()) {
            platform::SetLastError(platform::win32::kBusy);
            return false;
        }
        m_thread->WaitExit(platform::kWaitForever);
        m_thread.reset();
    }
    const PipeParams params = m_settings.Get();
    m_listener.ClearStopFlag();
    m_listenerEnded.ResetEvent();
    m_thread = std::make_unique<platform::Thread>("PipeListener", [this, params] {
        m_listener.ListenPipeClient(
            params.name, params.inputSize, params.outputSize,
            [this, outputSize = params.outputSize](PipeConnection& connection) {
                return ReadPipeRequest(connection, outputSize);
            },
            [this](PipeConnection& connection) { return WritePipeReply(connection); });
        m_listenerEnded.Set();
    });
    return true;
}

bool CNamedPipeServer::StopListen(uint32_t waitMs) {
    if (!m_thread)
        return true;
    m_listener.Stop();
    if (m_listenerEnded.Wait(waitMs) != platform::WaitResult::Signalled)
        return false;
    m_thread->WaitExit(platform::kWaitForever);
    m_thread.reset();
    return true;
}

bool CNamedPipeServer::ServiceHandle(std::string_view text, std::string& reply) {
    reply.clear();
    const PipeControlRequest request = ParsePipeControl(text);
    switch (request.command) {
    case PipeControlCommand::None:
        return false;
    case PipeControlCommand::TerminateListen:
        m_listener.Stop();
        return true;
    case PipeControlCommand::ResetPipeParams:
        break;
    }
    PX_TRACE(m_trace, TraceChannel::Pipe,
             "System ServiceHandle(): Reset pipe params, strPipeName: %s, input size: %d, output "
             "size: %d",
             request.pipeName.c_str(), static_cast<int>(request.inputSize),
             static_cast<int>(request.outputSize));
    if (!request.valid) {
        // A name that is no local pipe would become a path outside the pipe folder.
        PX_TRACE(m_trace, TraceChannel::Pipe,
                 "System ServiceHandle(): pipe params refused, nothing changed");
        reply = kControlFailReply;
        return true;
    }
    PipeParams params = m_settings.Get();
    if (!request.pipeName.empty())
        params.name = request.pipeName;
    if (request.inputSize != 0)
        params.inputSize = request.inputSize;
    if (request.outputSize != 0)
        params.outputSize = request.outputSize;
    m_settings.SetPipeParams(params.name, params.inputSize, params.outputSize);
    m_listener.Stop();
    reply = kControlSuccessReply;
    return true;
}

bool CNamedPipeServer::ReadPipeRequest(PipeConnection& connection, uint32_t outputSize) {
    std::string message;
    if (!connection.ReadRequest(message)) {
        PX_TRACE(m_trace, TraceChannel::Pipe,
                 "PipeListener: no whole request from the client (%s): no reply",
                 connection.LastResult() == FrameResult::TooLong ? "too long" : "not delivered");
        return true;
    }
    if (!StartsWithMarker(message, kServiceMarker)) {
        // Not for the service: the reply stays all zeros.
        connection.HoldReply({}, outputSize);
        return true;
    }
    const std::string_view text = std::string_view(message).substr(kPipeMarkerSize);
    std::string controlReply;
    if (text.size() < kPipeControlTextLimit && ServiceHandle(text, controlReply)) {
        connection.HoldReply(controlReply, static_cast<uint32_t>(controlReply.size()));
        return true;
    }
    PipeReplyBuffer reply(outputSize);
    m_service->ServiceProvider(message, reply);
    connection.HoldReply(reply.Text(), outputSize);
    return true;
}

bool CNamedPipeServer::WritePipeReply(PipeConnection& connection) {
    connection.WriteHeldReply();
    return true;
}

std::string CNamedPipeServer::Destination(const std::string& destination) const {
    if (!destination.empty())
        return destination;
    return m_settings.PipeName();
}

int CNamedPipeServer::SendPipeMessage(std::string_view text, PipeReply& reply,
                                      const std::string& destination, int markerKind) {
    const bool sent =
        PipeTransact(Destination(destination), MarkedMessage(markerKind, text), &reply,
                     m_settings.Get().outputSize, m_busyWaitMs.load(), m_replyWaitMs.load());
    return sent ? 1 : 0;
}

int CNamedPipeServer::SendPipeRequest(std::string_view text, std::string& replyText,
                                      const std::string& destination, int markerKind) {
    PipeReply reply;
    replyText.clear();
    if (SendPipeMessage(text, reply, destination, markerKind) == 0)
        return 0;
    replyText = reply.Text();
    return 1;
}

int CNamedPipeServer::SendPipeData(const void* data, size_t length, void* reply, size_t replySize,
                                   const std::string& destination, int markerKind,
                                   size_t* replyLength) {
    if (replyLength != nullptr)
        *replyLength = 0;
    std::string message = MarkedMessage(markerKind, {});
    if (length > 0)
        message.append(static_cast<const char*>(data), length);
    const bool wantReply = reply != nullptr && replySize > 0;
    PipeReply received;
    if (!PipeTransact(Destination(destination), message, wantReply ? &received : nullptr, replySize,
                      m_busyWaitMs.load(), m_replyWaitMs.load()))
        return 0;
    if (wantReply) {
        const size_t total = static_cast<size_t>(std::min<uint64_t>(received.size, replySize));
        const size_t content = std::min(received.content.size(), total);
        auto* out = static_cast<char*>(reply);
        std::memcpy(out, received.content.data(), content);
        std::memset(out + content, 0, total - content);
        if (replyLength != nullptr)
            *replyLength = total;
    }
    return 1;
}

int CNamedPipeServer::PostPipeRequest(std::string_view text, const std::string& destination,
                                      int markerKind) {
    const bool sent = PipeTransact(Destination(destination), MarkedMessage(markerKind, text),
                                   nullptr, 0, m_busyWaitMs.load());
    return sent ? 1 : 0;
}

} // namespace pontix
