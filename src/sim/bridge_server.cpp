#include "sim/bridge_server.h"

#include <filesystem>

namespace pontix::sim {

namespace wire = platform::simwire;
using Io = platform::UnixSocket::Io;

namespace {
constexpr int kPollMs = 100;
constexpr int kTransferTimeoutMs = 10000;
constexpr size_t kMaxControlLine = 4096;
const char* const kSocketNames[3] = {"port-a.sock", "port-b.sock", "control.sock"};

// Reads one line (without its end); false at end of stream, on time-out or overlong input.
bool ReadLine(platform::UnixSocket& socket, std::string& line, int timeoutMs) {
    line.clear();
    for (;;) {
        char c;
        if (socket.ReadExact(&c, 1, timeoutMs) != Io::Ok)
            return false;
        if (c == '\n')
            return true;
        if (line.size() >= kMaxControlLine)
            return false;
        line.push_back(c);
    }
}
} // namespace

BridgeServer::BridgeServer(BridgeSimulator& simulator, std::string socketDir)
    : m_simulator(simulator), m_dir(std::move(socketDir)) {}

BridgeServer::~BridgeServer() {
    Stop();
}

std::string BridgeServer::PortPath(int port) const {
    return (std::filesystem::path(m_dir) / kSocketNames[port]).string();
}

std::string BridgeServer::ControlPath() const {
    return (std::filesystem::path(m_dir) / kSocketNames[2]).string();
}

uint32_t BridgeServer::Start() {
    for (int which = 0; which < 3; ++which) {
        uint32_t error = 0;
        m_listeners[which] = platform::UnixSocket::Listen(
            (std::filesystem::path(m_dir) / kSocketNames[which]).string(), error);
        if (!m_listeners[which].Valid()) {
            for (int i = 0; i < which; ++i)
                m_listeners[i].Close();
            return error;
        }
    }
    m_started = true;
    for (int which = 0; which < 3; ++which)
        m_acceptors[which] = std::thread([this, which] { AcceptLoop(which); });
    return 0;
}

void BridgeServer::Stop() {
    if (!m_started)
        return;
    m_started = false;
    m_stop = true;
    for (auto& listener : m_listeners)
        listener.Shutdown();
    for (auto& acceptor : m_acceptors) {
        if (acceptor.joinable())
            acceptor.join();
    }
    std::list<std::unique_ptr<Connection>> connections;
    {
        std::lock_guard lock(m_lock);
        connections.swap(m_connections);
    }
    for (auto& connection : connections)
        connection->socket.Shutdown();
    for (auto& connection : connections) {
        if (connection->thread.joinable())
            connection->thread.join();
    }
    std::error_code ignored;
    for (int which = 0; which < 3; ++which) {
        m_listeners[which].Close();
        std::filesystem::remove(std::filesystem::path(m_dir) / kSocketNames[which], ignored);
    }
}

void BridgeServer::ReapFinished() {
    std::list<std::unique_ptr<Connection>> finished;
    {
        std::lock_guard lock(m_lock);
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            if ((*it)->done.load())
                finished.splice(finished.end(), m_connections, it++);
            else
                ++it;
        }
    }
    for (auto& connection : finished)
        connection->thread.join();
}

