/*
 * Turns raw archive bytes into ASCII text, one byte at a time, for messages and for JSON strings.
 */
#include "exchange/ExchangeText.h"

#include <cstdio>

namespace dat {

std::string PrintableText(std::string_view raw) {
    std::string text;
    for (char c : raw) {
        // Through a signed char, bytes from 0x80 up would be negative and print as more than two
        // digits.
        auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            text += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7F) {
            text += c;
        } else {
            // Four characters and the terminator: byte 0x0A becomes \x0A.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        }
    }
    return text;
}

std::string JsonText(std::string_view raw) {
    std::string text;
    for (char c : raw) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            text += '\\';
            text += c;
        } else if (byte >= 0x20 && byte < 0x7F) {
            text += c;
        } else {
            char escaped[7];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", byte);
            text += escaped;
        }
    }
    return text;
}

} // namespace dat
