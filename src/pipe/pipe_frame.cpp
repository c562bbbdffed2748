#include "pipe/pipe_frame.h"

#include <algorithm>

namespace pontix {

namespace {

// Requests grow by this much at most per read.
constexpr size_t kReadChunk = 64 * 1024;

void PutWord(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetWord(const uint8_t* in) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | in[i];
    return value;
}

FrameResult FromIo(PipeStream::Io io) {
    switch (io) {
    case PipeStream::Io::Ok:
        return FrameResult::Ok;
    case PipeStream::Io::Closed:
        return FrameResult::Closed;
    case PipeStream::Io::Timeout:
        return FrameResult::Timeout;
    case PipeStream::Io::Error:
        break;
    }
    return FrameResult::Error;
}

} // namespace

std::array<uint8_t, kGreetingSize> EncodeGreeting(const PipeGreeting& greeting) {
    std::array<uint8_t, kGreetingSize> bytes{};
    PutWord(bytes.data(), kGreetingMagic);
    PutWord(bytes.data() + 4, greeting.status);
    PutWord(bytes.data() + 8, greeting.inputLimit);
    return bytes;
}

std::optional<PipeGreeting> DecodeGreeting(const uint8_t* bytes) {
    if (GetWord(bytes) != kGreetingMagic)
        return std::nullopt;
    return PipeGreeting{GetWord(bytes + 4), GetWord(bytes + 8)};
}

FrameResult WriteGreeting(PipeStream& stream, const PipeGreeting& greeting, int timeoutMs) {
    const auto bytes = EncodeGreeting(greeting);
    return FromIo(stream.Write(bytes.data(), bytes.size(), timeoutMs));
}

FrameResult ReadGreeting(PipeStream& stream, PipeGreeting& greeting, int timeoutMs) {
    std::array<uint8_t, kGreetingSize> bytes{};
    const FrameResult result = FromIo(stream.Read(bytes.data(), bytes.size(), timeoutMs));
    if (result != FrameResult::Ok)
        return result;
    const auto decoded = DecodeGreeting(bytes.data());
    if (!decoded)
        return FrameResult::Malformed;
    greeting = *decoded;
    return FrameResult::Ok;
}

FrameResult WriteRequest(PipeStream& stream, std::string_view message, int timeoutMs) {
    if (message.size() > UINT32_MAX)
        return FrameResult::TooLong;
    uint8_t header[kRequestHeaderSize];
    PutWord(header, static_cast<uint32_t>(message.size()));
    FrameResult result = FromIo(stream.Write(header, sizeof header, timeoutMs));
    if (result == FrameResult::Ok && !message.empty())
        result = FromIo(stream.Write(message.data(), message.size(), timeoutMs));
    return result;
}

FrameResult ReadRequest(PipeStream& stream, uint32_t maxLength, std::string& message,
                        int timeoutMs) {
    message.clear();
    uint8_t header[kRequestHeaderSize];
    FrameResult result = FromIo(stream.Read(header, sizeof header, timeoutMs));
    if (result != FrameResult::Ok)
        return result;
    const uint32_t length = GetWord(header);
    if (length > maxLength)
        return FrameResult::TooLong;
    while (message.size() < length) {
        const size_t done = message.size();
        const size_t step = std::min<size_t>(kReadChunk, length - done);
        message.resize(done + step);
        result = FromIo(stream.Read(message.data() + done, step, timeoutMs));
        if (result != FrameResult::Ok) {
            message.clear();
            return result;
        }
    }
    return FrameResult::Ok;
}

FrameResult WriteReply(PipeStream& stream, std::string_view content, uint32_t fullLength,
                       int timeoutMs) {
    if (content.size() > fullLength)
        return FrameResult::TooLong;
    uint8_t header[kReplyHeaderSize];
    PutWord(header, static_cast<uint32_t>(content.size()));
    PutWord(header + 4, fullLength);
    FrameResult result = FromIo(stream.Write(header, sizeof header, timeoutMs));
    if (result == FrameResult::Ok && !content.empty())
        result = FromIo(stream.Write(content.data(), content.size(), timeoutMs));
    return result;
}

FrameResult ReadReply(PipeStream& stream, uint64_t contentLimit, PipeReply& reply, int timeoutMs) {
    reply = PipeReply{};
    uint8_t header[kReplyHeaderSize];
    FrameResult result = FromIo(stream.Read(header, sizeof header, timeoutMs));
    if (result != FrameResult::Ok)
        return result;
    const uint32_t contentLength = GetWord(header);
    const uint32_t fullLength = GetWord(header + 4);
    if (contentLength > fullLength)
        return FrameResult::Malformed;
    const size_t keep = static_cast<size_t>(std::min<uint64_t>(contentLength, contentLimit));
    std::string content;
    while (content.size() < keep) {
        const size_t done = content.size();
        const size_t step = std::min<size_t>(kReadChunk, keep - done);
        content.resize(done + step);
        result = FromIo(stream.Read(content.data() + done, step, timeoutMs));
        if (result != FrameResult::Ok)
            return result;
    }
    reply.content = std::move(content);
    reply.size = fullLength;
    return FrameResult::Ok;
}

} // namespace pontix
