#include "platform/bridge_sim_wire.h"

#include <gtest/gtest.h>

namespace pontix::platform::simwire {
namespace {

Request FrameWrite() {
    Request request;
    request.kind = RequestKind::Command;
    request.direction = ScsiDirection::Out;
    request.cdbLength = 16;
    request.cdb = {0xD9, 0x2A, 0xFF};
    request.timeoutSeconds = 5;
    request.length = 65536;
    return request;
}

TEST(BridgeSimWire, RequestRoundTrips) {
    Request request = FrameWrite();
    request.kind = RequestKind::BlockRead;
    request.direction = ScsiDirection::None;
    request.cdbLength = 0;
    request.offset = (uint64_t(1) << 33) + 4608;
    uint8_t bytes[kRequestSize];
    EncodeRequest(request, bytes);
    Request back;
    ASSERT_TRUE(DecodeRequest(bytes, back));
    EXPECT_EQ(back.offset, request.offset);
    EXPECT_EQ(back.length, 65536u);
    EXPECT_EQ(back.IncomingLimit(), 65536u);
    EXPECT_EQ(back.OutgoingBytes(), 0u);
}

TEST(BridgeSimWire, MalformedRequestsAreRefused) {
    struct Case {
        const char* name;
        size_t at;
        uint8_t value;
    };
    const Case cases[] = {{"magic", 0, 0},       {"kind", 4, 9},      {"direction", 5, 3},
                          {"cdb length", 6, 17}, {"short cdb", 6, 5}, {"reserved", 7, 1},
                          {"length", 31, 0x10}};
    for (const Case& c : cases) {
        uint8_t bytes[kRequestSize];
        EncodeRequest(FrameWrite(), bytes);
        bytes[c.at] = c.value;
        Request back;
        EXPECT_FALSE(DecodeRequest(bytes, back)) << c.name;
    }
    uint8_t bytes[kRequestSize];
    EncodeRequest(FrameWrite(), bytes);
    Request back;
    EXPECT_FALSE(DecodeRequest(std::span<const uint8_t>(bytes, kRequestSize - 1), back));
}

TEST(BridgeSimWire, AnswerMayNotAnnounceMoreDataThanAsked) {
    Request read = FrameWrite();
    read.direction = ScsiDirection::In;
    read.length = 16;
    Answer answer;
    answer.status = 0;
    answer.transferred = 17;
    uint8_t bytes[kAnswerSize];
    EncodeAnswer(answer, bytes);
    Answer back;
    EXPECT_FALSE(DecodeAnswer(bytes, read, back));
    answer.transferred = 16;
    answer.sense[12] = 0x80;
    EncodeAnswer(answer, bytes);
    ASSERT_TRUE(DecodeAnswer(bytes, read, back));
    EXPECT_EQ(back.sense[12], 0x80);
    EXPECT_EQ(IncomingBytes(read, back), 16u);
}

} // namespace
} // namespace pontix::platform::simwire
