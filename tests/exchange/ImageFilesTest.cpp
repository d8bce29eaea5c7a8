#include "exchange/ImageFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace dat {
namespace {

uint32_t Little32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= uint32_t{static_cast<uint8_t>(bytes[at + i])} << (8 * i);
    return value;
}

// Rows of three indexes are padded to four bytes: the padding must be zeros, not whatever
// the memory held before (the same picture gives the same file every time).
TEST(EncodeIndexedPicture, ABitmapsRowPaddingIsZeros) {
    constexpr int Width = 3;
    constexpr int Height = 2000;
    const std::vector<uint8_t> indexes(size_t{Width} * Height, 7);
    const Palette palette{};
    for (int attempt = 0; attempt < 4; ++attempt) {
        {
            // Memory the picture's rows may be given next, left full of ones.
            std::vector<uint8_t> used(size_t{4} * Height, 0xFF);
            ASSERT_EQ(used.back(), 0xFF);
        }
        const std::string file = EncodeIndexedPicture(PictureFormat::Bmp, Width, Height, indexes, palette);
        ASSERT_GT(file.size(), 54u);
        ASSERT_EQ(static_cast<uint8_t>(file[28]), 8); // bits a pixel
        const uint32_t pixels = Little32(file, 10);
        ASSERT_EQ(file.size(), pixels + size_t{4} * Height);
        for (int row = 0; row < Height; ++row) {
            ASSERT_EQ(static_cast<uint8_t>(file[pixels + size_t{4} * row + 2]), 7) << row;
            ASSERT_EQ(static_cast<uint8_t>(file[pixels + size_t{4} * row + 3]), 0) << "row " << row;
        }
    }
}

} // namespace
} // namespace dat
