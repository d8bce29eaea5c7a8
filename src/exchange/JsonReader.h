#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dat {

// Just enough JSON for the files read back (export-all's manifest, a sprite
// sheet's atlas): objects, arrays, strings, whole numbers, true, false and null, nested at
// most a few levels.
struct JsonField;
struct JsonValue {
    enum class Kind { Null, Boolean, Number, String, Array, Object };
    Kind kind = Kind::Null;
    std::string text;              // String: raw bytes
    int64_t number = 0;            // Number
    bool wholeNumber = true;       // Number: no fraction or exponent, within range
    std::vector<JsonValue> items;  // Array
    std::vector<JsonField> fields; // Object; a vector may hold a type not yet complete, a pair may not

    const JsonValue* field(std::string_view key) const;
};

struct JsonField {
    std::string name;
    JsonValue value;
};

// Parses text as one JSON value. A fault throws DatError "FILENAME: not WHAT: why at byte N";
// more than maxValues values are refused before they take memory. A string's \u00XX is the
// byte XX (archive names are bytes); a higher code point is refused.
JsonValue ParseJson(std::string_view text, std::string_view fileName, std::string_view what, int maxValues);

} // namespace dat
