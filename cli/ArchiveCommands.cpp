// info, list, palettes, header: the commands that only read the archive.
#include "ArchiveAccess.h"
#include "Commands.h"

#include "archive/EntryLookup.h"
#include "archive/NamePattern.h"
#include "image/ImageHeader.h"

#include <cstdio>
#include <iomanip>
#include <ostream>

namespace dat::cli {

namespace {

// The type is the last four characters of the name, so "u001RLEi" gives "RLEi". A shorter name is
// returned whole, which keeps substr from starting before its beginning.
std::string EntryType(const std::string& name) {
    return name.size() >= 4 ? name.substr(name.size() - 4) : name;
}

std::string HexColour(const Rgb& colour) {
    // Room for '#', six hex digits and the closing zero. The colour 255, 128, 0 becomes #FF8000.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour[0], colour[1], colour[2]);
    return text;
}

// How list and palettes print their records: text, one JSON array, or JSON Lines.
enum class JsonForm { None, Document, Lines };

// Called by list and palettes before they write anything, so conflicting options leave no partial
// output behind.
JsonForm JsonFormOf(const ParsedArguments& arguments) {
    if (arguments.has("--json") && arguments.has("--json-lines"))
        throw UsageError("--json and --json-lines exclude each other");
    return arguments.has("--json")         ? JsonForm::Document
           : arguments.has("--json-lines") ? JsonForm::Lines
                                           : JsonForm::None;
}

// Writes the separators of a JSON array of records, one record a line, or of JSON Lines.
class JsonRecords {
public:
    // The opening bracket is written on construction, so the object must be made before the first
    // record is printed. With JsonForm::None nothing is written here, and the callers then skip
    // next and finish.
    JsonRecords(std::ostream& out, JsonForm form) : out_(out), form_(form) {
        if (form_ == JsonForm::Document)
            out_ << '[';
    }
    // Call before each record, never after: it ends the previous record instead of the coming one.
    // Two records in an array come out as "[", newline, first, comma and newline, second, and
    // finish adds newline and "]".
    void next() {
        if (form_ == JsonForm::Document)
            out_ << (count_ ? ",\n" : "\n");
        else if (count_)
            out_ << '\n';
        ++count_;
    }
    // Must be called once after the last record, as no destructor closes the array. With no
    // records an array becomes "[]" on one line, and JSON Lines writes nothing at all, not even an
    // empty line.
    void finish() {
        if (form_ == JsonForm::Document)
            out_ << (count_ ? "\n]\n" : "]\n");
        else if (count_)
            out_ << '\n';
    }

private:
    std::ostream& out_;
    JsonForm form_;
    int count_ = 0;
};

} // namespace

void RunInfo(const ParsedArguments& arguments, CommandStreams& streams) {
    OpenedArchive archive;
    // Warnings about the archive go to err, so out carries only the result and stays parseable as
    // JSON.
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadOnly, streams.err);
    const Document& doc = archive.doc;
    int images = 0;
    for (int i = 0; i < doc.EntryCount; ++i)
        images += IsImageEntryName(doc.EntryNames[i]) ? 1 : 0;
    if (arguments.has("--json")) {
        streams.out << "{\"index-position\":" << doc.IndexPos << ",\"entries\":" << doc.EntryCount
                    << ",\"palettes\":" << doc.PaletteCount << ",\"images\":" << images << "}\n";
        return;
    }
    streams.out << "index-position: " << doc.IndexPos << '\n'
                << "entries: " << doc.EntryCount << '\n'
                << "palettes: " << doc.PaletteCount << '\n'
                << "images: " << images << '\n';
}

void RunList(const ParsedArguments& arguments, CommandStreams& streams) {
    OpenedArchive archive;
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadOnly, streams.err);
    const Document& doc = archive.doc;
    const JsonForm json = JsonFormOf(arguments);
    JsonRecords records(streams.out, json);
    for (int i = 0; i < doc.EntryCount; ++i) {
        const std::string& name = doc.EntryNames[i];
        const IndexRow& row = doc.IndexTable[i];
        if (json != JsonForm::None) {
            records.next();
            // Entry numbers are printed from 1, while the tables count from 0: the row at index 0
            // is shown as number 1.
            streams.out << "{\"number\":" << i + 1 << ",\"name\":\"" << JsonText(name) << "\",\"type\":\""
                        << JsonText(EntryType(name)) << "\",\"offset\":" << row.offset
                        << ",\"length\":" << row.length << "}";
        } else {
            // setw holds for one item only, but left stays in force, so right is set again before
            // the numeric columns. A printable name longer than eight characters is not cut; it
            // pushes the columns after it to the right.
            streams.out << std::setw(5) << i + 1 << "  " << std::left << std::setw(8) << PrintableText(name)
                        << std::right << ' ' << std::setw(10) << row.offset << ' ' << std::setw(10)
                        << row.length << '\n';
        }
    }
    if (json != JsonForm::None)
        records.finish();
}

