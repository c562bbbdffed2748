#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace pontix {

inline constexpr const char* kDefaultPipeName = "\\\\.\\pipe\\ZEV_Kestrune";
inline constexpr uint32_t kDefaultPipeBufferBytes = 8192;

struct PipeParams {
    std::string name = kDefaultPipeName;
    uint32_t inputSize = kDefaultPipeBufferBytes;
    uint32_t outputSize = kDefaultPipeBufferBytes;
};

// The pipe settings of one instance: the current pipe name and the two buffer sizes. A
// listener is created with them, and a send without a destination of its own goes to the
// current name. Shared by the service and the notice senders, which switch the name from
// their own threads, hence the lock.
class PipeSettings {
public:
    PipeSettings() = default;
    explicit PipeSettings(PipeParams params) : m_params(std::move(params)) {}
    PipeSettings(const PipeSettings&) = delete;
    PipeSettings& operator=(const PipeSettings&) = delete;

    PipeParams Get() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_params;
    }
    std::string PipeName() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_params.name;
    }
    void SetPipeParams(std::string name, uint32_t inputSize, uint32_t outputSize) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_params = PipeParams{std::move(name), inputSize, outputSize};
    }
    void SetPipeName(std::string name) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_params.name = std::move(name);
    }

private:
    mutable std::mutex m_lock;
    PipeParams m_params;
};

} // namespace pontix
