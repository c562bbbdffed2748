#pragma once

#include <string>

namespace pontix::tools {

// The general help text, and the help of one command (empty for an unknown command).
std::string GeneralHelp();
std::string CommandHelp(const std::string& command);

} // namespace pontix::tools
