// The simulator's text inputs: control lines, fault specifications and rates.
#include "sim/control_command.h"
#include "sim/fault_spec.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    pontix::sim::ParseControlLine(text, error);
    pontix::sim::ParseFaultSpec(text, error);
    pontix::sim::ParseRate(text);
    return 0;
}
