#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pontix::sim {

enum class FaultKind {
    TornFrame,
    ReadTimeout,
    RepeatFrame,
    WriteRetry,
    LostFrame,
    LinkDown,
    Unplug
};

// Which host commands a fault may hit.
enum class FaultDirection { Read = 1, Write = 2, Both = 3 };

// One switchable fault: on which ports and directions it strikes, how often (a chance per
// eligible command) and with which seed, so that every run repeats exactly.
struct FaultSpec {
    FaultKind kind = FaultKind::TornFrame;
    bool onPort[2] = {true, true};
    FaultDirection direction = FaultDirection::Read;
    double rate = 0.05;
    uint64_t seed = 1;
    uint32_t durationMs = 300; // link down / unplugged for this long
};

// Parses "KIND[,port=A|B|both][,dir=read|write|both][,rate=R][,seed=N][,ms=N]" where
// KIND is torn, read-timeout, repeat, write-retry, lost, link-down or unplug.
std::optional<FaultSpec> ParseFaultSpec(std::string_view text, std::string& error);

const char* FaultKindName(FaultKind kind);

} // namespace pontix::sim