void BridgeServer::AcceptLoop(int which) {
    while (!m_stop.load()) {
        uint32_t error = 0;
        platform::UnixSocket socket = m_listeners[which].Accept(kPollMs * 2, error);
        ReapFinished();
        if (!socket.Valid()) {
            if (error != 121 && !m_stop.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // An unplugged port has no device behind it: the host's connection fails at once.
        if (which < 2 && !m_simulator.IsPlugged(which))
            continue;
        auto connection = std::make_unique<Connection>();
        connection->socket = std::move(socket);
        Connection& ref = *connection;
        std::lock_guard lock(m_lock);
        if (m_stop.load())
            continue;
        m_connections.push_back(std::move(connection));
        ref.thread = std::thread([this, which, &ref] {
            if (which < 2)
                ServeHost(which, ref);
            else
                ServeControl(ref);
            ref.done = true;
        });
    }
}

void BridgeServer::ServeHost(int port, Connection& connection) {
    platform::UnixSocket& socket = connection.socket;
    m_simulator.Attach(port);
    const uint32_t epoch = m_simulator.PlugEpoch(port);
    std::vector<uint8_t> data;
    uint8_t header[wire::kRequestSize];
    uint8_t reply[wire::kAnswerSize];
    while (!m_stop.load()) {
        if (!socket.WaitReadable(kPollMs)) {
            if (m_simulator.PlugEpoch(port) != epoch)
                break;
            continue;
        }
        if (m_simulator.PlugEpoch(port) != epoch)
            break;
        if (socket.ReadExact(header, sizeof header, kTransferTimeoutMs) != Io::Ok)
            break;
        wire::Request request;
        if (!wire::DecodeRequest(header, request))
            break; // a host that speaks nonsense loses its connection
        data.resize(request.OutgoingBytes());
        if (!data.empty() &&
            socket.ReadExact(data.data(), data.size(), kTransferTimeoutMs) != Io::Ok)
            break;
        BridgeSimulator::Outcome outcome = m_simulator.Execute(port, request, data);
        if (outcome.dropConnection)
            break;
        std::this_thread::sleep_until(outcome.readyAt);
        uint32_t incoming = wire::IncomingBytes(request, outcome.answer);
        if (incoming > data.size()) {
            incoming = static_cast<uint32_t>(data.size());
            outcome.answer.transferred = incoming;
        }
        wire::EncodeAnswer(outcome.answer, reply);
        if (socket.WriteExact(reply, sizeof reply, kTransferTimeoutMs) != Io::Ok)
            break;
        if (incoming != 0 && socket.WriteExact(data.data(), incoming, kTransferTimeoutMs) != Io::Ok)
            break;
    }
    socket.Shutdown();
    m_simulator.Detach(port);
}

void BridgeServer::ServeControl(Connection& connection) {
    std::string line;
    while (!m_stop.load() && ReadLine(connection.socket, line, -1)) {
        std::string reply = ControlLine(line);
        if (!reply.empty() && reply.back() != '\n')
            reply += '\n';
        reply += ".\n";
        if (connection.socket.WriteExact(reply.data(), reply.size(), kTransferTimeoutMs) != Io::Ok)
            break;
    }
    connection.socket.Shutdown();
}

std::string BridgeServer::ControlLine(std::string_view line) {
    std::string error;
    auto command = ParseControlLine(line, error);
    if (!command)
        return "ERR " + error;
    using Verb = ControlCommand::Verb;
    switch (command->verb) {
    case Verb::Fault:
        m_simulator.AddFault(command->fault);
        break;
    case Verb::ClearFaults:
        m_simulator.ClearFaults();
        break;
    case Verb::Unplug:
        m_simulator.Unplug(command->port, command->durationMs);
        break;
    case Verb::Replug:
        m_simulator.Replug(command->port);
        break;
    case Verb::Network:
        m_simulator.SetNetworkMode(command->port, command->on);
        break;
    case Verb::Indicate:
        m_simulator.Indicate(command->port, command->state, command->arguments);
        break;
    case Verb::Rate:
        m_simulator.SetRate(command->rate);
        break;
    case Verb::Stats:
        return "OK\n" + m_simulator.StatsText();
    case Verb::Waits:
        return "OK\n" + m_simulator.TakeFrameWaitsText();
    case Verb::Help:
        return std::string("OK\n") + ControlHelpText();
    }
    return "OK";
}

std::string SendControl(const std::string& controlPath, std::string_view line, uint32_t& error) {
    platform::UnixSocket socket = platform::UnixSocket::Connect(controlPath, error);
    if (!socket.Valid())
        return {};
    std::string request(line);
    request += '\n';
    if (socket.WriteExact(request.data(), request.size(), kTransferTimeoutMs) != Io::Ok) {
        error = socket.LastError();
        return {};
    }
    std::string reply, text;
    while (ReadLine(socket, text, kTransferTimeoutMs)) {
        if (text == ".")
            return reply;
        if (!reply.empty())
            reply += '\n';
        reply += text;
    }
    error = 109;
    return {};
}

} // namespace pontix::sim
