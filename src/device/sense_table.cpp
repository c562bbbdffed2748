#include "device/sense_table.h"

#include "device/engine_status.h"

namespace pontix {

namespace {
struct SenseRow {
    uint8_t key, asc, ascq;
    uint16_t code;
};

constexpr SenseRow kSenseTable[] = {
    {0, 0x00, 0x00, 4},  {0, 0x00, 0x02, 2},  {2, 0x3A, 0x00, 5},  {5, 0x20, 0x00, 6},
    {5, 0x24, 0x00, 7},  {6, 0x28, 0x00, 8},  {6, 0x3F, 0x0E, 9},  {7, 0x27, 0x00, 16},
    {9, 0x80, 0x00, 10}, {9, 0x81, 0x00, 11}, {9, 0x82, 0x00, 15}, {9, 0x83, 0x00, 18},
    {9, 0x84, 0x00, 13}, {9, 0x85, 0x00, 19}, {9, 0x86, 0x00, 14}, {9, 0x87, 0x00, 23},
    {9, 0x88, 0x00, 24}, {9, 0x89, 0x00, 25}, {9, 0x90, 0xA3, 29}, {9, 0x91, 0x90, 26},
    {9, 0x91, 0x91, 27},
};
} // namespace

uint16_t SenseToStatus(uint8_t senseKey, uint8_t asc, uint8_t ascq) {
    const uint8_t key = senseKey & 0x0F;
    for (const SenseRow& row : kSenseTable) {
        if (row.key == key && row.asc == asc && row.ascq == ascq)
            return row.code;
    }
    return engine_status::kUnknownSense;
}

} // namespace pontix
