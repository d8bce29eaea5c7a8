/*
 * Checks the ten texts made from an image header, and that without a header all of them are empty.
 */
#include "ui/HeaderRowTexts.h"

#include <gtest/gtest.h>

namespace dat {
namespace {

TEST(HeaderRowTexts, NoPictureLeavesEveryBoxEmpty) {
    for (const QString& text : HeaderRowTexts(std::nullopt))
        EXPECT_TRUE(text.isEmpty());
}

TEST(HeaderRowTexts, RawCharactersAreLatin1AndNumbersKeepTheirForm) {
    ImageHeader header;
    header.tag = "RLEi";
    header.size = 18;
    header.name = "n\xE9\x01z"; // bytes past ASCII and below the printable ones
    // The length is given because the text holds a zero character; without it the string would end
    // after p.
    header.palette = std::string("p\0l9", 4);
    header.flags = {10, 0, 255, 7};
    header.width = 1234;
    const std::array<QString, 10> texts = HeaderRowTexts(header);
    EXPECT_EQ(texts[0], "RLEi");
    // Hexadecimal first, then decimal: 18 is 12 in hexadecimal, padded to eight digits.
    EXPECT_EQ(texts[1], "00000012( 18)");
    EXPECT_EQ(texts[2], QString::fromUtf8("n\u00E9\u0001z"));
    EXPECT_EQ(texts[3], QString(QStringLiteral("p") + QChar(0) + QStringLiteral("l9")));
    EXPECT_EQ(texts[8], "04D2( 1234)");
}

} // namespace
} // namespace dat
