#pragma once

#include "pipe/pipe_service_handler.h"
#include "platform/sync.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace pontix::test {

// A pipe name no other test of this process uses.
inline std::string UniquePipeName(const std::string& hint = "t") {
    static std::atomic<unsigned> counter{0};
    return "\\\\.\\pipe\\px-" + hint + "-" + std::to_string(counter++);
}

// A service that records what it is given and answers "reply:" and the request text. With
// the gate closed it holds each request until the gate opens.
class RecordingService : public PipeServiceHandler {
public:
    void ServiceProvider(std::string_view message, PipeReplyBuffer& reply) override {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_requests.emplace_back(message);
        }
        m_entered.Set();
        if (m_holdRequests.load())
            m_gate.Wait(platform::kWaitForever);
        const std::string text(message.substr(message.size() < 6 ? message.size() : 6));
        if (!m_fixedReply.empty())
            reply.SetText(m_fixedReply);
        else
            reply.SetText("reply:" + text);
    }

    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_requests;
    }
    size_t Count() { return Requests().size(); }
    void HoldRequests() { m_holdRequests.store(true); }
    void Release() { m_gate.Set(); }
    bool WaitEntered(uint32_t ms) { return m_entered.Wait(ms) == platform::WaitResult::Signalled; }
    // Used before the listener starts.
    void SetFixedReply(std::string text) { m_fixedReply = std::move(text); }

private:
    std::mutex m_lock;
    std::vector<std::string> m_requests;
    std::atomic<bool> m_holdRequests{false};
    platform::Event m_gate{platform::Event::Reset::Manual};
    platform::Event m_entered{platform::Event::Reset::Manual};
    std::string m_fixedReply;
};

} // namespace pontix::test
