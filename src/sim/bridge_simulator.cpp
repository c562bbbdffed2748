#include "sim/bridge_simulator.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace pontix::sim {

using platform::ScsiDirection;
namespace wire = platform::simwire;

namespace {

// Engine-level outcomes the model produces, with the sense bytes that report them.
struct SenseCode {
    uint16_t code;
    uint8_t key, asc, ascq;
};
constexpr SenseCode kSenses[] = {
    {6, 5, 0x20, 0x00},  {7, 5, 0x24, 0x00},  {10, 9, 0x80, 0x00},
    {18, 9, 0x83, 0x00}, {23, 9, 0x87, 0x00}, {26, 9, 0x91, 0x90},
};
constexpr uint16_t kTransportTimeout = 0xF121;
constexpr uint16_t kInvalidCommand = 6;
constexpr uint16_t kInvalidField = 7;
constexpr uint16_t kLinkDown = 10;
constexpr uint16_t kReadTimeout = 18;
constexpr uint16_t kRetry = 23;
constexpr uint16_t kResendLast = 26;

constexpr uint8_t kBlockMarker[6] = {0x66, 0x11, 0x01, 0xFF, 0xFF, 0xFF};
constexpr auto kBusSlack = std::chrono::milliseconds(5);

void SetCode(wire::Answer& answer, uint16_t code) {
    answer.transportError = 0;
    answer.sense.fill(0);
    if (code == 0) {
        answer.status = 0;
        return;
    }
    if (code == kTransportTimeout) {
        answer.status = 0xFF;
        answer.transportError = 121;
        answer.transferred = 0;
        return;
    }
    answer.status = 2;
    answer.transferred = 0;
    for (const SenseCode& sense : kSenses) {
        if (sense.code == code) {
            answer.sense[0] = 0x70;
            answer.sense[2] = sense.key;
            answer.sense[7] = 10;
            answer.sense[12] = sense.asc;
            answer.sense[13] = sense.ascq;
        }
    }
}

uint16_t CodeOf(const wire::Answer& answer) {
    if (answer.transportError != 0)
        return kTransportTimeout;
    if (answer.status == 0)
        return 0;
    for (const SenseCode& sense : kSenses) {
        if (answer.sense[2] == sense.key && answer.sense[12] == sense.asc &&
            answer.sense[13] == sense.ascq)
            return sense.code;
    }
    return 1;
}

void PutBe32(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value >> 24);
    at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

bool OpenPatternValid(const std::vector<uint8_t>& data) {
    if (data.size() < 6 * 512 || data[15] != 0xDB || data[16] != 0x0A || data[29] != 'Z' ||
        data[30] != 'E')
        return false;
    for (int block = 1; block <= 5; ++block) {
        if (std::memcmp(data.data() + block * 512 + 506, kBlockMarker, 6) != 0)
            return false;
    }
    const uint8_t* source = data.data() + 512;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (data[(2 + i) * 512 + j] != (source[j] ^ source[i]))
                return false;
        }
    }
    return true;
}

} // namespace

BridgeSimulator::BridgeSimulator(SimulatorConfig config) : m_config(config) {}

void BridgeSimulator::Attach(int port) {
    std::lock_guard lock(m_lock);
    ++m_ports[port].connections;
    m_ports[port].lastCommand = Clock::now();
}

void BridgeSimulator::Detach(int port) {
    std::lock_guard lock(m_lock);
    Port& p = m_ports[port];
    if (p.connections > 0 && --p.connections == 0)
        p.present = false;
}

void BridgeSimulator::AddFault(const FaultSpec& spec) {
    std::lock_guard lock(m_lock);
    m_faults.push_back(Fault{spec, std::mt19937_64(spec.seed)});
}

void BridgeSimulator::ClearFaults() {
    std::lock_guard lock(m_lock);
    m_faults.clear();
}

void BridgeSimulator::SetNetworkMode(int port, bool on) {
    std::lock_guard lock(m_lock);
    m_ports[port].networkMode = on;
}

