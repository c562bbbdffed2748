#include "platform/scsi_simulator_target.h"

namespace pontix::platform {

namespace {
// The simulator may hold a command back to model the bus speed; allow for that on top of
// the command's own time-out before calling the port gone.
constexpr int kAnswerSlackMs = 5000;
} // namespace

uint32_t SimulatorConnection::Connect() {
    std::lock_guard lock(m_lock);
    if (m_socket.Valid())
        return 0;
    uint32_t error = 0;
    m_socket = UnixSocket::Connect(m_path, error);
    return error;
}

simwire::Answer SimulatorConnection::Transact(const simwire::Request& request, const uint8_t* out,
                                              uint8_t* in) {
    simwire::Answer answer;
    std::lock_guard lock(m_lock);
    if (!m_socket.Valid()) {
        uint32_t error = 0;
        m_socket = UnixSocket::Connect(m_path, error);
        if (!m_socket.Valid()) {
            answer.transportError = kScsiErrorDeviceGone;
            return answer;
        }
    }
    const int waitMs =
        static_cast<int>(std::min<uint32_t>(request.timeoutSeconds, 3600)) * 1000 + kAnswerSlackMs;
    uint8_t header[simwire::kRequestSize];
    simwire::EncodeRequest(request, header);
    using Io = UnixSocket::Io;
    Io io = m_socket.WriteExact(header, sizeof header, waitMs);
    if (io == Io::Ok && request.OutgoingBytes() != 0)
        io = m_socket.WriteExact(out, request.OutgoingBytes(), waitMs);
    uint8_t reply[simwire::kAnswerSize];
    if (io == Io::Ok)
        io = m_socket.ReadExact(reply, sizeof reply, waitMs);
    if (io == Io::Ok) {
        if (!simwire::DecodeAnswer(reply, request, answer)) {
            io = Io::Error;
        } else if (uint32_t incoming = simwire::IncomingBytes(request, answer); incoming != 0) {
            io = m_socket.ReadExact(in, incoming, waitMs);
        }
    }
    if (io != Io::Ok) {
        // The stream is out of step after any failure: start afresh next time.
        m_socket.Close();
        answer = simwire::Answer();
        answer.transportError = io == Io::Timeout ? kScsiErrorTimeout : kScsiErrorDeviceGone;
    }
    return answer;
}

std::unique_ptr<SimulatorScsiTarget> SimulatorScsiTarget::Open(const std::string& socketPath,
                                                               uint32_t& error) {
    std::unique_ptr<SimulatorScsiTarget> target(new SimulatorScsiTarget(socketPath));
    error = target->m_connection.Connect();
    if (error != 0)
        return nullptr;
    return target;
}

ScsiResult SimulatorScsiTarget::Execute(std::span<const uint8_t> cdb, ScsiDirection direction,
                                        uint8_t* buffer, uint32_t length, uint32_t timeoutSeconds) {
    ScsiResult result;
    if (cdb.size() < 6 || cdb.size() > 16 || length > simwire::kMaxData ||
        (length != 0 && buffer == nullptr)) {
        result.transportError = kScsiErrorInvalid;
        return result;
    }
    simwire::Request request;
    request.kind = simwire::RequestKind::Command;
    request.direction = length == 0 ? ScsiDirection::None : direction;
    request.cdbLength = static_cast<uint8_t>(cdb.size());
    std::copy(cdb.begin(), cdb.end(), request.cdb.begin());
    request.timeoutSeconds = timeoutSeconds;
    request.length = request.direction == ScsiDirection::None ? 0 : length;
    simwire::Answer answer = m_connection.Transact(request, buffer, buffer);
    result.transportError = answer.transportError;
    result.status = answer.status;
    result.sense = answer.sense;
    result.transferred = answer.transferred;
    return result;
}

} // namespace pontix::platform
