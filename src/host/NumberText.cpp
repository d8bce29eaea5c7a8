/*
 * Formats and parses numbers by hand; unreadable text gives a value, not an error.
 */
#include "NumberText.h"

#include <cctype>
#include <cmath>

namespace dat {

std::string NumberText(int64_t value) {
    return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

double ReadNumber(std::string_view text) {
    size_t at = 0;
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (at < text.size() && isBlank(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    double value = 0;
    bool sawDigit = false;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        // Gathered in a double, so a long run of digits loses precision instead of overflowing an
        // integer.
        value = value * 10 + (text[at] - '0');
        sawDigit = true;
        ++at;
    }
    if (at < text.size() && text[at] == '.') {
        ++at;
        // The weight of the next digit: "2.75" adds 7 * 0.1, then 5 * 0.01.
        double scale = 0.1;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
            value += (text[at] - '0') * scale;
            scale /= 10;
            sawDigit = true;
            ++at;
        }
    }
    // A lone "-" or "." holds no digit and reads as 0, while ".5" and "5." are numbers.
    if (!sawDigit)
        return 0;
    return negative ? -value : value;
}

std::string IndexRanges(const std::vector<int>& indexes) {
    std::string text;
    for (size_t i = 0; i < indexes.size();) {
        size_t last = i;
        // For 0 1 2 5 the run stops at 2 and gives "0-2", then "5" follows alone. A repeated index
        // starts a new run.
        while (last + 1 < indexes.size() && indexes[last + 1] == indexes[last] + 1)
            ++last;
        if (!text.empty())
            text += ' ';
        text += std::to_string(indexes[i]);
        if (last > i)
            text += '-' + std::to_string(indexes[last]);
        i = last + 1;
    }
    return text;
}

} // namespace dat
