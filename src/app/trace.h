#pragma once

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace pontix {

// The three trace switches: the general "PX::" trace, the pipe command service and the
// file transfer code.
enum class TraceChannel { General = 0, Pipe = 1, Transfer = 2 };

// Trace output shared by the components of one instance. Lines go to stderr, or to a
// file when one is named. A line is formatted only when its switch is on: use PX_TRACE.
class Trace {
public:
    Trace() = default;
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    void SetSwitch(TraceChannel channel, bool on) {
        m_switches[static_cast<int>(channel)].store(on, std::memory_order_relaxed);
    }
    bool IsOn(TraceChannel channel) const {
        return m_switches[static_cast<int>(channel)].load(std::memory_order_relaxed);
    }

    // Sends trace lines to the file (appended); an empty path or a file that cannot be
    // opened means stderr.
    void SetFile(const std::string& path);

    // Writes one line as it stands; a line without a line end gets one.
    void Write(std::string_view line);

    // printf-style formatting; call through PX_TRACE so arguments cost nothing when off.
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    std::atomic<bool> m_switches[3] = {false, false, false};
    std::mutex m_lock;
    std::FILE* m_file = nullptr;
};

} // namespace pontix

#define PX_TRACE(trace, channel, ...)                                                              \
    do {                                                                                           \
        if ((trace).IsOn(channel))                                                                 \
            (trace).Printf(__VA_ARGS__);                                                           \
    } while (0)
