#pragma once

#include <string>

namespace pontix {

// The SHA-256 digest of a file as text: each of the 32 bytes as two lower-case hex digits
// followed by a blank (96 characters). Empty when the file cannot be read.
std::string Sha256DigestText(const std::string& nativePath);

} // namespace pontix
