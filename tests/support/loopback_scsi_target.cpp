#include "support/loopback_scsi_target.h"

#include <algorithm>
#include <cstring>

namespace pontix::platform {

LoopbackScsiTarget::Reply LoopbackScsiTarget::Good(std::vector<uint8_t> dataIn) {
    Reply reply;
    reply.result.status = 0;
    reply.dataIn = std::move(dataIn);
    return reply;
}

LoopbackScsiTarget::Reply LoopbackScsiTarget::CheckCondition(uint8_t senseKey, uint8_t asc,
                                                             uint8_t ascq) {
    Reply reply;
    reply.result.status = 2;
    reply.result.sense[0] = 0x70;
    reply.result.sense[2] = senseKey;
    reply.result.sense[7] = 10;
    reply.result.sense[12] = asc;
    reply.result.sense[13] = ascq;
    reply.transferred = 0;
    return reply;
}

LoopbackScsiTarget::Reply LoopbackScsiTarget::Status(uint8_t status) {
    Reply reply;
    reply.result.status = status;
    reply.transferred = 0;
    return reply;
}

LoopbackScsiTarget::Reply LoopbackScsiTarget::TransportError(uint32_t error) {
    Reply reply;
    reply.result.transportError = error;
    reply.transferred = 0;
    return reply;
}

void LoopbackScsiTarget::Push(Reply reply) {
    std::lock_guard lock(m_lock);
    m_replies.push_back(std::move(reply));
}

void LoopbackScsiTarget::SetHandler(Handler handler) {
    std::lock_guard lock(m_lock);
    m_handler = std::move(handler);
}

std::vector<LoopbackScsiTarget::Command> LoopbackScsiTarget::Commands() const {
    std::lock_guard lock(m_lock);
    return m_log;
}

size_t LoopbackScsiTarget::CommandCount() const {
    std::lock_guard lock(m_lock);
    return m_log.size();
}

void LoopbackScsiTarget::ClearLog() {
    std::lock_guard lock(m_lock);
    m_log.clear();
}

ScsiResult LoopbackScsiTarget::Execute(std::span<const uint8_t> cdb, ScsiDirection direction,
                                       uint8_t* buffer, uint32_t length, uint32_t timeoutSeconds) {
    Command command;
    command.cdb.assign(cdb.begin(), cdb.end());
    command.direction = direction;
    command.length = length;
    command.timeoutSeconds = timeoutSeconds;
    if (direction == ScsiDirection::Out && buffer != nullptr)
        command.dataOut.assign(buffer, buffer + length);

    Reply reply;
    Handler handler;
    {
        std::lock_guard lock(m_lock);
        m_log.push_back(command);
        if (!m_replies.empty()) {
            reply = std::move(m_replies.front());
            m_replies.pop_front();
        } else if (m_handler) {
            handler = m_handler;
        } else {
            reply = Good();
            if (direction == ScsiDirection::In)
                reply.dataIn.assign(length, 0);
        }
    }
    if (handler)
        reply = handler(command);

    ScsiResult result = reply.result;
    if (direction == ScsiDirection::In && buffer != nullptr) {
        const size_t moved = std::min<size_t>(reply.dataIn.size(), length);
        if (moved != 0)
            std::memcpy(buffer, reply.dataIn.data(), moved);
        result.transferred = static_cast<uint32_t>(moved);
    } else if (direction == ScsiDirection::Out) {
        result.transferred = result.transportError == 0 ? length : 0;
    }
    if (reply.transferred >= 0)
        result.transferred = static_cast<uint32_t>(reply.transferred);
    return result;
}

} // namespace pontix::platform
