/*
 * Runs tables of cases through the writing of numbers, where a blank stands in place of a minus
 * sign, and through the reading of a leading number from text.
 */
#include "host/NumberText.h"

#include <gtest/gtest.h>

namespace dat {
namespace {

TEST(NumberText, PutsOneBlankBeforeNumbersThatAreNotNegative) {
    const std::pair<int64_t, const char*> cases[] = {
        {0, " 0"}, {17, " 17"}, {1234, " 1234"}, {-3, "-3"}, {2147483647, " 2147483647"}};
    for (auto [value, text] : cases)
        EXPECT_EQ(NumberText(value), text) << value;
}

TEST(ReadNumber, TakesTheLeadingNumberAfterBlanks) {
    // Text without a leading number, such as "-" or "abc12", gives 0 instead of an error.
    const std::pair<const char*, double> cases[] = {
        {" 17", 17}, {"17", 17},     {"   255", 255}, {"12abc", 12}, {"Text3", 0}, {"", 0},
        {"-4", -4},  {"2.75", 2.75}, {" 3.9x", 3.9},  {"abc12", 0},  {"-", 0},     {"  .5", 0.5}};
    for (auto [text, value] : cases)
        EXPECT_DOUBLE_EQ(ReadNumber(text), value) << '"' << text << '"';
}

} // namespace
} // namespace dat
