#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pontix {

// A reply as a client receives it: the content followed by zero bytes up to size. A reply
// padded to a 10 MiB output buffer is held as its text and the number, never as 10 MiB.
struct PipeReply {
    std::string content;
    uint64_t size = 0;

    // The reply text: the content up to its first zero byte.
    std::string Text() const { return content.substr(0, content.find('\0')); }
    // Every byte of the reply, padding included (for callers that want the buffer itself).
    std::string Bytes() const {
        std::string bytes = content;
        bytes.resize(static_cast<size_t>(size), '\0');
        return bytes;
    }
    bool IsAllZero() const { return content.find_first_not_of('\0') == std::string::npos; }
};

// The reply buffer the service writes into: size bytes, all zeros until a text is set.
class PipeReplyBuffer {
public:
    explicit PipeReplyBuffer(uint32_t size) : m_size(size) {}

    uint32_t Size() const { return m_size; }
    // Puts the text and its terminating zero at the start when its length plus one is below
    // the size; otherwise the buffer stays all zeros and false is returned.
    bool SetText(std::string_view text) {
        if (text.size() + 1 >= m_size)
            return false;
        m_text.assign(text);
        return true;
    }
    void Clear() { m_text.clear(); }
    const std::string& Text() const { return m_text; }

private:
    uint32_t m_size;
    std::string m_text;
};

} // namespace pontix
