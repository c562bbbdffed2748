#include "link/frame.h"

#include <array>
#include <cstring>

namespace pontix {

std::uint32_t ReadLe32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void WriteLe32(std::uint8_t* bytes, std::uint32_t value) {
    bytes[0] = static_cast<std::uint8_t>(value);
    bytes[1] = static_cast<std::uint8_t>(value >> 8);
    bytes[2] = static_cast<std::uint8_t>(value >> 16);
    bytes[3] = static_cast<std::uint8_t>(value >> 24);
}

FrameHeader ReadFrameHeader(const std::uint8_t* frame) {
    FrameHeader header;
    header.frameNumber = ReadLe32(frame);
    header.sessionId = ReadLe32(frame + 4);
    header.chunkIndex = ReadLe32(frame + 8);
    header.chunkCount = ReadLe32(frame + 12);
    header.payloadLength = ReadLe32(frame + 16);
    return header;
}

void WriteFrameHeader(std::uint8_t* frame, const FrameHeader& header) {
    WriteLe32(frame, header.frameNumber);
    WriteLe32(frame + 4, header.sessionId);
    WriteLe32(frame + 8, header.chunkIndex);
    WriteLe32(frame + 12, header.chunkCount);
    WriteLe32(frame + 16, header.payloadLength);
    CopyHeaderToTrailer(frame);
}

void CopyHeaderToTrailer(std::uint8_t* frame) {
    std::memcpy(frame + kFrameTrailerOffset, frame, kFrameHeaderSize);
}

const std::uint8_t* FramePattern() {
    static const std::array<std::uint8_t, kFrameSize> pattern = [] {
        std::array<std::uint8_t, kFrameSize> bytes{};
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(i);
        return bytes;
    }();
    return pattern.data();
}

} // namespace pontix
