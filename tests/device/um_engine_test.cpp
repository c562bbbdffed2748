#include "device/engine_status.h"
#include "device/um_engine.h"
#include "device/zev_eng.h"
#include "fake_bridge_access.h"

#include <gtest/gtest.h>
#include <map>
#include <mutex>

namespace pontix {
namespace {

// A mailbox held in memory that records every transfer.
class MemoryMailbox : public platform::BlockFile {
public:
    struct Transfer {
        bool write;
        uint64_t offset;
        uint32_t length;
    };
    uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t length) override {
        std::lock_guard lock(m_lock);
        log.push_back({false, offset, length});
        auto* bytes = static_cast<uint8_t*>(buffer);
        for (uint32_t i = 0; i < length; ++i)
            bytes[i] = At(offset + i);
        return 0;
    }
    uint32_t WriteAt(uint64_t offset, const void* buffer, uint32_t length) override {
        std::lock_guard lock(m_lock);
        log.push_back({true, offset, length});
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        for (uint32_t i = 0; i < length; ++i) {
            if (bytes[i] == 0)
                m_bytes.erase(offset + i); // unwritten bytes read as zero anyway
            else
                m_bytes[offset + i] = bytes[i];
        }
        if (onWrite)
            onWrite(*this, offset, length);
        return 0;
    }
    uint32_t Flush() override { return 0; }
    uint8_t At(uint64_t offset) const {
        auto it = m_bytes.find(offset);
        return it == m_bytes.end() ? 0 : it->second;
    }
    void Put(uint64_t offset, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes)
            m_bytes[offset++] = b;
    }

    std::vector<Transfer> log;
    std::function<void(MemoryMailbox&, uint64_t, uint32_t)> onWrite;

private:
    std::mutex m_lock;
    std::map<uint64_t, uint8_t> m_bytes;
};

class UMEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        access.mailbox = [this](char, uint32_t& error) -> std::unique_ptr<platform::BlockFile> {
            error = 0;
            auto file = std::make_unique<Forward>(mailbox);
            return file;
        };
        // The bridge answers the open pattern.
        mailbox.onWrite = [this](MemoryMailbox& box, uint64_t offset, uint32_t length) {
            if (offset == 0 && length == 3072 && box.At(15) == 0xDB) {
                patternValid = true;
                for (int i = 0; i < 4; ++i)
                    for (int j = 0; j < 4; ++j)
                        patternValid = patternValid && box.At((2 + i) * 512 + j) ==
                                                           (box.At(512 + j) ^ box.At(512 + i));
                box.Put(512, {0xDB, 0x0A});
            }
        };
    }

    class Forward : public platform::BlockFile {
    public:
        explicit Forward(MemoryMailbox& to) : m_to(to) {}
        uint32_t ReadAt(uint64_t o, void* b, uint32_t l) override { return m_to.ReadAt(o, b, l); }
        uint32_t WriteAt(uint64_t o, const void* b, uint32_t l) override {
            return m_to.WriteAt(o, b, l);
        }
        uint32_t Flush() override { return 0; }

    private:
        MemoryMailbox& m_to;
    };

    Trace trace;
    test::FakeBridgeAccess access;
    MemoryMailbox mailbox;
    bool patternValid = false;
};

TEST(UMEngineStatus, DeviceStatusMapsPerGeneration) {
    struct Row {
        uint8_t status;
        uint16_t generation0, later;
    };
    const Row rows[] = {{0, 0, 0},    {1, 8, 8},     {2, 5, 2},    {3, 6, 3},    {4, 6, 4},
                        {5, 8, 5},    {6, 0x301, 6}, {7, 0, 7},    {8, 11, 8},   {9, 15, 9},
                        {10, 18, 10}, {11, 13, 11},  {12, 19, 12}, {13, 14, 13}, {14, 6, 14},
                        {15, 6, 15},  {16, 26, 16},  {17, 27, 17}, {18, 1, 18},  {32, 1, 32},
                        {33, 1, 2},   {255, 1, 2}};
    for (const Row& row : rows) {
        EXPECT_EQ(UMEngine::MapDeviceStatus(row.status, 0), row.generation0) << int(row.status);
        for (uint32_t generation : {1u, 2u, 3u})
            EXPECT_EQ(UMEngine::MapDeviceStatus(row.status, generation), row.later)
                << int(row.status);
    }
}

