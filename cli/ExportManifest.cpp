/*
 * Gives exported pictures their file names, writes the manifests that describe an export, and
 * reads the pictures manifest back. Reading runs in two stages: a small recursive JSON reader
 * turns the whole text into a tree of values and settles syntax, then ParseManifest walks that
 * tree and checks kinds and ranges. Faults in either stage are thrown as DatError, so the caller
 * gets a complete Manifest or none.
 */
#include "ExportManifest.h"

#include "archive/Format.h"
#include "bitmap/PictureFileBytes.h"
#include "bitmap/StoredBitmapName.h"
#include "host/DatError.h"
#include "image/ImageHeader.h"

#include <charconv>

namespace dat::cli {

// The result depends on the order of calls, because each name given out is remembered in used_.
// Names that must match an earlier run have to be asked for in the same order.
std::string ExportFileNames::next(std::string_view entryName) {
    const std::string base = StoredBitmapBaseName(entryName);
    std::string name = base + extension_;
    // With base "A" and extension ".bmp", three calls give A.bmp, A-2.bmp and A-3.bmp. Suffixed
    // names are tested as well, so a later entry whose own base is "A-2" gets A-2-2.bmp.
    for (int copy = 2; used_.count(name); ++copy)
        name = base + "-" + std::to_string(copy) + extension_;
    used_.insert(name);
    return name;
}

// Entry counts from 0 and must be a valid index into IndexTable and EntryNames; it is not checked
// here. Width, height and flags come from the image's header in the archive, so the size is the
// stored one, without the archive's zoom.
ManifestPicture DescribeExportedPicture(const OpenedArchive& archive, int entry, const std::string& file) {
    const Document& doc = archive.doc;
    const ImageHeader header = ReadImageHeader(archive.channel, doc.IndexTable[entry].offset);
    ManifestPicture picture;
    picture.number = entry + 1; // as dat-tool lists the entries
    picture.name = doc.EntryNames[entry];
    picture.file = file;
    // An index outside the palette table, such as -1, leaves picture.palette as ManifestPicture
    // starts it.
    if (archive.shownPalette >= 0 && archive.shownPalette < doc.PaletteCount)
        picture.palette = doc.PaletteNames[static_cast<size_t>(archive.shownPalette)];
    picture.width = header.width;
    picture.height = header.height;
    for (size_t i = 0; i < 4; ++i)
        picture.flags[i] = header.flags[i];
    return picture;
}

// Puts each picture on a line of its own. ParseManifest looks fields up by these key names, so a
// key renamed here must be renamed there too.
std::string ManifestText(std::string_view archiveName, int zoom,
                         const std::vector<ManifestPicture>& pictures) {
    std::string text = "{\"archive\": \"" + JsonText(archiveName) + "\", \"zoom\": " + std::to_string(zoom) +
                       ", \"pictures\": [\n";
    for (size_t i = 0; i < pictures.size(); ++i) {
        const ManifestPicture& picture = pictures[i];
        text += "  {\"number\": " + std::to_string(picture.number) + ", \"name\": \"" +
                JsonText(picture.name) + "\", \"file\": \"" + JsonText(picture.file) + "\", \"palette\": \"" +
                JsonText(picture.palette) + "\", \"width\": " + std::to_string(picture.width) +
                ", \"height\": " + std::to_string(picture.height) + ", \"flags\": [";
        for (size_t f = 0; f < 4; ++f)
            text += (f ? ", " : "") + std::to_string(picture.flags[f]);
        // JSON allows no comma after the last item, and JsonReader refuses one: after a comma it
        // wants another value and would meet the closing bracket.
        text += i + 1 < pictures.size() ? "]},\n" : "]}\n";
    }
    // With no pictures the list is just a line break between its brackets, which JsonReader takes
    // as an empty array.
    return text + "]}\n";
}

// The list is called "entries" here, not "pictures", so ParseManifest refuses this text instead of
// taking raw chunks for pictures.
std::string RawManifestText(std::string_view archiveName, const std::vector<ManifestChunk>& chunks) {
    std::string text = "{\"archive\": \"" + JsonText(archiveName) + "\", \"entries\": [\n";
    for (size_t i = 0; i < chunks.size(); ++i) {
        const ManifestChunk& chunk = chunks[i];
        const std::string_view name = chunk.name;
        // The type is the last four characters of the name: a name of ten starts its type at index
        // 6. A shorter name is its own type, and the size test keeps the subtraction from wrapping
        // below zero.
        const std::string_view type = name.substr(name.size() >= 4 ? name.size() - 4 : 0);
        text += "  {\"number\": " + std::to_string(chunk.number) + ", \"name\": \"" + JsonText(name) +
                "\", \"type\": \"" + JsonText(type) + "\", \"file\": \"" + JsonText(chunk.file) +
                "\", \"offset\": " + std::to_string(chunk.offset) +
                ", \"length\": " + std::to_string(chunk.length);
        text += i + 1 < chunks.size() ? "},\n" : "}\n";
    }
    return text + "]}\n";
}

namespace {

// Just enough JSON for the manifest: objects, arrays, strings, whole numbers, true,
// false and null, nested at most a few levels.
struct JsonField;
// One struct serves every kind of value, and kind says which of the members below means anything.
// For a Boolean only the kind is kept, not which of the two words was read.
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

// Returns the first match, so a repeated key counts with its first value. Values other than
// objects have no fields and give null, as an absent key does. The pointer leads into this value
// and lasts only as long as it does.
const JsonValue* JsonValue::field(std::string_view key) const {
    for (const JsonField& item : fields)
        if (item.name == key)
            return &item.value;
    return nullptr;
}

// A recursive descent reader with a single position, at_, that moves forward only. It keeps views
// of the text and file name, so both must outlive it. Neither at_ nor values_ is reset, so one
// reader serves for one call of document().
class JsonReader {
public:
    JsonReader(std::string_view text, std::string_view fileName) : text_(text), fileName_(fileName) {}

