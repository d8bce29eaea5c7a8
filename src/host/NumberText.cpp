/*
 * Formats whole numbers with a sign column and reads the leading number of a text in one pass from
 * left to right, without exponents.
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
        value = value * 10 + (text[at] - '0');
        sawDigit = true;
        ++at;
    }
    if (at < text.size() && text[at] == '.') {
        ++at;
        // Each further digit weighs a tenth of the one before: "2.5" gives 2 + 5 * 0.1.
        double scale = 0.1;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
            value += (text[at] - '0') * scale;
            scale /= 10;
            sawDigit = true;
            ++at;
        }
    }
    // A lone sign or point, as in "-" or ".", is no number and gives plain 0.
    if (!sawDigit)
        return 0;
    return negative ? -value : value;
}

} // namespace dat
