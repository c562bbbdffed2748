#include "pipe/pipe_listener.h"

#include "pipe/pipe_name.h"
#include "platform/win32_error.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>
#include <thread>

namespace pontix {

namespace {

// The loop looks at its stop flag at least this often while it waits for a client.
constexpr int kAcceptSliceMs = 500;
// After a failed accept: the pause before the next, and how many in a row make the loop
// replace its socket.
constexpr auto kAcceptRetryPause = std::chrono::milliseconds(50);
constexpr int kFailuresBeforeNewSocket = 3;
constexpr auto kReopenPause = std::chrono::milliseconds(200);

std::atomic<unsigned> g_probeCounter{0};

} // namespace

std::optional<uint32_t> ProcessUserId(const std::string& folder) {
    // Short, so that it fits wherever a pipe's socket path fits.
    std::random_device random;
    char name[16];
    std::snprintf(name, sizeof name, ".uid%08x", random() ^ g_probeCounter.fetch_add(1));
    const std::string path = folder + "/" + name;
    uint32_t error = 0;
    std::optional<uint32_t> uid;
    {
        platform::UnixSocket listening = platform::UnixSocket::Listen(path, error);
        if (listening.Valid()) {
            // The client end sees the credentials of the listening process: ours.
            platform::UnixSocket client = platform::UnixSocket::Connect(path, error);
            if (client.Valid())
                uid = client.PeerUid();
        }
    }
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return uid;
}

bool PipeConnection::Accept(uint32_t inputLimit) {
    m_inputLimit = inputLimit;
    m_lastResult =
        WriteGreeting(m_stream, PipeGreeting{kGreetingAccepted, inputLimit}, m_ioTimeoutMs);
    return m_lastResult == FrameResult::Ok;
}

void PipeConnection::Refuse() {
    m_lastResult = WriteGreeting(m_stream, PipeGreeting{kGreetingRefused, 0}, m_ioTimeoutMs);
}

bool PipeConnection::ReadRequest(std::string& message) {
    m_lastResult = pontix::ReadRequest(m_stream, m_inputLimit, message, m_ioTimeoutMs);
    return m_lastResult == FrameResult::Ok;
}

bool PipeConnection::WriteReply(std::string_view content, uint32_t fullLength) {
    m_lastResult = pontix::WriteReply(m_stream, content, fullLength, m_ioTimeoutMs);
    return m_lastResult == FrameResult::Ok;
}

void PipeConnection::HoldReply(std::string content, uint32_t fullLength) {
    m_heldReply = std::move(content);
    m_heldLength = fullLength;
}

bool PipeConnection::WriteHeldReply() {
    if (!m_heldReply)
        return false;
    return WriteReply(*m_heldReply, m_heldLength);
}

PipeListener::PipeListener(Trace& trace, PipeAcceptFunction accept, size_t connections)
    : m_trace(trace), m_accept(std::move(accept)),
      m_connections(connections > 0 ? connections : 1) {
    if (!m_accept)
        m_accept = [](platform::UnixSocket& listening, int timeoutMs, uint32_t& error) {
            return listening.Accept(timeoutMs, error);
        };
}

void PipeListener::SetAllowedPeerUid(uint32_t uid) {
    m_allowedUid.store(uid);
    m_hasAllowedUid.store(true);
}

void PipeListener::Stop() {
    m_stop.store(true);
    {
        std::lock_guard<std::mutex> lock(m_socketLock);
        if (m_socket != nullptr)
            m_socket->Shutdown();
    }
    std::lock_guard<std::mutex> lock(m_servingLock);
    m_servingChanged.notify_all();
}

bool PipeListener::WaitForSlot() {
    std::unique_lock<std::mutex> lock(m_servingLock);
    m_servingChanged.wait(lock, [this] { return m_serving < m_connections || m_stop.load(); });
    return !m_stop.load();
}

void PipeListener::JoinServed(bool all) {
    for (auto it = m_servers.begin(); it != m_servers.end();) {
        if (all || !(*it)->IsRunning()) {
            (*it)->WaitExit(platform::kWaitForever);
            it = m_servers.erase(it);
        } else {
            ++it;
        }
    }
}

bool PipeListener::OpenSocket(const std::string& path, platform::UnixSocket& socket) {
    uint32_t error = 0;
    platform::UnixSocket fresh = platform::UnixSocket::Listen(path, error);
    if (!fresh.Valid()) {
        PX_TRACE(m_trace, TraceChannel::Pipe,
                 "PipeListener: cannot create the pipe socket %s, error %u", path.c_str(), error);
        return false;
    }
    std::lock_guard<std::mutex> lock(m_socketLock);
    socket = std::move(fresh);
    return true;
}

int PipeListener::ListenPipeClient(const std::string& pipeName, uint32_t inputSize,
                                   uint32_t outputSize, const PipeConnectionHandler& onRequest,
                                   const PipeConnectionHandler& onReply) {
    if (!onRequest)
        return 0;
    PX_TRACE(m_trace, TraceChannel::Pipe,
             "ListenPipeClient(): Before create name pipe, pipe name: %s, output buffer size: "
             "%d, input buffer size: %d\r\n",
             pipeName.c_str(), static_cast<int>(outputSize), static_cast<int>(inputSize));

    const auto path = PipeSocketPath(pipeName);
    std::optional<uint32_t> ownUid;
    if (path)
        ownUid = ProcessUserId(path->substr(0, path->rfind('/')));
    if (!path || !ownUid) {
        PX_TRACE(m_trace, TraceChannel::Pipe,
                 "PipeListener: no pipe for %s (error %u): nothing listens", pipeName.c_str(),
                 platform::LastError());
        m_stop.store(false);
        return 1;
    }

    platform::UnixSocket listening;
    if (!OpenSocket(*path, listening)) {
        m_stop.store(false);
        return 1;
    }
    {
        std::lock_guard<std::mutex> lock(m_socketLock);
        m_socket = &listening;
    }
    m_listening.Set();

    int failures = 0;
    while (!m_stop.load()) {
        JoinServed(false);
        if (!WaitForSlot())
            break;
        uint32_t error = 0;
        platform::UnixSocket client = m_accept(listening, kAcceptSliceMs, error);
        if (m_stop.load())
            break;
        if (!client.Valid()) {
            if (error == platform::win32::kSemTimeout)
                continue;
            ++failures;
            PX_TRACE(m_trace, TraceChannel::Pipe,
                     "PipeListener: waiting for a client of %s failed, error %u (%d in a row)",
                     pipeName.c_str(), error, failures);
            std::this_thread::sleep_for(kAcceptRetryPause);
            if (failures >= kFailuresBeforeNewSocket) {
                // The socket itself may be broken: listen on a new one.
                {
                    std::lock_guard<std::mutex> lock(m_socketLock);
                    listening.Close();
                }
                while (!m_stop.load() && !OpenSocket(*path, listening))
                    std::this_thread::sleep_for(kReopenPause);
                failures = 0;
            }
            continue;
        }
        failures = 0;
        StartServing(std::move(client), inputSize,
                     m_hasAllowedUid.load() ? m_allowedUid.load() : *ownUid, onRequest, onReply);
    }
    PX_TRACE(m_trace, TraceChannel::Pipe, "ListenPipeClient(): Break from listen loop.\r\n");

    // New clients find no pipe; those being served finish first.
    {
        std::lock_guard<std::mutex> lock(m_socketLock);
        m_socket = nullptr;
        listening.Close();
    }
    m_listening.ResetEvent();
    JoinServed(true);
    m_stop.store(false);
    return 1;
}

void PipeListener::StartServing(platform::UnixSocket client, uint32_t inputSize,
                                uint32_t allowedUid, const PipeConnectionHandler& onRequest,
                                const PipeConnectionHandler& onReply) {
    {
        std::lock_guard<std::mutex> lock(m_servingLock);
        ++m_serving;
    }
    // The thread's body is copyable; the socket moves in through a pointer.
    auto socket = std::make_shared<platform::UnixSocket>(std::move(client));
    m_servers.push_back(std::make_unique<platform::Thread>(
        "PipeClient", [this, socket, inputSize, allowedUid, &onRequest, &onReply] {
            if (!ServeConnection(std::move(*socket), inputSize, allowedUid, onRequest, onReply))
                Stop();
            std::lock_guard<std::mutex> lock(m_servingLock);
            --m_serving;
            m_servingChanged.notify_all();
        }));
}

bool PipeListener::ServeConnection(platform::UnixSocket client, uint32_t inputSize,
                                   uint32_t allowedUid, const PipeConnectionHandler& onRequest,
                                   const PipeConnectionHandler& onReply) {
    const auto peer = client.PeerUid();
    PipeConnection connection(std::move(client), m_ioTimeoutMs.load());
    if (!peer || *peer != allowedUid) {
        PX_TRACE(m_trace, TraceChannel::Pipe, "PipeListener: refused a client of user %ld",
                 peer ? static_cast<long>(*peer) : -1L);
        connection.Refuse();
        return true;
    }
    if (!connection.Accept(inputSize))
        return true; // the client gave up waiting
    return onRequest(connection) && (!onReply || onReply(connection));
}

} // namespace pontix
