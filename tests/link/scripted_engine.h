#pragma once

#include "link/frame.h"
#include "support/quiet_link_engine.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace pontix::test {

// An engine whose bridge answers come from the test. State answers (function 3) are taken
// from a script, the last one repeating; every call is recorded.
class ScriptedEngine : public QuietLinkEngine {
public:
    using Answer = std::array<std::uint8_t, 16>;

    static Answer State(std::uint8_t t, std::uint8_t b1 = 0, std::uint8_t b2 = 0) {
        Answer a{};
        a[0] = t;
        a[1] = b1;
        a[2] = b2;
        return a;
    }

    void Script(std::vector<Answer> answers) {
        std::lock_guard lock(m_lock);
        m_answers.assign(answers.begin(), answers.end());
    }
    void ScriptWrites(std::vector<std::uint16_t> codes) {
        std::lock_guard lock(m_lock);
        m_writeCodes.assign(codes.begin(), codes.end());
    }
    void SetPresenceWord(std::uint16_t word) { m_presence = word; }

    std::uint16_t zev_GetState(std::uint8_t function, std::uint16_t argument,
                               std::uint8_t* out) override {
        std::lock_guard lock(m_lock);
        if (function == 5) {
            std::memset(out, 0, 8);
            out[0] = static_cast<std::uint8_t>(m_presence >> 8);
            out[1] = static_cast<std::uint8_t>(m_presence);
            return 0;
        }
        if (function != 3)
            return 0;
        stateArguments.push_back(argument);
        Answer a = m_answers.empty() ? State(4, 0, 0x7F) : m_answers.front();
        if (m_answers.size() > 1)
            m_answers.pop_front();
        std::memcpy(out, a.data(), 16);
        return 0;
    }
    std::uint16_t zev_TxWrite_1(const std::uint8_t* data, std::size_t) override {
        std::lock_guard lock(m_lock);
        std::uint16_t code = 0;
        if (!m_writeCodes.empty()) {
            code = m_writeCodes.front();
            m_writeCodes.pop_front();
        }
        const FrameHeader h = ReadFrameHeader(data);
        writes.push_back({h.sessionId, h.chunkIndex, code});
        return code;
    }
    // Reads answer from this script in order (code and the frame served); once it is used
    // up, every read answers 29 (nothing to read), which ends a batch at once.
    struct Read {
        std::uint16_t code;
        std::vector<std::uint8_t> frame;
    };
    void ScriptReads(std::vector<Read> reads_) {
        std::lock_guard lock(m_lock);
        m_reads.assign(reads_.begin(), reads_.end());
    }
    std::uint16_t zev_TxRead_1(std::uint8_t* buffer) override {
        std::lock_guard lock(m_lock);
        ++reads;
        if (m_reads.empty())
            return 29;
        const Read read = m_reads.front();
        m_reads.pop_front();
        if (!read.frame.empty()) // an answer without a frame copies nothing
            std::memcpy(buffer, read.frame.data(), std::min(read.frame.size(), kFrameSize));
        return read.code;
    }
    std::uint16_t zev_SetResendFlag() override {
        std::lock_guard lock(m_lock);
        ++resendRequests;
        return 0;
    }

    struct Write {
        std::uint32_t session, index;
        std::uint16_t code;
    };
    std::vector<std::uint16_t> stateArguments;
    std::vector<Write> writes;
    int reads = 0;
    int resendRequests = 0;

private:
    std::mutex m_lock;
    std::deque<Answer> m_answers;
    std::deque<std::uint16_t> m_writeCodes;
    std::deque<Read> m_reads;
    std::uint16_t m_presence = 0x007F;
};

} // namespace pontix::test
