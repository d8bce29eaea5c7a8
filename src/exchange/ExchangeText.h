#pragma once

#include <string>
#include <string_view>

namespace dat {

// Entry names and other raw archive text as messages and JSON files give them.

// Raw archive text for a terminal: printable ASCII as it is, "\" as "\\", other bytes
// as "\xHH".
std::string PrintableText(std::string_view raw);

// Raw archive text as the contents of a JSON string: bytes outside printable ASCII
// as \u00XX (each byte one code point), quote and backslash escaped.
std::string JsonText(std::string_view raw);

} // namespace dat
