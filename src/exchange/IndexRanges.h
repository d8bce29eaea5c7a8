#pragma once

#include <string>
#include <vector>

namespace dat {

// "0-4 9 12-255": ascending indexes, runs of them as ranges.
std::string IndexRanges(const std::vector<int>& indexes);

} // namespace dat
