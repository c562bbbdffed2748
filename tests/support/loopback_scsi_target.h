#pragma once

#include "platform/scsi_target.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace pontix::platform {

// A ScsiTarget whose answers a test scripts: queued replies are used first, in order,
// then the handler, and without either every command succeeds with zero data. Every
// command is recorded.
class LoopbackScsiTarget final : public ScsiTarget {
public:
    struct Command {
        std::vector<uint8_t> cdb;
        ScsiDirection direction = ScsiDirection::None;
        uint32_t length = 0;
        uint32_t timeoutSeconds = 0;
        std::vector<uint8_t> dataOut;
    };
    struct Reply {
        ScsiResult result;
        std::vector<uint8_t> dataIn;
        // Bytes reported as moved; by default the data-in size, or the length for data out.
        int64_t transferred = -1;
    };
    using Handler = std::function<Reply(const Command&)>;

    static Reply Good(std::vector<uint8_t> dataIn = {});
    static Reply CheckCondition(uint8_t senseKey, uint8_t asc, uint8_t ascq);
    static Reply Status(uint8_t status);
    static Reply TransportError(uint32_t error);

    void Push(Reply reply);
    void SetHandler(Handler handler);
    std::vector<Command> Commands() const;
    size_t CommandCount() const;
    void ClearLog();

    ScsiResult Execute(std::span<const uint8_t> cdb, ScsiDirection direction, uint8_t* buffer,
                       uint32_t length, uint32_t timeoutSeconds) override;

private:
    mutable std::mutex m_lock;
    std::deque<Reply> m_replies;
    Handler m_handler;
    std::vector<Command> m_log;
};

} // namespace pontix::platform
