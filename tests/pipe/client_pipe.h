#pragma once

#include "pipe/named_pipe_server.h"
#include "pipe/pipe_marker.h"
#include "pipe/pipe_service_handler.h"
#include "pipe/pipe_settings.h"
#include "pipe_test_support.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pontix::test {

// A client program's own pipe: records every notice (the text after the marker) and
// answers each with what the answer function gives for it.
class ClientPipe : public PipeServiceHandler {
public:
    using Answer = std::function<std::string(const std::string& notice)>;

    explicit ClientPipe(Trace& trace, Answer answer = {}, const std::string& hint = "client")
        : m_name(UniquePipeName(hint)), m_answer(std::move(answer)) {
        m_settings.SetPipeParams(m_name, 1 << 16, 1 << 16);
        m_server = std::make_unique<CNamedPipeServer>(m_settings, trace, this);
        m_server->StartListen();
        m_server->WaitListening(10000);
    }
    ~ClientPipe() override { m_server->StopListen(); }

    void ServiceProvider(std::string_view message, PipeReplyBuffer& reply) override {
        const std::string text(message.substr(kPipeMarkerSize));
        Answer answer;
        {
            std::lock_guard lock(m_lock);
            m_notices.push_back(text);
            answer = m_answer;
        }
        if (answer)
            reply.SetText(answer(text));
    }

    const std::string& Name() const { return m_name; }
    std::vector<std::string> Notices() {
        std::lock_guard lock(m_lock);
        return m_notices;
    }
    void SetAnswer(Answer answer) {
        std::lock_guard lock(m_lock);
        m_answer = std::move(answer);
    }

private:
    std::string m_name;
    PipeSettings m_settings;
    std::mutex m_lock;
    std::vector<std::string> m_notices;
    Answer m_answer;
    std::unique_ptr<CNamedPipeServer> m_server;
};

} // namespace pontix::test
