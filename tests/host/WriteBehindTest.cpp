#include "host/WriteBehind.h"

#include "host/DatError.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace dat {
namespace {

std::vector<uint8_t> Piece(char c, size_t size) {
    return std::vector<uint8_t>(size, static_cast<uint8_t>(c));
}

// Many more pieces than buffers: every one arrives, once, with its bytes and offset,
// and in the order put.
TEST(WriteBehind, WritesEveryPieceInOrderWithFewBuffers) {
    std::vector<std::pair<int64_t, std::string>> written;
    {
        WriteBehind behind([&](int64_t at, std::string_view bytes) { written.emplace_back(at, bytes); }, 2);
        for (int k = 0; k < 50; ++k)
            behind.put(1000 - 10 * k, Piece(static_cast<char>('a' + k % 26), static_cast<size_t>(1 + k)));
        behind.finish();
    }
    ASSERT_EQ(written.size(), 50u);
    for (int k = 0; k < 50; ++k) {
        EXPECT_EQ(written[k].first, 1000 - 10 * k);
        EXPECT_EQ(written[k].second,
                  std::string(static_cast<size_t>(1 + k), static_cast<char>('a' + k % 26)));
    }
}

// The first failure reaches finish(); nothing is written after it.
TEST(WriteBehind, AFailedWriteIsThrownByFinishAndStopsTheRest) {
    int calls = 0;
    WriteBehind behind([&](int64_t, std::string_view) {
        if (++calls == 3)
            throw DatError("disk full");
    });
    for (int k = 0; k < 20; ++k)
        behind.put(k, Piece('x', 4));
    EXPECT_THROW(
        {
            try {
                behind.finish();
            } catch (const DatError& error) {
                EXPECT_STREQ(error.what(), "disk full");
                throw;
            }
        },
        DatError);
    EXPECT_EQ(calls, 3);
}

} // namespace
} // namespace dat
