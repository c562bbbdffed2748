#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The 6-byte marker that leads every pipe message: a 32-bit value followed by a 16-bit value,
// both in the machine's byte order. All programs that talk over these pipes share the two
// values below. The first byte of each is not printable, so a bare text message never passes
// for a marked one.
namespace pontix {

struct PipeMarker {
    uint32_t head;
    uint16_t tail;
};

// Required by the listener before the command service sees a request.
inline constexpr PipeMarker kServiceMarker{0x7A5E90C1, 0x53A7};
// Put on every message sent with any other marker kind.
inline constexpr PipeMarker kPlainMarker{0x7A5E90C1, 0x50A7};

inline constexpr size_t kPipeMarkerSize = 6;
// The marker kind that selects the service marker; every other kind gives the plain one.
inline constexpr int kServiceMarkerKind = 1;
inline constexpr int kPlainMarkerKind = 0;

inline std::array<char, kPipeMarkerSize> MarkerBytes(PipeMarker marker) {
    std::array<char, kPipeMarkerSize> bytes{};
    std::memcpy(bytes.data(), &marker.head, sizeof marker.head);
    std::memcpy(bytes.data() + sizeof marker.head, &marker.tail, sizeof marker.tail);
    return bytes;
}

inline PipeMarker MarkerForKind(int kind) {
    return kind == kServiceMarkerKind ? kServiceMarker : kPlainMarker;
}

// The marker of the kind followed by the text: one pipe message.
inline std::string MarkedMessage(int kind, std::string_view text) {
    const auto marker = MarkerBytes(MarkerForKind(kind));
    std::string message(marker.data(), marker.size());
    message.append(text);
    return message;
}

inline bool StartsWithMarker(std::string_view message, PipeMarker marker) {
    const auto bytes = MarkerBytes(marker);
    return message.size() >= kPipeMarkerSize &&
           std::memcmp(message.data(), bytes.data(), kPipeMarkerSize) == 0;
}

} // namespace pontix
