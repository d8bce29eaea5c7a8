#include "FieldAccess.h"

#include "archive/ByteReader.h"

#include <limits>

namespace dat {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

} // namespace

void ReadField(const FileChannel& file, int32_t& position, int count, uint32_t& value, std::string& hexText,
               std::string& rawText) {
    value = 0;
    hexText.clear();
    rawText.clear();
    if (count <= 0)
        return;
    rawText = file.read(position, count);
    // The low 32 bits: a longer field keeps its last four bytes' number.
    value = static_cast<uint32_t>(ByteReader(rawText).bigEndian(count));
    hexText.reserve(rawText.size() * 2);
    for (char character : rawText) {
        const auto byte = static_cast<uint8_t>(character);
        hexText += HexDigits[byte >> 4];
        hexText += HexDigits[byte & 0x0F];
    }
    // Positions never wrap: a field read at the very top of the range stops there.
    const int64_t next = int64_t{position} + count;
    position = next > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                          : static_cast<int32_t>(next);
}

std::string LongToBytes(int64_t number) {
    const auto bits = static_cast<uint32_t>(static_cast<uint64_t>(number) & 0xFFFFFFFFu);
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>((bits >> (8 * (3 - i))) & 0xFFu);
    return bytes;
}

} // namespace dat
