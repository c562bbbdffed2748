#pragma once

#include "platform/bridge_sim_wire.h"
#include "sim/fault_spec.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace pontix::sim {

// Speed of the simulated bus: 13 packets of 512 bytes per 125 us microframe.
inline constexpr uint64_t kUsb2BytesPerSecond = 53248000;

struct SimulatorConfig {
    size_t queueFrames = 512;             // frames each direction holds
    uint64_t bytesPerSecond = 0;          // each direction; 0 = unlimited
    uint32_t commandCostUs = 0;           // fixed cost of every command on the bus
    uint32_t generation = 1;              // firmware generation the identify answer reports
    uint32_t capacityKb = 2048;           // size of the bridge's disk unit
    bool flash = true;                    // false: a model without flash that offers a virtual CD
    std::string inquiryVendor = "Pontix"; // vendor field of the standard INQUIRY answer
};

// Counters of one port.
struct PortStats {
    uint64_t commands = 0;
    uint64_t identifies = 0; // F0 00: the bridge was asked who it is
    uint64_t framesWritten = 0, framesRead = 0;
    uint64_t bytesWritten = 0, bytesRead = 0;
    uint64_t faults[7] = {};
    // The virtual CD of a model without flash: the image size the last description block
    // gave (F0 1B), and the image blocks uploaded (F0 10) with the sum of their bytes.
    uint64_t cdDescriptions = 0;
    uint32_t cdDescribedBlocks = 0;
    uint64_t cdUploadedBlocks = 0;
    uint64_t cdUploadedByteSum = 0;
    // How long frames for this port waited in the bridge, from the other port's write to
    // this port's read: the last one, and the longest since the waits were last taken.
    uint64_t lastFrameWaitUs = 0;
    uint64_t longestFrameWaitUs = 0;
};

// The bridge firmware model: two ports, A (site 0) and B (site 1), a bounded queue of
// 64 KB frames in each direction, presence and link time-out, the state answers, the
// vendor, identify, LUN and virtual CD commands, the mailbox of the user-mode engine,
// switchable faults and a bus speed. Thread-safe; one object serves both ports.
class BridgeSimulator {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr uint32_t kFrameSize = 65536;

    // What a command produced: the answer, the data-in bytes (in `data`), when the bus
    // lets it complete, and whether the host's connection must drop (an unplug).
    struct Outcome {
        platform::simwire::Answer answer;
        Clock::time_point readyAt;
        bool dropConnection = false;
    };

    explicit BridgeSimulator(SimulatorConfig config = {});

    // Host connections of a port come and go; a port without any is detached.
    void Attach(int port);
    void Detach(int port);

    // One request from port's host. `data` holds the data-out bytes on entry and the
    // data-in bytes on return (it may be swapped with a recycled buffer).
    Outcome Execute(int port, const platform::simwire::Request& request,
                    std::vector<uint8_t>& data);

    // Run-time switches.
    void AddFault(const FaultSpec& spec);
    void ClearFaults();
    void SetNetworkMode(int port, bool on);
    void Unplug(int port, uint32_t forMs); // 0: until Replug
    void Replug(int port);
    bool IsPlugged(int port);
    // Increments when a port is unplugged; connections of an older epoch must close.
    uint32_t PlugEpoch(int port);
    // Queues an indication (state 2, 3, 9, 10 or 11 with its argument bytes) for a port.
    void Indicate(int port, uint8_t state, std::array<uint8_t, 6> arguments = {});
    void SetRate(uint64_t bytesPerSecond);

    bool IsPresent(int port);
    // The link time-out the port's host set last (control function 4).
    uint32_t LinkTimeoutMs(int port);
    PortStats Stats(int port);
    std::string StatsText();
    // The frame waits of both ports; the longest waits start again from zero.
    std::string TakeFrameWaitsText();

private:
    struct Indication {
        uint8_t state;
        std::array<uint8_t, 6> arguments;
    };
    struct Fault {
        FaultSpec spec;
        std::mt19937_64 random;
    };
    struct Port {
        int connections = 0;
        bool present = false;
        bool plugged = true;
        uint32_t epoch = 0;
        Clock::time_point replugAt{};
        bool replugTimed = false;
        Clock::time_point downUntil{};
        Clock::time_point lastCommand{};
        uint32_t linkTimeoutMs = 8000;
        bool networkMode = false;
        bool lostPending = false;
        bool preferFrames = true;
        std::deque<Indication> indications;
        std::vector<uint8_t> lastServed;
        Clock::time_point busFreeAt{};
        // Mailbox state.
        std::array<uint8_t, 512> statusBlock{};
        std::vector<uint8_t> statusData;
        uint8_t frameStatus = 0;
        PortStats stats;
    };

    // Vendor and standard commands; returns the engine-level code (0 success, a sense
    // code, or 0xFFFF transport failure) through the answer.
    void Command(int port, const platform::simwire::Request& request, std::vector<uint8_t>& data,
                 Outcome& outcome, bool mailbox);
    void StateAnswer(int port, uint16_t announce, uint8_t* out);
    void FrameWrite(int port, std::vector<uint8_t>& data, Outcome& outcome, bool mailbox);
    void FrameRead(int port, std::vector<uint8_t>& data, Outcome& outcome, bool mailbox);
    void Mailbox(int port, const platform::simwire::Request& request, std::vector<uint8_t>& data,
                 Outcome& outcome);
    void Identify(int port, uint8_t* out, uint32_t length);
    void LunTable(uint8_t* out);
    bool Strikes(int port, FaultKind kind, FaultDirection direction);
    bool OtherPresent(int port, Clock::time_point now);
    void Refresh(int port, Clock::time_point now);
    void Charge(int port, uint64_t bytes, Outcome& outcome, Clock::time_point now);
    uint8_t DeviceStatus(uint16_t code) const;

    std::mutex m_lock;
    SimulatorConfig m_config;
    Port m_ports[2];
    std::deque<std::vector<uint8_t>> m_queues[2]; // frames waiting for port i
    std::deque<Clock::time_point> m_queuedAt[2];  // when each of them entered the bridge
    std::vector<Fault> m_faults;
    std::vector<std::vector<uint8_t>> m_spare;
};

} // namespace pontix::sim
