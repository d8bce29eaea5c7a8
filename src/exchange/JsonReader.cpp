/*
 * Parses one JSON text into a tree of JsonValue by recursive descent, with a single cursor that
 * moves forward over the text. The first character of a value decides how it is read, and objects
 * and arrays call the parser again one level deeper. Depth and number of values are checked as
 * values are met, before they are stored. Faults end in one function that throws with the cursor's
 * position, so a caller gets a complete tree or an exception.
 */
#include "exchange/JsonReader.h"

#include "host/DatError.h"

#include <charconv>

namespace dat {

// A linear search in which the first of two equal keys wins. The pointer aims into fields, so it
// lasts only as long as they stay unchanged. A value that is no object has no fields and gives
// null.
const JsonValue* JsonValue::field(std::string_view key) const {
    for (const JsonField& item : fields)
        if (item.name == key)
            return &item.value;
    return nullptr;
}

namespace {

// Good for one parse, since the cursor and the value count start at zero and are not reset. It
// holds views of the text and the names, so these must outlive it.
class JsonReader {
public:
    JsonReader(std::string_view text, std::string_view fileName, std::string_view what, int maxValues)
        : text_(text), fileName_(fileName), what_(what), maxValues_(maxValues) {}

    JsonValue document() {
        JsonValue value = parse(0);
        skipSpace();
        if (at_ != text_.size())
            fail("text follows the manifest's object");
        return value;
    }

private:
    // The outermost value has depth 0, so nine levels pass and a tenth fails. This bounds the
    // stack the recursion uses.
    static constexpr int MaxDepth = 8;

    // The position counts from 1. Where the reader has already stepped past the offending
    // character, it is that of the byte after it.
    [[noreturn]] void fail(const std::string& why) const {
        throw DatError(std::string(fileName_) + ": not " + std::string(what_) + ": " + why + " at byte " +
                       std::to_string(at_ + 1));
    }

    void skipSpace() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }

    bool take(char c) {
        skipSpace();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    void expect(char c) {
        if (!take(c))
            fail(std::string("'") + c + "' expected");
    }

    JsonValue parse(int depth) {
        if (depth > MaxDepth)
            fail("nested too deeply");
        // Containers count as well as what they hold: [1,2] takes three values.
        if (++values_ > maxValues_)
            fail("more values than a manifest holds");
        skipSpace();
        if (at_ >= text_.size())
            fail("the text ends early");
        JsonValue value;
        const char c = text_[at_];
        if (c == '{') {
            ++at_;
            value.kind = JsonValue::Kind::Object;
            if (take('}'))
                return value;
            // A comma must be followed by another key, so an object ending in ",}" fails in
            // string(). Arrays behave alike, as parse() finds no value at the bracket.
            do {
                skipSpace();
                std::string key = string();
                expect(':');
                value.fields.push_back({std::move(key), parse(depth + 1)});
            } while (take(','));
            expect('}');
        } else if (c == '[') {
            ++at_;
            value.kind = JsonValue::Kind::Array;
            if (take(']'))
                return value;
            do
                value.items.push_back(parse(depth + 1));
            while (take(','));
            expect(']');
        } else if (c == '"') {
            value.kind = JsonValue::Kind::String;
            value.text = string();
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            value.kind = JsonValue::Kind::Number;
            number(value);
        } else if (word("true") || word("false")) {
            // Only the kind is kept: true and false give the same JsonValue.
            value.kind = JsonValue::Kind::Boolean;
        } else if (word("null")) {
            value.kind = JsonValue::Kind::Null;
        } else {
            fail("a value expected");
        }
        return value;
    }

    // substr stops at the end of the text, so a cut-off word compares unequal instead of being
    // read past the end. What follows the word is left to the caller.
    bool word(std::string_view w) {
        if (text_.substr(at_, w.size()) != w)
            return false;
        at_ += w.size();
        return true;
    }

    void number(JsonValue& value) {
        const size_t start = at_;
        if (text_[at_] == '-')
            ++at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
            ++at_;
        // The digits end here; the next loop swallows a fraction or exponent without checking its
        // form. For 12 both scans stop at the same place and the number is whole; for 1.5 number
        // becomes 1 and wholeNumber false, so callers must test wholeNumber before they use
        // number.
        const size_t integerEnd = at_;
        while (at_ < text_.size() &&
               (text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E' || text_[at_] == '+' ||
                text_[at_] == '-' || (text_[at_] >= '0' && text_[at_] <= '9')))
            ++at_;
        // Digits beyond the range of int64_t leave number at 0 and clear wholeNumber; they do not
        // throw.
        auto [end, error] = std::from_chars(text_.data() + start, text_.data() + integerEnd, value.number);
        value.wholeNumber = error == std::errc{} && end == text_.data() + integerEnd && integerEnd == at_;
        if (integerEnd == start || (integerEnd == start + 1 && text_[start] == '-'))
            fail("a number expected");
    }

    int hexDigit(char c) const {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // The cursor must stand on the opening quote, as white space is not skipped here. Bytes
    // outside escapes are copied unchanged, whatever their encoding.
    std::string string() {
        if (at_ >= text_.size() || text_[at_] != '"')
            fail("a string expected");
        ++at_;
        std::string bytes;
        while (true) {
            if (at_ >= text_.size())
                fail("a string runs to the end of the text");
            const char c = text_[at_++];
            if (c == '"')
                return bytes;
            if (static_cast<unsigned char>(c) < 0x20)
                fail("a control character inside a string");
            if (c != '\\') {
                bytes += c;
                continue;
            }
            if (at_ >= text_.size())
                fail("a string runs to the end of the text");
            const char escaped = text_[at_++];
            switch (escaped) {
            case '"':
            case '\\':
            case '/':
                bytes += escaped;
                break;
            case 'b':
                bytes += '\b';
                break;
            case 'f':
                bytes += '\f';
                break;
            case 'n':
                bytes += '\n';
                break;
            case 'r':
                bytes += '\r';
                break;
            case 't':
                bytes += '\t';
                break;
            case 'u': {
                int code = 0;
                for (int i = 0; i < 4; ++i) {
                    // The end of the text counts as a bad digit, so a cut-off escape is not read
                    // past the end.
                    const int digit = at_ < text_.size() ? hexDigit(text_[at_]) : -1;
                    if (digit < 0)
                        fail("\\u must be followed by four hex digits");
                    code = code * 16 + digit;
                    ++at_;
                }
                // Archive names are bytes: \u00XX stands for the byte XX.
                if (code > 0xFF)
                    fail("\\u escapes stand for single bytes (\\u0000 to \\u00FF)");
                bytes += static_cast<char>(code);
                break;
            }
            default:
                fail(std::string("unknown escape \\") + escaped);
            }
        }
    }

    std::string_view text_;
    std::string_view fileName_;
    std::string_view what_;
    int maxValues_;
    size_t at_ = 0;
    int values_ = 0;
};

} // namespace

JsonValue ParseJson(std::string_view text, std::string_view fileName, std::string_view what, int maxValues) {
    return JsonReader(text, fileName, what, maxValues).document();
}

} // namespace dat
