#include "pipe/pipe_frame.h"
#include "pipe/pipe_marker.h"
#include "support/memory_pipe_stream.h"

#include <gtest/gtest.h>
#include <string>

namespace pontix {
namespace {

std::string Word(uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    return bytes;
}

TEST(PipeMarkers, AreSixBytesApartAndNeverStartAText) {
    const auto service = MarkerBytes(kServiceMarker);
    const auto plain = MarkerBytes(kPlainMarker);
    EXPECT_EQ(service.size(), 6u);
    EXPECT_NE(service, plain);
    EXPECT_FALSE(StartsWithMarker("<ZEVMSG></ZEVMSG>", kServiceMarker));
    const std::string message = MarkedMessage(kServiceMarkerKind, "<ZEVMSG/>");
    EXPECT_TRUE(StartsWithMarker(message, kServiceMarker));
    EXPECT_FALSE(StartsWithMarker(message, kPlainMarker));
    EXPECT_EQ(message.substr(kPipeMarkerSize), "<ZEVMSG/>");
    // Every kind but the service kind gives the plain marker.
    for (int kind : {0, 2, -1, 100})
        EXPECT_TRUE(StartsWithMarker(MarkedMessage(kind, "x"), kPlainMarker)) << kind;
    // The header word comes first, in the machine's byte order.
    uint32_t head = 0;
    std::memcpy(&head, service.data(), 4);
    EXPECT_EQ(head, kServiceMarker.head);
}

TEST(PipeFrame, RequestAndReplyRoundTripWithImplicitPadding) {
    MemoryPipeStream out;
    ASSERT_EQ(WriteRequest(out, "request bytes", 0), FrameResult::Ok);
    EXPECT_EQ(out.Output(), Word(13) + "request bytes");
    MemoryPipeStream in(out.Output());
    std::string message;
    ASSERT_EQ(ReadRequest(in, 13, message, 0), FrameResult::Ok);
    EXPECT_EQ(message, "request bytes");

    // A 10 MiB reply travels as its text and the length.
    MemoryPipeStream replyOut;
    ASSERT_EQ(WriteReply(replyOut, "<ZEVMSG/>", 0xA00000, 0), FrameResult::Ok);
    EXPECT_EQ(replyOut.Output().size(), kReplyHeaderSize + 9);
    MemoryPipeStream replyIn(replyOut.Output());
    PipeReply reply;
    ASSERT_EQ(ReadReply(replyIn, 0xA00000, reply, 0), FrameResult::Ok);
    EXPECT_EQ(reply.content, "<ZEVMSG/>");
    EXPECT_EQ(reply.size, 0xA00000u);
    EXPECT_EQ(reply.Text(), "<ZEVMSG/>");
    const std::string bytes = reply.Bytes();
    ASSERT_EQ(bytes.size(), 0xA00000u);
    EXPECT_EQ(bytes.substr(0, 9), "<ZEVMSG/>");
    EXPECT_EQ(bytes.find_first_not_of('\0', 9), std::string::npos);
}

TEST(PipeFrame, ShortReadKeepsTheLeadingBytesAndTheFullLength) {
    MemoryPipeStream out;
    ASSERT_EQ(WriteReply(out, "0123456789", 100, 0), FrameResult::Ok);
    MemoryPipeStream in(out.Output());
    PipeReply reply;
    ASSERT_EQ(ReadReply(in, 4, reply, 0), FrameResult::Ok);
    EXPECT_EQ(reply.content, "0123");
    EXPECT_EQ(reply.size, 100u);
}

TEST(PipeFrame, GreetingCarriesStatusAndLimit) {
    MemoryPipeStream out;
    ASSERT_EQ(WriteGreeting(out, PipeGreeting{kGreetingRefused, 77}, 0), FrameResult::Ok);
    EXPECT_EQ(out.Output(), Word(kGreetingMagic) + Word(5) + Word(77));
    MemoryPipeStream in(out.Output());
    PipeGreeting greeting;
    ASSERT_EQ(ReadGreeting(in, greeting, 0), FrameResult::Ok);
    EXPECT_EQ(greeting.status, kGreetingRefused);
    EXPECT_EQ(greeting.inputLimit, 77u);
}

struct BadInput {
    const char* name;
    std::string bytes;
    FrameResult expected;
};

TEST(PipeFrame, BadRequestsAreRefusedBeforeAnyAllocation) {
    const BadInput cases[] = {
        {"empty stream", "", FrameResult::Closed},
        {"half a header", std::string("\x05\x00", 2), FrameResult::Closed},
        {"length over the limit", Word(101) + std::string(101, 'x'), FrameResult::TooLong},
        {"huge length", Word(0xFFFFFFFF), FrameResult::TooLong},
        {"body cut short", Word(10) + "abc", FrameResult::Closed},
    };
    for (const auto& bad : cases) {
        MemoryPipeStream in(bad.bytes);
        std::string message = "old";
        EXPECT_EQ(ReadRequest(in, 100, message, 0), bad.expected) << bad.name;
        EXPECT_TRUE(message.empty()) << bad.name;
    }
}

TEST(PipeFrame, BadRepliesAndGreetingsAreRejected) {
    const BadInput replies[] = {
        {"content longer than the reply", Word(5) + Word(4) + "abcde", FrameResult::Malformed},
        {"content cut short", Word(5) + Word(10) + "ab", FrameResult::Closed},
        {"no header", Word(5), FrameResult::Closed},
    };
    for (const auto& bad : replies) {
        MemoryPipeStream in(bad.bytes);
        PipeReply reply;
        EXPECT_EQ(ReadReply(in, 1000, reply, 0), bad.expected) << bad.name;
        EXPECT_TRUE(reply.content.empty()) << bad.name;
        EXPECT_EQ(reply.size, 0u) << bad.name;
    }
    MemoryPipeStream wrongMagic(Word(0x12345678) + Word(0) + Word(10));
    PipeGreeting greeting;
    EXPECT_EQ(ReadGreeting(wrongMagic, greeting, 0), FrameResult::Malformed);
}

} // namespace
} // namespace pontix