void BridgeSimulator::Unplug(int port, uint32_t forMs) {
    std::lock_guard lock(m_lock);
    Port& p = m_ports[port];
    p.plugged = false;
    p.present = false;
    ++p.epoch;
    p.replugTimed = forMs != 0;
    p.replugAt = Clock::now() + std::chrono::milliseconds(forMs);
}

void BridgeSimulator::Replug(int port) {
    std::lock_guard lock(m_lock);
    m_ports[port].plugged = true;
    m_ports[port].replugTimed = false;
}

bool BridgeSimulator::IsPlugged(int port) {
    std::lock_guard lock(m_lock);
    Refresh(port, Clock::now());
    return m_ports[port].plugged;
}

uint32_t BridgeSimulator::PlugEpoch(int port) {
    std::lock_guard lock(m_lock);
    return m_ports[port].epoch;
}

void BridgeSimulator::Indicate(int port, uint8_t state, std::array<uint8_t, 6> arguments) {
    std::lock_guard lock(m_lock);
    m_ports[port].indications.push_back(Indication{state, arguments});
}

void BridgeSimulator::SetRate(uint64_t bytesPerSecond) {
    std::lock_guard lock(m_lock);
    m_config.bytesPerSecond = bytesPerSecond;
}

bool BridgeSimulator::IsPresent(int port) {
    std::lock_guard lock(m_lock);
    Refresh(port, Clock::now());
    return m_ports[port].present;
}

uint32_t BridgeSimulator::LinkTimeoutMs(int port) {
    std::lock_guard lock(m_lock);
    return m_ports[port].linkTimeoutMs;
}

PortStats BridgeSimulator::Stats(int port) {
    std::lock_guard lock(m_lock);
    return m_ports[port].stats;
}

std::string BridgeSimulator::StatsText() {
    std::lock_guard lock(m_lock);
    std::ostringstream text;
    for (int port = 0; port < 2; ++port) {
        const PortStats& s = m_ports[port].stats;
        text << "port " << char('A' + port) << ": commands " << s.commands << ", frames written "
             << s.framesWritten << " (" << s.bytesWritten << " bytes), frames read " << s.framesRead
             << " (" << s.bytesRead << " bytes), queued for it " << m_queues[port].size() << "\n";
        text << "port " << char('A' + port) << " faults:";
        for (int kind = 0; kind < 7; ++kind)
            text << " " << FaultKindName(static_cast<FaultKind>(kind)) << " " << s.faults[kind];
        text << "\n";
        if (!m_config.flash)
            text << "port " << char('A' + port) << " virtual CD: descriptions " << s.cdDescriptions
                 << ", image blocks " << s.cdDescribedBlocks << ", uploaded blocks "
                 << s.cdUploadedBlocks << ", byte sum " << s.cdUploadedByteSum << "\n";
    }
    return text.str();
}

std::string BridgeSimulator::TakeFrameWaitsText() {
    std::lock_guard lock(m_lock);
    std::ostringstream text;
    for (int port = 0; port < 2; ++port) {
        PortStats& s = m_ports[port].stats;
        text << "port " << char('A' + port) << " frame wait: last " << s.lastFrameWaitUs
             << " us, longest " << s.longestFrameWaitUs << " us\n";
        s.longestFrameWaitUs = 0;
    }
    return text.str();
}

void BridgeSimulator::Refresh(int port, Clock::time_point now) {
    Port& p = m_ports[port];
    if (!p.plugged && p.replugTimed && now >= p.replugAt) {
        p.plugged = true;
        p.replugTimed = false;
    }
    if (p.present && now - p.lastCommand > std::chrono::milliseconds(p.linkTimeoutMs))
        p.present = false;
}

bool BridgeSimulator::OtherPresent(int port, Clock::time_point now) {
    const int other = 1 - port;
    Refresh(other, now);
    const Port& o = m_ports[other];
    return o.present && o.plugged && now >= o.downUntil;
}