TEST(UMEngineStatus, OnlyTheMailboxCommandSetIsCarried) {
    struct Row {
        std::vector<uint8_t> cdb;
        bool carried;
    };
    const Row rows[] = {
        {{0xD8, 0x00, 3}, true},    {{0xD8, 0x01, 5}, true},    {{0xD8, 0x02, 0}, false},
        {{0xD9, 0x28, 0x64}, true}, {{0xD9, 0x2A, 0xFF}, true}, {{0xD9, 0x39, 0}, false},
        {{0xDB, 0x00, 0}, false},   {{0xDB, 0x07, 0}, true},    {{0xDB, 0x0A, 0}, true},
        {{0xDB, 0x08, 0}, false},   {{0xE0, 0x11, 0}, true},    {{0xE0, 0x16, 0}, true},
        {{0xE1, 0x03, 0}, false},   {{0xF0, 0x1B, 0}, true},    {{0xF0, 0x12, 0}, false},
        {{0x12, 0x00, 0}, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(UMEngine::IsCarried(row.cdb.data(), 16), row.carried)
            << std::hex << int(row.cdb[0]) << " " << int(row.cdb[1]);
}

TEST_F(UMEngineTest, OpenWritesTheOpenPatternAndNeedsTheBridgesAnswer) {
    UMEngine engine(trace, access, UMEngine::Options{0});
    ASSERT_EQ(engine.Open('E'), 1);
    // 512 KB of zeros first, then the six pattern blocks at 0, then the status block.
    ASSERT_GE(mailbox.log.size(), 4u);
    EXPECT_TRUE(mailbox.log[0].write);
    EXPECT_EQ(mailbox.log[0].length, 512u * 1024);
    bool patternWritten = false;
    for (const auto& t : mailbox.log)
        patternWritten = patternWritten || (t.write && t.offset == 0 && t.length == 3072);
    EXPECT_TRUE(patternWritten);
    EXPECT_EQ(mailbox.At(0), 'U');
    EXPECT_EQ(mailbox.At(16), 0x0A);
    EXPECT_EQ(mailbox.At(29), 'Z');
    for (int block = 1; block <= 5; ++block)
        EXPECT_EQ(mailbox.At(block * 512 + 506), 0x66) << block;
    EXPECT_TRUE(patternValid) << "verification bytes of blocks 2..5";
}

TEST_F(UMEngineTest, OpenFailsWithoutAnswerAndOnAnEightMegabyteDrive) {
    mailbox.onWrite = nullptr;
    UMEngine silent(trace, access, UMEngine::Options{0});
    EXPECT_EQ(silent.Open('E'), 0);
    EXPECT_FALSE(silent.IsOpen());

    access.capacityKb = 8192;
    const int opens = access.mailboxOpens.load();
    UMEngine large(trace, access, UMEngine::Options{0});
    EXPECT_EQ(large.Open('E'), 0);
    EXPECT_EQ(access.mailboxOpens.load(), opens) << "no mailbox on a drive that large";
}

TEST_F(UMEngineTest, CommandsUseTheirMailboxOffsets) {
    UMEngine engine(trace, access, UMEngine::Options{0});
    ASSERT_EQ(engine.Open('E'), 1);
    uint8_t buffer[65536] = {};
    auto last = [&](size_t back) { return mailbox.log[mailbox.log.size() - back]; };

    // State query without argument: one read at 2560.
    const uint8_t state[16] = {0xD8, 0x00, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'Z', 'E'};
    mailbox.Put(2560, {5, 0, 3});
    EXPECT_EQ(engine.Execute(state, 16, platform::ScsiDirection::In, buffer, 16, 1), 0);
    EXPECT_EQ(buffer[0], 5);
    EXPECT_FALSE(last(1).write);
    EXPECT_EQ(last(1).offset, 2560u);

    // Frame write: data at 4608, status at 3072 byte 0.
    mailbox.Put(3072, {23});
    const uint8_t write[16] = {0xD9, 0x2A, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'Z', 'E'};
    EXPECT_EQ(engine.Execute(write, 16, platform::ScsiDirection::Out, buffer, 65536, 1), 23);
    EXPECT_TRUE(last(2).write);
    EXPECT_EQ(last(2).offset, 4608u);
    EXPECT_EQ(last(1).offset, 3072u);

    // Any other command: command block at 0, status at 512; 7 with 0x28 is success.
    mailbox.Put(512, {0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0x28});
    const uint8_t site[16] = {0xF0, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'Z', 'E'};
    EXPECT_EQ(engine.Execute(site, 16, platform::ScsiDirection::In, buffer, 2, 1), 0);
    EXPECT_EQ(mailbox.At(15), 0xF0);
    EXPECT_EQ(mailbox.At(30), 'E');
    mailbox.Put(512, {0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(engine.Execute(site, 16, platform::ScsiDirection::In, buffer, 2, 0), 18);

    // Not carried at all.
    const uint8_t inquiry[6] = {0x12, 0, 0, 0, 36, 0};
    EXPECT_EQ(engine.Execute(inquiry, 6, platform::ScsiDirection::In, buffer, 36, 1),
              engine_status::kUnsupported);
}

TEST_F(UMEngineTest, EngineOverTheMailboxReportsAllZeroFramesAndRefusedCommands) {
    access.transport = BridgeAccess::Transport::UserMode;
    EngineShared shared;
    CZevEng engine(trace, access, shared, UMEngine::Options{0});
    ASSERT_EQ(engine.OpenDevice('E'), 1);
    EXPECT_FALSE(engine.IsPassThrough());
    std::vector<uint8_t> frame(65536, 0xEE);
    EXPECT_EQ(engine.zev_TxRead_1(frame.data()), engine_status::kAllZeroFrame);
    // Status 8 in the frame status block (generation 0 so far): link down.
    mailbox.Put(3072, {8});
    EXPECT_EQ(engine.zev_TxRead_1(frame.data()), engine_status::kLinkDown);
    // The mailbox carries no queue-full acknowledgement.
    EXPECT_EQ(engine.zev_RxQueueFullAck(), engine_status::kUnsupported);
    // Generation 1: an idle state answer (state 0) counts as no device.
    mailbox.Put(2560, {0});
    uint8_t answer[16];
    EXPECT_EQ(engine.zev_GetState(3, 0, answer), 0); // generation 0 so far
    EXPECT_EQ(engine.sys_TestUnitReady_1(), 0) << "ready while the mailbox answers";
}

} // namespace
} // namespace pontix
