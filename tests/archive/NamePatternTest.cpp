/*
 * Tries shell-like name patterns against entry names, one pair at a time. A pattern must cover the
 * whole name, and case counts. IsNamePattern only tells whether a text holds pattern characters at
 * all.
 */
#include "archive/NamePattern.h"

#include <gtest/gtest.h>

#include <string>

namespace dat {
namespace {

struct PatternCase {
    const char* pattern;
    const char* name;
    bool matches;
};

TEST(NamePattern, MatchesAsTheShellDoes) {
    // Two cases go against first sight: a closing bracket placed first in a set is an ordinary
    // member of it, and an opening bracket that is never closed stands for itself.
    const PatternCase cases[] = {
        {"u0*RLEi", "u000RLEi", true},
        {"u0*RLEi", "u100RLEi", false},
        {"*RLEi", "warmRLEi", true},
        {"*RLEi", "warmCPal", false},
        {"u01?RLEi", "u011RLEi", true},
        {"u01?RLEi", "u01RLEi", false},
        {"u0[0-2]?RLEi", "u021RLEi", true},
        {"u0[0-2]?RLEi", "u031RLEi", false},
        {"u0[!0-2]?RLEi", "u031RLEi", true},
        {"u0[^0]*", "u000RLEi", false},
        {"[]x]*", "]abc", true},
        {"a[b", "a[b", true},
        {"a[b", "ab", false},
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
        {"a*b*c", "axxbyyc", true},
        {"a*b*c", "axxbyy", false},
        {"U0*", "u000RLEi", false},
        {"**?", "x", true},
        {"*a", "aaaa", true},
        {"\xff*",
         "\xff"
         "abc",
         true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesNamePattern(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
}

TEST(NamePattern, LongStarPatternsStayLinear) {
    // A backtracking matcher would take 2^30 steps here.
    const std::string pattern = std::string(30, '*') + "b";
    // With no b in the name, the matcher can say no only once every way to share out the letters
    // is ruled out.
    EXPECT_FALSE(MatchesNamePattern(pattern, std::string(10000, 'a')));
}

TEST(NamePattern, PatternCharacters) {
    EXPECT_TRUE(IsNamePattern("u0*"));
    EXPECT_TRUE(IsNamePattern("u0?"));
    EXPECT_TRUE(IsNamePattern("u[01]"));
    EXPECT_FALSE(IsNamePattern("u000RLEi"));
}

} // namespace
} // namespace dat