bool BridgeSimulator::Strikes(int port, FaultKind kind, FaultDirection direction) {
    bool struck = false;
    for (Fault& fault : m_faults) {
        if (fault.spec.kind != kind || !fault.spec.onPort[port] ||
            (static_cast<int>(fault.spec.direction) & static_cast<int>(direction)) == 0)
            continue;
        // Every eligible command draws, so a run is the same for the same seed.
        const double draw = std::uniform_real_distribution<double>(0.0, 1.0)(fault.random);
        if (!struck && draw < fault.spec.rate) {
            struck = true;
            ++m_ports[port].stats.faults[static_cast<int>(kind)];
            if (kind == FaultKind::LinkDown || kind == FaultKind::Unplug) {
                Port& p = m_ports[port];
                p.present = false;
                if (kind == FaultKind::LinkDown) {
                    p.downUntil = Clock::now() + std::chrono::milliseconds(fault.spec.durationMs);
                } else {
                    p.plugged = false;
                    ++p.epoch;
                    p.replugTimed = true;
                    p.replugAt = Clock::now() + std::chrono::milliseconds(fault.spec.durationMs);
                }
            }
        }
    }
    return struck;
}

void BridgeSimulator::Charge(int port, uint64_t bytes, Outcome& outcome, Clock::time_point now) {
    Port& p = m_ports[port];
    auto cost = std::chrono::nanoseconds(uint64_t(m_config.commandCostUs) * 1000);
    if (m_config.bytesPerSecond != 0 && bytes != 0)
        cost += std::chrono::nanoseconds(bytes * 1000000000ull / m_config.bytesPerSecond);
    if (cost.count() == 0) {
        outcome.readyAt = now;
        return;
    }
    // The bus clock may lag behind by a little: the hosts' own time between commands
    // overlaps the transfers, as on a real bus, so the rate stays reachable; an idle bus
    // builds up no credit beyond that.
    const auto start = std::max(now - kBusSlack, p.busFreeAt);
    p.busFreeAt = start + cost;
    outcome.readyAt = p.busFreeAt;
}

uint8_t BridgeSimulator::DeviceStatus(uint16_t code) const {
    if (m_config.generation != 0)
        return code <= 32 ? static_cast<uint8_t>(code) : 1;
    switch (code) {
    case 0:
        return 0;
    case 8:
        return 1;
    case 5:
        return 2;
    case 6:
        return 3;
    case 11:
        return 8;
    case 15:
        return 9;
    case 18:
        return 10;
    case 13:
        return 11;
    case 19:
        return 12;
    case 14:
        return 13;
    case 26:
        return 16;
    case 27:
        return 17;
    default:
        return 18;
    }
}

BridgeSimulator::Outcome BridgeSimulator::Execute(int port, const wire::Request& request,
                                                  std::vector<uint8_t>& data) {
    Outcome outcome;
    std::lock_guard lock(m_lock);
    const auto now = Clock::now();
    outcome.readyAt = now;
    Refresh(port, now);
    Port& p = m_ports[port];
    if (!p.plugged) {
        outcome.dropConnection = true;
        outcome.answer.transportError = platform::kScsiErrorDeviceGone;
        return outcome;
    }
    ++p.stats.commands;
    p.lastCommand = now;
    if (request.kind == wire::RequestKind::Command)
        Command(port, request, data, outcome, false);
    else
        Mailbox(port, request, data, outcome);
    // Each direction of the cable has its own rate: a frame costs its bytes when it enters
    // the bridge (a write on the sending port); every command costs the fixed time.
    const bool frameWrite =
        (request.kind == wire::RequestKind::Command && request.cdb[0] == 0xD9 &&
         request.cdb[1] == 0x2A) ||
        (request.kind == wire::RequestKind::BlockWrite && request.offset == 4608);
    Charge(port, frameWrite ? request.length : 0, outcome, now);
    if (!p.plugged)
        outcome.dropConnection = true;
    return outcome;
}

