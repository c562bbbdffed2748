// The tag-text helpers cut values out of messages from other programs without parsing:
// the first byte chooses the tag length, the rest is the message.
#include "xml/tag_text.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const size_t tagLength = data[0] % 16;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string tag = input.substr(0, tagLength);
    std::string message = input.substr(tag.size());

    pontix::GetTagText(message, tag);
    std::string value;
    size_t offset = 0;
    if (pontix::FindTagText(message, tag, value, offset) && offset > message.size())
        __builtin_trap();
    // Blanking always finds the next occurrence, so this loop ends.
    const size_t length = message.size();
    while (pontix::TakeTagText(message, tag, value, true)) {
        if (message.size() != length)
            __builtin_trap();
    }
    return 0;
}
