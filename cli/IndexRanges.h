#pragma once

#include <string>
#include <vector>

namespace dat::cli {

// "0-4 9 12-255": ascending indexes, runs of them as ranges.
std::string IndexRanges(const std::vector<int>& indexes);

} // namespace dat::cli