void BridgeSimulator::Identify(int port, uint8_t* out, uint32_t length) {
    uint8_t answer[36] = {0x00, 0x00, 0x66, 0x22, 0x00, 3};
    static const char* const kDates[4] = {"080613", "080822", "090301", "100101"};
    std::memcpy(answer + 6, kDates[std::min<uint32_t>(m_config.generation, 3)], 6);
    answer[13] = static_cast<uint8_t>(port);
    answer[17] = m_config.flash ? 1 : 2;
    answer[21] = 0x20;
    answer[22] = 0x20;
    std::memcpy(out, answer, std::min<uint32_t>(length, sizeof answer));
}

void BridgeSimulator::LunTable(uint8_t* out) {
    std::memset(out, 0, 512);
    uint8_t* entry = out + 271;
    entry[0] = 4;
    PutBe32(entry + 5, m_config.capacityKb * 2);
    if (!m_config.flash) {
        entry += 13;
        entry[0] = 1;
        PutBe32(entry + 5, 4 * 1024);
    }
}

void BridgeSimulator::StateAnswer(int port, uint16_t announce, uint8_t* out) {
    std::memset(out, 0, 16);
    out[7] = static_cast<uint8_t>(port);
    std::memset(out + 8, 0xFF, 8);
    Port& p = m_ports[port];
    if (p.lostPending) {
        p.lostPending = false;
        out[0] = 9;
        return;
    }
    if (!p.indications.empty()) {
        const Indication indication = p.indications.front();
        p.indications.pop_front();
        out[0] = indication.state;
        std::memcpy(out + 1, indication.arguments.data(), 6);
        return;
    }
    const auto now = Clock::now();
    const int other = 1 - port;
    const size_t waiting = m_queues[port].size();
    const bool otherPresent = OtherPresent(port, now);
    const bool offer = announce > 0 && otherPresent;
    bool frames = waiting > 0;
    if (frames && offer) {
        // Traffic one way must not starve the other.
        frames = p.preferFrames;
        p.preferFrames = !p.preferFrames;
    }
    if (frames) {
        const size_t count = std::min<size_t>(waiting, 0xFFFF);
        out[0] = 5;
        out[1] = static_cast<uint8_t>(count >> 8);
        out[2] = static_cast<uint8_t>(count);
        return;
    }
    if (offer) {
        const size_t room =
            m_config.queueFrames - std::min(m_config.queueFrames, m_queues[other].size());
        if (room >= announce) {
            out[0] = 7;
            return;
        }
        if (room > 0) {
            out[0] = 6;
            return;
        }
    }
    if (m_ports[other].networkMode) {
        out[0] = 4;
    } else if (otherPresent) {
        out[0] = 4;
        out[2] = 0x7F;
    } else {
        out[0] = 0;
    }
}

void BridgeSimulator::FrameWrite(int port, std::vector<uint8_t>& data, Outcome& outcome,
                                 bool mailbox) {
    Port& p = m_ports[port];
    const int other = 1 - port;
    auto finish = [&](uint16_t code) {
        if (mailbox) {
            p.frameStatus = DeviceStatus(code);
            outcome.answer.status = 0;
            outcome.answer.transferred = kFrameSize;
        } else {
            SetCode(outcome.answer, code);
            if (code == 0)
                outcome.answer.transferred = kFrameSize;
        }
    };
    if (data.size() != kFrameSize)
        return finish(kInvalidField);
    if (Strikes(port, FaultKind::Unplug, FaultDirection::Write)) {
        outcome.dropConnection = true;
        return;
    }
    if (Strikes(port, FaultKind::LinkDown, FaultDirection::Write))
        return finish(kLinkDown);
    if (p.lostPending) {
        // The host learns of the lost frame before the bridge takes another.
        p.lostPending = false;
        return finish(kResendLast);
    }
    if (Strikes(port, FaultKind::WriteRetry, FaultDirection::Write) ||
        m_queues[other].size() >= m_config.queueFrames)
        return finish(kRetry);
    ++p.stats.framesWritten;
    p.stats.bytesWritten += kFrameSize;
    if (Strikes(port, FaultKind::LostFrame, FaultDirection::Write)) {
        p.lostPending = true;
        return finish(0);
    }
    std::vector<uint8_t> frame;
    if (!m_spare.empty()) {
        frame = std::move(m_spare.back());
        m_spare.pop_back();
    }
    frame.swap(data);
    m_queues[other].push_back(std::move(frame));
    m_queuedAt[other].push_back(Clock::now());
    finish(0);
}

