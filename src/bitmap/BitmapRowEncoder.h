#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace dat {

// Longest run EncodeBitmapRow writes, and longest literal group.
inline constexpr int BitmapRowMaxRun = 125;
inline constexpr int BitmapRowMaxGroup = 126;

// One row record (two-byte big-endian length L = code bytes + 2, then the codes) for
// the palette indexes of one row, left to right. Equal stretches are cut into runs of
// at most 125; a run of index 255 is an escape run (255, n), another run of two or more
// a run code (n, v); directly following single pixels other than 255 form literal
// groups (128 + m, then m indexes) of at most 126. Rows of 1..32767 pixels.
std::string EncodeBitmapRow(std::span<const uint8_t> row);

// The same record written to record, which has room for BitmapRowRecordRoom(row.size())
// bytes; gives the record's length.
size_t EncodeBitmapRowInto(std::span<const uint8_t> row, uint8_t* record);
inline constexpr size_t BitmapRowRecordRoom(size_t pixels) {
    return 2 * pixels + 2;
}

} // namespace dat
