#pragma once

#include "platform/unix_socket.h"
#include "sim/bridge_simulator.h"
#include "sim/control_command.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace pontix::sim {

// Serves a BridgeSimulator on Unix sockets in one folder: "port-a.sock" and
// "port-b.sock" speak the protocol of platform/bridge_sim_wire.h to the hosts,
// "control.sock" takes text commands (one per line; each reply is "OK" or "ERR reason",
// maybe followed by text, and ends with a line holding a single ".").
class BridgeServer {
public:
    BridgeServer(BridgeSimulator& simulator, std::string socketDir);
    ~BridgeServer();
    BridgeServer(const BridgeServer&) = delete;
    BridgeServer& operator=(const BridgeServer&) = delete;

    // Listens on the three sockets; 0 or the Win32 error.
    uint32_t Start();
    // Closes every connection and listener and waits for the threads.
    void Stop();

    std::string PortPath(int port) const;
    std::string ControlPath() const;

    // Carries out one control line; the reply text without the final ".".
    std::string ControlLine(std::string_view line);

private:
    struct Connection {
        platform::UnixSocket socket;
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void AcceptLoop(int which);
    void ServeHost(int port, Connection& connection);
    void ServeControl(Connection& connection);
    void ReapFinished();

    BridgeSimulator& m_simulator;
    std::string m_dir;
    std::atomic<bool> m_stop{false};
    bool m_started = false;
    platform::UnixSocket m_listeners[3];
    std::thread m_acceptors[3];
    std::mutex m_lock;
    std::list<std::unique_ptr<Connection>> m_connections;
};

// Sends one control line to a running simulator and returns its reply (without the
// final "."); empty with error set when the simulator cannot be reached.
std::string SendControl(const std::string& controlPath, std::string_view line, uint32_t& error);

} // namespace pontix::sim