void BridgeSimulator::FrameRead(int port, std::vector<uint8_t>& data, Outcome& outcome,
                                bool mailbox) {
    Port& p = m_ports[port];
    auto finish = [&](uint16_t code) {
        if (mailbox) {
            p.frameStatus = DeviceStatus(code == kTransportTimeout ? kReadTimeout : code);
            data.assign(kFrameSize, 0);
            outcome.answer.status = 0;
            outcome.answer.transferred = kFrameSize;
        } else {
            SetCode(outcome.answer, code);
        }
    };
    if (Strikes(port, FaultKind::Unplug, FaultDirection::Read)) {
        outcome.dropConnection = true;
        return;
    }
    if (Strikes(port, FaultKind::LinkDown, FaultDirection::Read))
        return finish(kLinkDown);
    auto& queue = m_queues[port];
    if (queue.empty()) {
        if (mailbox) {
            // An empty mailbox frame reads as zeros.
            p.frameStatus = 0;
            data.assign(kFrameSize, 0);
            outcome.answer.status = 0;
            outcome.answer.transferred = kFrameSize;
            return;
        }
        return finish(kReadTimeout);
    }
    if (Strikes(port, FaultKind::ReadTimeout, FaultDirection::Read))
        return finish(kTransportTimeout);
    if (!data.empty() && data.size() != kFrameSize)
        return finish(kInvalidField);
    if (Strikes(port, FaultKind::TornFrame, FaultDirection::Read)) {
        data = queue.front();
        data[kFrameSize - 20 + 8] ^= 0xA5; // the trailer copy no longer matches
    } else if (!p.lastServed.empty() &&
               Strikes(port, FaultKind::RepeatFrame, FaultDirection::Read)) {
        data = p.lastServed;
    } else {
        if (!data.empty())
            m_spare.push_back(std::move(data));
        data = std::move(queue.front());
        queue.pop_front();
        if (!m_queuedAt[port].empty()) {
            const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(
                Clock::now() - m_queuedAt[port].front());
            m_queuedAt[port].pop_front();
            p.stats.lastFrameWaitUs = static_cast<uint64_t>(waited.count());
            p.stats.longestFrameWaitUs =
                std::max(p.stats.longestFrameWaitUs, p.stats.lastFrameWaitUs);
        }
        p.lastServed = data;
        ++p.stats.framesRead;
        p.stats.bytesRead += kFrameSize;
    }
    p.frameStatus = 0;
    outcome.answer.status = 0;
    outcome.answer.transferred = kFrameSize;
}

