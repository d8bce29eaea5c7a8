#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dat {

// A number as the editor shows it: decimal, with one leading blank when not negative
// (17 shows as " 17", -3 as "-3").
std::string NumberText(int64_t value);

// A text read as a number: its leading number, leading blanks skipped, 0 when the text
// does not start with one (" 17" -> 17, "12abc" -> 12, "Text3" -> 0, "-2.5" -> -2.5).
double ReadNumber(std::string_view text);

// "0-4 9 12-255": ascending indexes, runs of them as ranges.
std::string IndexRanges(const std::vector<int>& indexes);

} // namespace dat
