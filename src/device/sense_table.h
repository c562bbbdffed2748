#pragma once

#include <cstdint>

namespace pontix {

// Engine status code of a check condition, from sense key (low four bits), additional
// sense code and qualifier; 0xFFFF for a combination the bridge does not use.
uint16_t SenseToStatus(uint8_t senseKey, uint8_t asc, uint8_t ascq);

} // namespace pontix
