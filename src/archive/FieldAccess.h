#pragma once

#include "host/FileChannel.h"

#include <cstdint>
#include <string>

namespace dat {

// Reads count bytes at the 1-based position and hands them back three ways: the
// unsigned big-endian value, two uppercase hex digits per byte ("04D2") and the raw
// bytes, one character each. The position advances by count; the outputs are cleared
// first, so a caller may reuse them across calls. Bytes past the end of the file read
// as 0. The value holds the last four bytes' number for longer fields (only 1-, 2- and
// 4-byte values are ever used). A count of 0 or below reads nothing.
void ReadField(const FileChannel& file, int32_t& position, int count, uint32_t& value, std::string& hexText,
               std::string& rawText);

// The 4-byte big-endian text of a number (0 .. 2^31 - 1 in use); larger or negative
// numbers keep their low 32 bits.
std::string LongToBytes(int64_t number);

} // namespace dat