    JsonValue document() {
        JsonValue value = parse(0);
        skipSpace();
        if (at_ != text_.size())
            fail("text follows the manifest's object");
        return value;
    }

private:
    // The root is read at depth 0. A number in a picture's flags is the deepest value of a
    // manifest, at depth 4: root, list, picture, flags, number. The limit also bounds the
    // recursion of parse(), and with it the stack a text can use.
    static constexpr int MaxDepth = 8;
    // A manifest has some thirteen values a picture; more than this many are no manifest,
    // and would only take memory.
    static constexpr int MaxValues = 16 * (MaxEntryCount + 1);

    [[noreturn]] void fail(const std::string& why) const {
        throw DatError(std::string(fileName_) + ": not a manifest export-all writes: " + why + " at byte " +
                       std::to_string(at_ + 1));
    }

    void skipSpace() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }

    // Skips white space even when it then returns false, so at_ may have moved up to the next byte
    // that is not white space.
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

    // Chooses the kind by the first byte after white space and leaves at_ just past the value.
    // Depth is the number of arrays and objects around it.
    JsonValue parse(int depth) {
        if (depth > MaxDepth)
            fail("nested too deeply");
        // Counted before the value is stored, containers included, so the limit holds while the
        // tree grows and not after.
        if (++values_ > MaxValues)
            fail("more values than a manifest holds");
        skipSpace();
        if (at_ >= text_.size())
            fail("the text ends early");
        JsonValue value;
        const char c = text_[at_];
        if (c == '{') {
            ++at_;
            value.kind = JsonValue::Kind::Object;
            // An empty object has to be caught here, since the loop below demands a key on each
            // pass. For the same reason a comma right before the closing brace is refused.
            if (take('}'))
                return value;
            do {
                // string() skips no white space itself and wants the quote at at_.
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
            value.kind = JsonValue::Kind::Boolean;
        } else if (word("null")) {
            value.kind = JsonValue::Kind::Null;
        } else {
            fail("a value expected");
        }
        return value;
    }

    // Moves at_ only on a match. Near the end of the text substr gives a shorter piece, which
    // cannot equal w.
    bool word(std::string_view w) {
        if (text_.substr(at_, w.size()) != w)
            return false;
        at_ += w.size();
        return true;
    }

    // Reads the integer part, then runs over any fraction or exponent without evaluating it, so
    // that at_ ends past the whole number. Callers must look at wholeNumber before they use
    // number.
    void number(JsonValue& value) {
        const size_t start = at_;
        if (text_[at_] == '-')
            ++at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
            ++at_;
        const size_t integerEnd = at_;
        while (at_ < text_.size() &&
               (text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E' || text_[at_] == '+' ||
                text_[at_] == '-' || (text_[at_] >= '0' && text_[at_] <= '9')))
            ++at_;
        auto [end, error] = std::from_chars(text_.data() + start, text_.data() + integerEnd, value.number);
        // For 12.5 the integer part ends before the point and at_ after the 5, so number is 12 but
        // wholeNumber is false. Digits too many for int64_t make from_chars report an error, which
        // clears wholeNumber too.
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

    // Reads keys and text values alike, from the opening quote to just past the closing one. Bytes
    // from 0x80 up are copied as they stand, with no check of their encoding.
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
            // Where char is signed, bytes from 0x80 up are negative and would pass for control
            // characters without the cast.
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
                    // The end of the text counts as a bad digit, so a cut-off escape fails before
                    // text_ is read out of bounds.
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
    // Index of the next unread byte, at most text_.size().
    size_t at_ = 0;
    // Runs over the whole document, not per level.
    int values_ = 0;
};

} // namespace

// Fields it does not look up, such as "archive", are ignored. Absent optional fields keep the
// defaults of Manifest and ManifestPicture.
Manifest ParseManifest(std::string_view text, std::string_view fileName) {
    const JsonValue root = JsonReader(text, fileName).document();
    const std::string where(fileName);
    auto fault = [&](const std::string& why) { return DatError(where + ": " + why); };
    // Points into root, which therefore has to live until the loop below is done.
    const JsonValue* list = root.kind == JsonValue::Kind::Object ? root.field("pictures") : nullptr;
    if (!list || list->kind != JsonValue::Kind::Array)
        throw fault("the manifest has no \"pictures\" list");
    Manifest manifest;
    if (const JsonValue* zoom = root.field("zoom")) {
        if (zoom->kind != JsonValue::Kind::Number || !zoom->wholeNumber || zoom->number < 1 ||
            zoom->number > MaxZoom)
            throw fault("\"zoom\" must be a whole number from 1 to " + std::to_string(MaxZoom));
        manifest.zoom = static_cast<int>(zoom->number);
    }
    std::vector<ManifestPicture>& pictures = manifest.pictures;
    for (size_t i = 0; i < list->items.size(); ++i) {
        const JsonValue& item = list->items[i];
        // The place in the list counted from 1, which need not equal the picture's "number".
        const std::string which = "picture " + std::to_string(i + 1) + " of the manifest";
        if (item.kind != JsonValue::Kind::Object)
            throw fault(which + " is not an object");
        // Optional means the key may be absent, which gives empty text; a key present with another
        // kind of value is still refused.
        auto textField = [&](const char* key, bool required) {
            const JsonValue* value = item.field(key);
            if (!value && !required)
                return std::string();
            if (!value || value->kind != JsonValue::Kind::String)
                throw fault(which + " has no \"" + key + "\" text");
            return value->text;
        };
        // The range is tested on the 64-bit value first, so the cast to int loses nothing.
        auto whole = [&](const JsonValue* value, const std::string& what, int64_t first, int64_t last) {
            if (value->kind != JsonValue::Kind::Number || !value->wholeNumber || value->number < first ||
                value->number > last)
                throw fault(which + ": \"" + what + "\" must be a whole number from " +
                            std::to_string(first) + " to " + std::to_string(last));
            return static_cast<int>(value->number);
        };
        ManifestPicture picture;
        picture.name = textField("name", true);
        picture.file = textField("file", true);
        picture.palette = textField("palette", false);
        if (const JsonValue* number = item.field("number"))
            picture.number = whole(number, "number", 1, 32767);
        if (const JsonValue* width = item.field("width"))
            picture.width = whole(width, "width", 0, 65535);
        if (const JsonValue* height = item.field("height"))
            picture.height = whole(height, "height", 0, 65535);
        if (const JsonValue* flags = item.field("flags")) {
            if (flags->kind != JsonValue::Kind::Array || flags->items.size() != 4)
                throw fault(which + ": \"flags\" must be a list of four numbers");
            for (size_t f = 0; f < 4; ++f)
                picture.flags[f] = whole(&flags->items[f], "flags", 0, 255);
        }
        pictures.push_back(std::move(picture));
    }
    return manifest;
}

// Errors in the text name shownName, not path. The bytes read last until ParseManifest returns,
// long enough for the views it takes.
Manifest ReadManifestFile(const std::filesystem::path& path, std::string_view shownName) {
    return ParseManifest(ReadOrdinaryFile(path, MaxManifestBytes, "a manifest"), shownName);
}

} // namespace dat::cli