void BridgeSimulator::Command(int port, const wire::Request& request, std::vector<uint8_t>& data,
                              Outcome& outcome, bool mailbox) {
    Port& p = m_ports[port];
    wire::Answer& answer = outcome.answer;
    const uint8_t* cdb = request.cdb.data();
    const bool in = request.direction == ScsiDirection::In;
    if (in)
        data.assign(request.length, 0);
    auto reply = [&](const void* bytes, uint32_t size) {
        const uint32_t moved = std::min<uint32_t>(size, in ? request.length : 0);
        if (moved != 0)
            std::memcpy(data.data(), bytes, moved);
        answer.status = 0;
        answer.transferred = moved;
    };
    auto good = [&] {
        answer.status = 0;
        answer.transferred = request.direction == ScsiDirection::Out ? request.length : 0;
    };
    const uint8_t op = cdb[0], sub = cdb[1], function = cdb[2];

    if (request.cdbLength == 6 && op == 0x00)
        return good();
    if (request.cdbLength == 6 && op == 0x12) {
        uint8_t inquiry[36] = {0x00, 0x80, 0x02, 0x02, 31};
        std::memset(inquiry + 8, ' ', 24);
        std::memcpy(inquiry + 8, m_config.inquiryVendor.data(),
                    std::min<size_t>(m_config.inquiryVendor.size(), 8));
        std::memcpy(inquiry + 16, "Bridge simulator", 16);
        std::memcpy(inquiry + 32, "1.00", 4);
        return reply(inquiry, 36);
    }
    if (op == 0x25) {
        uint8_t capacity[8] = {};
        PutBe32(capacity, m_config.capacityKb * 2);
        PutBe32(capacity + 4, 512);
        return reply(capacity, 8);
    }
    if (request.cdbLength != 16 || cdb[14] != 'Z' || cdb[15] != 'E')
        return SetCode(answer, kInvalidCommand);
    if (Clock::now() < p.downUntil)
        return SetCode(answer, kLinkDown);

    const uint16_t argument = static_cast<uint16_t>(cdb[3] << 8 | cdb[4]);
    uint8_t block[512] = {};
    switch (op) {
    case 0x00: // resend request of generation 3 (no command bytes at all)
        return good();
    case 0xD8:
        if (sub == 0x00) {
            switch (function) {
            case 0x01:
                block[0] = m_config.flash ? 1 : 2;
                return reply(block, 2);
            case 0x02:
                block[0] = 0x20;
                return reply(block, 8);
            case 0x03:
                StateAnswer(port, argument, block);
                return reply(block, 16);
            case 0x05: {
                const bool present =
                    OtherPresent(port, Clock::now()) && !m_ports[1 - port].networkMode;
                block[1] = present ? 0x7F : 0x00;
                return reply(block, 2);
            }
            default:
                return reply(block, 8);
            }
        }
        if (sub == 0x01) {
            if (function == 0x04)
                p.linkTimeoutMs = uint32_t(argument) * 5;
            if (function == 0x05)
                p.present = argument == 127;
            return good();
        }
        return SetCode(answer, kInvalidCommand);
    case 0xD9:
        if (sub == 0x28 && in && request.length == kFrameSize) {
            data.clear();
            FrameRead(port, data, outcome, mailbox);
            return;
        }
        if (sub == 0x2A && request.direction == ScsiDirection::Out)
            return FrameWrite(port, data, outcome, mailbox);
        if (sub == 0x39)
            return good();
        if (sub == 0x3A) {
            block[0] = static_cast<uint8_t>(port);
            std::memset(block + 1, 0xFF, 8);
            return reply(block, 9);
        }
        return SetCode(answer, kInvalidCommand);
    case 0xDA:
        if (sub == 0x28) {
            // No backing store: the virtual disk reads as zeros.
            answer.status = 0;
            answer.transferred = in ? request.length : 0;
            return;
        }
        if (sub == 0x2A)
            return good();
        return SetCode(answer, kInvalidCommand);
    case 0xDB:
        return good();
    case 0xE0:
        if (sub == 0x11) {
            LunTable(block);
            return reply(block, 512);
        }
        return good();
    case 0xE1:
        if (sub == 0x03) {
            const uint32_t lba =
                uint32_t(cdb[2]) << 24 | uint32_t(cdb[3]) << 16 | uint32_t(cdb[4]) << 8 | cdb[5];
            if (lba == 32)
                LunTable(block);
            return reply(block, 512);
        }
        return SetCode(answer, kInvalidCommand);
    case 0xF0:
        if (sub == 0x00) {
            ++p.stats.identifies;
            Identify(port, block, 36);
            return reply(block, 36);
        }
        if (sub == 0x04) {
            block[1] = static_cast<uint8_t>(port);
            return reply(block, 2);
        }
        if (sub == 0x1B && !in && data.size() >= 512) {
            ++p.stats.cdDescriptions;
            p.stats.cdDescribedBlocks = uint32_t(data[64]) << 24 | uint32_t(data[65]) << 16 |
                                        uint32_t(data[66]) << 8 | data[67];
        } else if (sub == 0x10 && !in) {
            const size_t bytes = std::min<size_t>(data.size(), request.length);
            p.stats.cdUploadedBlocks += bytes / 512;
            for (size_t i = 0; i < bytes; ++i)
                p.stats.cdUploadedByteSum += data[i];
        }
        return in ? reply(block, 0) : good();
    default:
        return SetCode(answer, kInvalidCommand);
    }
}

