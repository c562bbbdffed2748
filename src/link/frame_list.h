#pragma once

#include "link/frame.h"
#include "platform/sync.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace pontix {

// One 64 KB frame buffer and the number of bytes it carries (kFrameSize once queued).
struct Frame {
    std::uint8_t bytes[kFrameSize];
    std::uint32_t length = kFrameSize;
};
using FramePtr = std::unique_ptr<Frame>;
using FrameDeque = std::deque<FramePtr>;

// A list of frames with its own lock, oldest first. A list given a wake event sets it
// whenever frames join, so the thread that empties the list can sleep until there is work.
class FrameList {
public:
    explicit FrameList(platform::Event* wake = nullptr) : m_wake(wake) {}
    FrameList(const FrameList&) = delete;
    FrameList& operator=(const FrameList&) = delete;

    void PushBack(FramePtr frame);
    void PushFront(FramePtr frame);
    // Puts the frames at the head, keeping their order.
    void PushFrontAll(FrameDeque frames);
    FramePtr PopFront();
    // Moves up to `count` frames from the head into the result.
    FrameDeque TakeFront(std::size_t count);
    std::size_t Size() const;
    void Clear();

private:
    void Wake() const {
        if (m_wake != nullptr)
            m_wake->Set();
    }

    platform::Event* const m_wake;
    mutable std::mutex m_lock;
    FrameDeque m_frames;
};

// Free frame buffers kept for reuse so that the link threads allocate no 64 KB blocks while
// data flows. A buffer returned while the list already holds more than the limit is freed.
class RecycleList {
public:
    // With `patternFill` new buffers start with the frame fill pattern.
    RecycleList(const std::atomic<std::uint32_t>& limit, bool patternFill)
        : m_limit(limit), m_patternFill(patternFill) {}

    FramePtr Get();
    void Return(FramePtr frame);
    void ReturnAll(FrameDeque frames);
    std::size_t Size() const;
    void Clear();

private:
    const std::atomic<std::uint32_t>& m_limit;
    const bool m_patternFill;
    mutable std::mutex m_lock;
    FrameDeque m_frames;
};

} // namespace pontix
