#include "archive/NamePattern.h"

#include <cstddef>

namespace dat {

namespace {

// Matches the set that starts at pattern[at] == '[' against c. Returns the position after
// the closing "]", or 0 when the set is not closed (then "[" is an ordinary character).
size_t MatchSet(std::string_view pattern, size_t at, unsigned char c, bool& matched) {
    size_t i = at + 1;
    const bool negated = i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^');
    if (negated)
        ++i;
    bool found = false;
    bool first = true;
    for (; i < pattern.size(); ++i, first = false) {
        const auto low = static_cast<unsigned char>(pattern[i]);
        if (low == ']' && !first) {
            matched = found != negated;
            return i + 1;
        }
        if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
            const auto high = static_cast<unsigned char>(pattern[i + 2]);
            found = found || (low <= c && c <= high);
            i += 2;
        } else {
            found = found || low == c;
        }
    }
    return 0;
}

} // namespace

bool IsNamePattern(std::string_view text) {
    return text.find_first_of("*?[") != std::string_view::npos;
}

bool MatchesNamePattern(std::string_view pattern, std::string_view name) {
    // Iterative matching with one remembered star: linear in practice, never exponential.
    size_t p = 0;
    size_t n = 0;
    size_t starP = std::string_view::npos;
    size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size()) {
            const char token = pattern[p];
            if (token == '*') {
                starP = p++;
                starN = n;
                continue;
            }
            if (token == '?') {
                ++p;
                ++n;
                continue;
            }
            if (token == '[') {
                bool matched = false;
                if (const size_t after = MatchSet(pattern, p, static_cast<unsigned char>(name[n]), matched)) {
                    if (matched) {
                        p = after;
                        ++n;
                        continue;
                    }
                } else if (name[n] == '[') {
                    ++p;
                    ++n;
                    continue;
                }
            } else if (token == name[n]) {
                ++p;
                ++n;
                continue;
            }
        }
        if (starP == std::string_view::npos)
            return false;
        p = starP + 1; // let the last star take one more character
        n = ++starN;
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace dat