void BridgeSimulator::Mailbox(int port, const wire::Request& request, std::vector<uint8_t>& data,
                              Outcome& outcome) {
    Port& p = m_ports[port];
    constexpr uint64_t kCommand = 0, kStatus = 512, kState = 2560, kFrameStatus = 3072,
                       kFrame = 4608;
    outcome.answer.status = 0;
    outcome.answer.transferred = request.length;
    if (request.kind == wire::RequestKind::BlockWrite) {
        if (request.offset == kFrame)
            return FrameWrite(port, data, outcome, true);
        if (request.offset != kCommand || data.size() < 512 ||
            std::memcmp(data.data(), "USBC", 4) != 0)
            return; // plain sectors: the mailbox keeps nothing else
        wire::Request command;
        command.kind = wire::RequestKind::Command;
        command.cdbLength = 16;
        std::memcpy(command.cdb.data(), data.data() + 15, 16);
        p.statusBlock.fill(0);
        p.statusData.clear();
        const uint8_t op = command.cdb[0], sub = command.cdb[1];
        if (op == 0xDB) {
            if (sub == 0x0A && OpenPatternValid(data)) {
                p.statusBlock[0] = 0xDB;
                p.statusBlock[1] = 0x0A;
            } else if (sub != 0x0A) {
                p.statusBlock[0] = 0xDB;
                p.statusBlock[1] = sub;
            }
            return;
        }
        if (op == 0xD8 && sub == 0x00 && command.cdb[2] == 0x03) {
            StateAnswer(port, static_cast<uint16_t>(command.cdb[3] << 8 | command.cdb[4]),
                        p.statusBlock.data());
            return;
        }
        std::vector<uint8_t> payload;
        const bool out = (op == 0xF0 && sub == 0x1B) || (op == 0xDA && sub == 0x2A);
        if (out) {
            command.direction = ScsiDirection::Out;
            payload.assign(data.begin() + 512, data.end());
            command.length = static_cast<uint32_t>(payload.size());
        } else {
            command.direction = ScsiDirection::In;
            command.length = 4096;
        }
        Outcome inner;
        Command(port, command, payload, inner, true);
        const uint16_t code = CodeOf(inner.answer);
        p.statusBlock[6] = DeviceStatus(code == kTransportTimeout ? kReadTimeout : code);
        if (!out)
            p.statusData = std::move(payload);
        return;
    }
    // Block reads.
    if (request.offset == kFrame) {
        data.clear();
        FrameRead(port, data, outcome, true);
        data.resize(request.length, 0);
        outcome.answer.transferred = request.length;
        return;
    }
    data.assign(request.length, 0);
    if (data.empty())
        return; // a read of nothing: memcpy must not see the empty vector's null pointer
    if (request.offset == kStatus) {
        std::memcpy(data.data(), p.statusBlock.data(), std::min<size_t>(512, data.size()));
        if (data.size() > 512 && !p.statusData.empty())
            std::memcpy(data.data() + 512, p.statusData.data(),
                        std::min(p.statusData.size(), data.size() - 512));
    } else if (request.offset == kState) {
        uint8_t state[16];
        StateAnswer(port, 0, state);
        std::memcpy(data.data(), state, std::min<size_t>(16, data.size()));
    } else if (request.offset == kFrameStatus && !data.empty()) {
        data[0] = p.frameStatus;
    }
}

} // namespace pontix::sim
