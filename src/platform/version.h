#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Version numbers as four 16-bit parts (FileVersion, ProductVersion).
namespace pontix::platform {

using VersionQuad = std::array<uint16_t, 4>;

// This program's version (the project version, fourth part 0).
VersionQuad ProgramVersion();

// A version text of comma-separated parts ("6, 6, 11, 0"): at most four parts, each read
// as a decimal number after leading blanks up to the first other character; missing
// parts are 0, and a text without a comma gives 0.0.0.0.
VersionQuad ParseVersionQuad(std::string_view text);

// The version as one 64-bit number, the first part highest (for comparisons).
uint64_t VersionNumber(const VersionQuad& version);

} // namespace pontix::platform
