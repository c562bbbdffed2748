// The simulator's handling of host requests: header decoding, then the firmware model
// acting on whatever CDB, mailbox offset and data a host sends.
#include "platform/bridge_sim_wire.h"
#include "sim/bridge_simulator.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace wire = pontix::platform::simwire;
    pontix::sim::SimulatorConfig config;
    config.queueFrames = 4;
    pontix::sim::BridgeSimulator simulator(config);
    simulator.Attach(0);
    simulator.Attach(1);
    // Several requests back to back, as on a connection.
    size_t at = 0;
    while (size - at >= wire::kRequestSize + 1) {
        const int port = data[at] & 1;
        ++at;
        wire::Request request;
        if (!wire::DecodeRequest({data + at, wire::kRequestSize}, request))
            return 0;
        at += wire::kRequestSize;
        std::vector<uint8_t> payload(request.OutgoingBytes(), 0);
        const size_t available = std::min(payload.size(), size - at);
        std::copy(data + at, data + at + available, payload.begin());
        at += available;
        auto outcome = simulator.Execute(port, request, payload);
        // What the server would send back must be within what the data holds.
        if (wire::IncomingBytes(request, outcome.answer) > payload.size() &&
            !outcome.dropConnection)
            __builtin_trap();
        uint8_t answer[wire::kAnswerSize];
        wire::EncodeAnswer(outcome.answer, answer);
        wire::Answer back;
        wire::DecodeAnswer(answer, request, back);
    }
    return 0;
}
