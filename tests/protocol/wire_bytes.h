#pragma once

// Readable ways to write the expected bytes of a message in a test.

#include "protocol/remote_command_set.h"

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string_view>

namespace pontix::test {

// "A1 0a ff": hex pairs, spaces ignored.
inline Bytes H(std::string_view hex) {
    Bytes bytes;
    int high = -1;
    for (char c : hex) {
        int nibble;
        if (c >= '0' && c <= '9')
            nibble = c - '0';
        else if (c >= 'a' && c <= 'f')
            nibble = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            nibble = c - 'A' + 10;
        else if (c == ' ')
            continue;
        else
            throw std::invalid_argument("not hex");
        if (high < 0) {
            high = nibble;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high * 16 + nibble));
            high = -1;
        }
    }
    return bytes;
}

// UTF-16 text, little-endian (as this program sends) or big-endian (as a mode 16 peer).
inline Bytes W(std::u16string_view text) {
    Bytes bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}
inline Bytes WBig(std::u16string_view text) {
    Bytes bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
        bytes.push_back(static_cast<std::uint8_t>(unit));
    }
    return bytes;
}

// Narrow text as it stands.
inline Bytes A(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

inline Bytes Zeros(std::size_t count) {
    return Bytes(count, 0);
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes bytes;
    for (const Bytes& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

} // namespace pontix::test
