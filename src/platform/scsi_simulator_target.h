#pragma once

#include "platform/bridge_sim_wire.h"
#include "platform/scsi_target.h"
#include "platform/unix_socket.h"

#include <memory>
#include <mutex>
#include <string>

namespace pontix::platform {

// One host connection to a port of the bridge simulator. A broken connection is
// dropped and made again by the next request, the way a re-plugged device reappears.
class SimulatorConnection {
public:
    explicit SimulatorConnection(std::string socketPath) : m_path(std::move(socketPath)) {}

    // Connects now; 0 or the Win32 error of the attempt.
    uint32_t Connect();

    // Sends one request (with its data-out bytes) and receives the answer; data-in bytes
    // land in `in` (room for request.IncomingLimit()). A failed exchange answers with
    // transport error 55 (gone) or 121 (timed out).
    simwire::Answer Transact(const simwire::Request& request, const uint8_t* out, uint8_t* in);

private:
    std::mutex m_lock;
    std::string m_path;
    UnixSocket m_socket;
};

// A ScsiTarget whose device is a simulator port.
class SimulatorScsiTarget final : public ScsiTarget {
public:
    // Connects to the port socket; null and the Win32 error when nobody listens there.
    static std::unique_ptr<SimulatorScsiTarget> Open(const std::string& socketPath,
                                                     uint32_t& error);

    ScsiResult Execute(std::span<const uint8_t> cdb, ScsiDirection direction, uint8_t* buffer,
                       uint32_t length, uint32_t timeoutSeconds) override;

private:
    explicit SimulatorScsiTarget(const std::string& path) : m_connection(path) {}
    SimulatorConnection m_connection;
};

} // namespace pontix::platform
