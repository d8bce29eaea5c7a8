/*
 * Writes a list of numbers as space-separated text, folding runs of consecutive numbers.
 */
#include "exchange/IndexRanges.h"

namespace dat {

std::string IndexRanges(const std::vector<int>& indexes) {
    std::string text;
    for (size_t i = 0; i < indexes.size();) {
        size_t last = i;
        while (last + 1 < indexes.size() && indexes[last + 1] == indexes[last] + 1)
            ++last;
        if (!text.empty())
            text += ' ';
        text += std::to_string(indexes[i]);
        // A run of one stays a bare number: 3, 4, 7 gives "3-4 7".
        if (last > i)
            text += '-' + std::to_string(indexes[last]);
        i = last + 1;
    }
    return text;
}

} // namespace dat
