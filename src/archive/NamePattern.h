#pragma once

#include <string_view>

namespace dat {

// Shell patterns over entry names, as modders type them on a command line: "*" any run of
// characters, "?" one character, "[...]" one of a set ("[a-c]" a range, "[!...]" or "[^...]"
// none of it). Names are raw bytes; case counts, as it does for names typed in full.

// Whether text holds one of the pattern characters "*", "?" or "[".
bool IsNamePattern(std::string_view text);

// Whether name matches pattern as a whole. A "[" without its "]" stands for itself.
bool MatchesNamePattern(std::string_view pattern, std::string_view name);

} // namespace dat
