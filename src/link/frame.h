#pragma once

#include <cstddef>
#include <cstdint>

namespace pontix {

// Every frame on the link is 64 KB: a 20-byte header, the payload and a copy of the header at
// the end, which lets the receiver see a frame torn in transit.
inline constexpr std::size_t kFrameSize = 65536;
inline constexpr std::size_t kFrameHeaderSize = 20;
inline constexpr std::size_t kFramePayloadOffset = kFrameHeaderSize;
inline constexpr std::size_t kFrameMaxPayload = kFrameSize - 2 * kFrameHeaderSize; // 65496
inline constexpr std::size_t kFrameTrailerOffset = kFrameSize - kFrameHeaderSize;  // 65516

// Message codes with a meaning to the link itself.
inline constexpr std::uint8_t kBatchCode = ':';
inline constexpr std::uint8_t kFirstClientCode = 0xA0;
inline constexpr std::size_t kBatchHeaderSize = 16;
inline constexpr std::size_t kEndMarkLength = 100;

struct FrameHeader {
    std::uint32_t frameNumber = 0;
    std::uint32_t sessionId = 0;
    std::uint32_t chunkIndex = 0;
    std::uint32_t chunkCount = 0;
    std::uint32_t payloadLength = 0;
};

std::uint32_t ReadLe32(const std::uint8_t* bytes);
void WriteLe32(std::uint8_t* bytes, std::uint32_t value);

FrameHeader ReadFrameHeader(const std::uint8_t* frame);

// Writes the header at the start of the frame and its copy in the trailer.
void WriteFrameHeader(std::uint8_t* frame, const FrameHeader& header);

// Copies the first 20 bytes of the frame into its trailer.
void CopyHeaderToTrailer(std::uint8_t* frame);

// The 64 KB fill pattern 0, 1, ... 255, 0, 1, ... that fresh transmit buffers start with.
const std::uint8_t* FramePattern();

} // namespace pontix
