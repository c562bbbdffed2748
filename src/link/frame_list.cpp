#include "link/frame_list.h"

#include <cstring>
#include <utility>

namespace pontix {

void FrameList::PushBack(FramePtr frame) {
    {
        std::lock_guard lock(m_lock);
        m_frames.push_back(std::move(frame));
    }
    Wake();
}

void FrameList::PushFront(FramePtr frame) {
    {
        std::lock_guard lock(m_lock);
        m_frames.push_front(std::move(frame));
    }
    Wake();
}

void FrameList::PushFrontAll(FrameDeque frames) {
    if (frames.empty())
        return;
    {
        std::lock_guard lock(m_lock);
        for (auto it = frames.rbegin(); it != frames.rend(); ++it)
            m_frames.push_front(std::move(*it));
    }
    Wake();
}

FramePtr FrameList::PopFront() {
    std::lock_guard lock(m_lock);
    if (m_frames.empty())
        return nullptr;
    FramePtr frame = std::move(m_frames.front());
    m_frames.pop_front();
    return frame;
}

FrameDeque FrameList::TakeFront(std::size_t count) {
    FrameDeque taken;
    std::lock_guard lock(m_lock);
    while (count-- > 0 && !m_frames.empty()) {
        taken.push_back(std::move(m_frames.front()));
        m_frames.pop_front();
    }
    return taken;
}

std::size_t FrameList::Size() const {
    std::lock_guard lock(m_lock);
    return m_frames.size();
}

void FrameList::Clear() {
    FrameDeque dropped;
    {
        std::lock_guard lock(m_lock);
        dropped.swap(m_frames);
    }
}

FramePtr RecycleList::Get() {
    {
        std::lock_guard lock(m_lock);
        if (!m_frames.empty()) {
            FramePtr frame = std::move(m_frames.front());
            m_frames.pop_front();
            frame->length = kFrameSize;
            return frame;
        }
    }
    FramePtr frame(new Frame);
    if (m_patternFill)
        std::memcpy(frame->bytes, FramePattern(), kFrameSize);
    frame->length = kFrameSize;
    return frame;
}

void RecycleList::Return(FramePtr frame) {
    if (!frame)
        return;
    std::lock_guard lock(m_lock);
    if (m_frames.size() > m_limit.load(std::memory_order_relaxed))
        return; // freed as it leaves this scope
    m_frames.push_back(std::move(frame));
}

void RecycleList::ReturnAll(FrameDeque frames) {
    for (auto& frame : frames)
        Return(std::move(frame));
}

std::size_t RecycleList::Size() const {
    std::lock_guard lock(m_lock);
    return m_frames.size();
}

void RecycleList::Clear() {
    FrameDeque dropped;
    {
        std::lock_guard lock(m_lock);
        dropped.swap(m_frames);
    }
}

} // namespace pontix
