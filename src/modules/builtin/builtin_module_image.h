#pragma once

#include <span>

namespace pontix {

// The bytes of the built-in module QRN001.DLL, as this build made it.
std::span<const unsigned char> BuiltInModuleImage();

} // namespace pontix
