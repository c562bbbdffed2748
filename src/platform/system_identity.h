#pragma once

#include <string>

namespace pontix::platform {

// The computer's name as other machines see it (the host name, at most 260 characters);
// empty when the system cannot tell.
std::string ComputerName();

} // namespace pontix::platform