void RunPalettes(const ParsedArguments& arguments, CommandStreams& streams) {
    OpenedArchive archive;
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadOnly, streams.err);
    const Document& doc = archive.doc;
    const JsonForm json = JsonFormOf(arguments);
    JsonRecords records(streams.out, json);
    for (int p = 0; p < doc.PaletteCount; ++p) {
        const Palette& palette = doc.PaletteRGB[p];
        if (json != JsonForm::None) {
            records.next();
            // Palettes keep their table index as number, counting from 0, unlike the entries in
            // list.
            streams.out << "{\"number\":" << p << ",\"name\":\"" << JsonText(doc.PaletteNames[p])
                        << "\",\"colours\":[";
            for (int c = 0; c < 256; ++c) {
                // The int conversion makes the stream print each component as a number; a byte
                // type would be printed as a character.
                streams.out << (c ? "," : "") << '[' << int{palette[c][0]} << ',' << int{palette[c][1]} << ','
                            << int{palette[c][2]} << ']';
            }
            streams.out << "]}";
            continue;
        }
        // Sixteen colours a line, each as #RRGGBB, the line led by its first colour's index.
        streams.out << "palette " << p << ": " << PrintableText(doc.PaletteNames[p]) << '\n';
        for (int c = 0; c < 256; ++c) {
            // 256 colours make 16 lines, labelled 0, 16, 32 and so on up to 240. The line opened
            // at index 0 is closed after index 15.
            if (c % 16 == 0)
                streams.out << std::setw(5) << c << ':';
            streams.out << ' ' << HexColour(palette[c]);
            if (c % 16 == 15)
                streams.out << '\n';
        }
    }
    if (json != JsonForm::None)
        records.finish();
}

namespace {

// A null entryName leaves the entry out, as for a plain typed name. The JSON object ends without a
// newline because the caller writes the separators, whereas the text form ends each line itself.
void PrintHeader(std::ostream& out, const ImageHeader& header, bool json, const std::string* entryName) {
    if (json) {
        out << '{';
        if (entryName)
            out << "\"entry\":\"" << JsonText(*entryName) << "\",";
        out << "\"header\":\"" << JsonText(header.tag) << "\",\"size\":" << header.size << ",\"name\":\""
            << JsonText(header.name) << "\",\"palette\":\"" << JsonText(header.palette) << "\",\"flags\":["
            << int{header.flags[0]} << ',' << int{header.flags[1]} << ',' << int{header.flags[2]} << ','
            << int{header.flags[3]} << "],\"width\":" << header.width << ",\"height\":" << header.height
            << '}';
        return;
    }
    if (entryName)
        out << "Entry: " << PrintableText(*entryName) << '\n';
    // The captions of the editor's header row, in its order.
    static constexpr const char* Captions[10] = {"Header", "Size",   "Name",   "Palette", "flag 1",
                                                 "flag 2", "flag 3", "flag 4", "Width",   "Height"};
    // Captions and these texts are paired by position, so a change in the order of either one has
    // to be made in both.
    std::array<std::string, 10> texts = HeaderBoxTexts(header);
    for (size_t i = 0; i < texts.size(); ++i) {
        // Positions 0, 2 and 3 are Header, Name and Palette, text taken from the image header, so
        // they pass through PrintableText. The other seven are printed as they come.
        bool raw = i == 0 || i == 2 || i == 3;
        out << Captions[i] << ": " << (raw ? PrintableText(texts[i]) : texts[i]) << '\n';
    }
}

} // namespace

void RunHeader(const ParsedArguments& arguments, CommandStreams& streams) {
    OpenedArchive archive;
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadOnly, streams.err);
    const bool json = arguments.has("--json");
    const std::string_view typed = arguments.positional[1];
    // The typed form decides the shape of the output, not the number of matches: a plain name
    // gives one bare object, while a pattern gives an array even when it matches a single picture.
    if (!IsNamePattern(typed)) {
        const int entry = FindImageEntry(archive, typed, false);
        PrintHeader(streams.out, ReadImageHeader(archive.channel, archive.doc.IndexTable[entry].offset), json,
                    nullptr);
        if (json)
            streams.out << '\n';
        return;
    }
    // A pattern: every matching picture, led by its entry name; --json one array.
    const std::vector<int> entries = FindImageEntries(archive, typed);
    if (json)
        streams.out << '[';
    for (size_t n = 0; n < entries.size(); ++n) {
        const int entry = entries[n];
        // In text form the previous header already ended its last line, so this newline leaves an
        // empty line between two pictures.
        if (n > 0)
            streams.out << (json ? "," : "\n");
        PrintHeader(streams.out, ReadImageHeader(archive.channel, archive.doc.IndexTable[entry].offset), json,
                    &archive.doc.EntryNames[entry]);
    }
    if (json)
        streams.out << "]\n";
}

} // namespace dat::cli
