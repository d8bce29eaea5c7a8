// diff: what changed from one archive to another, entry by entry.
#include "ArchiveAccess.h"
#include "Commands.h"

#include "exchange/ArchiveDiffText.h"
#include "host/NumberText.h"
#include "image/ArchiveDiff.h"

#include <ostream>
#include <string>

namespace dat::cli {

namespace {

using Kind = EntryChange::Kind;

// Compares two archives opened read-only and prints the differences as plain lines or as one JSON
// object. RunDiff opens both, has CompareArchives build a single diff from their documents and
// channels, and passes it to one of the two printers; the exit status comes from that same diff.
// Changes refer to entries by index, so both archives must stay open until printing ends: an old
// index is looked up in the first archive, a new one in the second.
const std::string& NameOf(const OpenedArchive& archive, int entry) {
    return archive.doc.EntryNames[static_cast<size_t>(entry)];
}

// Takes the raw text and adds the surrounding quotes itself, so callers must not escape or quote
// beforehand.
std::string Quoted(const std::string& raw) {
    return '"' + JsonText(raw) + '"';
}

// Entry changes come first, in the order the diff holds them, then one line for each moved entry.
// An empty diff prints nothing.
void PrintText(const ArchiveDiff& diff, const OpenedArchive& before, const OpenedArchive& after,
               std::ostream& out) {
    for (const EntryChange& change : diff.changes)
        out << DiffChangeLine(change, before.doc, after.doc, &PrintableText) << '\n';
    for (int entry : diff.moved)
        out << DiffMovedLine(after.doc, entry, &PrintableText) << '\n';
}

void PrintJson(const ArchiveDiff& diff, const OpenedArchive& before, const OpenedArchive& after,
               std::ostream& out) {
    // Builds one JSON array by running item over the changes of a single kind. A kind with no
    // changes gives [], so its key is still printed.
    auto list = [&](Kind kind, auto&& item) {
        std::string text;
        // A Colours change whose otherBytes is set also matches Kind::Bytes, so that one entry
        // appears under both "palettes" and "chunks".
        for (const EntryChange& change : diff.changes)
            if (change.kind == kind ||
                (kind == Kind::Bytes && change.kind == Kind::Colours && change.otherBytes))
                text += std::string(text.empty() ? "" : ", ") + item(change);
        return '[' + text + ']';
    };
    out << "{\"old\": " << Quoted(before.fileName) << ", \"new\": " << Quoted(after.fileName)
        << ", \"same\": " << (diff.empty() ? "true" : "false");
    out << ",\n \"added\": " << list(Kind::Added, [&](const EntryChange& c) {
        // Entry indexes count from 0 but are printed from 1: index 0 becomes number 1.
        return "{\"name\": " + Quoted(NameOf(after, c.newEntry)) +
               ", \"number\": " + std::to_string(c.newEntry + 1) + ", \"length\": " +
               std::to_string(after.doc.IndexTable[static_cast<size_t>(c.newEntry)].length) + "}";
    });
    out << ",\n \"removed\": " << list(Kind::Removed, [&](const EntryChange& c) {
        return "{\"name\": " + Quoted(NameOf(before, c.oldEntry)) +
               ", \"number\": " + std::to_string(c.oldEntry + 1) + "}";
    });
    out << ",\n \"renamed\": " << list(Kind::Renamed, [&](const EntryChange& c) {
        return "{\"from\": " + Quoted(NameOf(before, c.oldEntry)) +
               ", \"to\": " + Quoted(NameOf(after, c.newEntry)) + "}";
    });
    out << ",\n \"pictures\": " << list(Kind::Picture, [&](const EntryChange& c) {
        std::string text = "{\"name\": " + Quoted(NameOf(before, c.oldEntry)) + ", \"pixels\": ";
        const PixelChange& p = c.pixels;
        // A count of 0 prints null in place of a rectangle, as when only header fields differ.
        text += p.count == 0
                    ? std::string("null")
                    : "{\"count\": " + std::to_string(p.count) + ", \"x\": " + std::to_string(p.x) +
                          ", \"y\": " + std::to_string(p.y) + ", \"width\": " + std::to_string(p.width) +
                          ", \"height\": " + std::to_string(p.height) + "}";
        text += ", \"header\": {";
        for (size_t f = 0; f < c.fields.size(); ++f) {
            const HeaderFieldChange& field = c.fields[f];
            // Only text fields are quoted. Other values are inserted as they stand, so they must
            // already be valid JSON: a change from 8 to 16 prints as [8, 16].
            const bool textField = IsTextHeaderField(field);
            text += (f ? ", " : "") + Quoted(field.field) + ": [" +
                    (textField ? Quoted(field.before) : field.before) + ", " +
                    (textField ? Quoted(field.after) : field.after) + "]";
        }
        return text + "}}";
    });
    out << ",\n \"palettes\": " << list(Kind::Colours, [&](const EntryChange& c) {
        std::string colours;
        for (int colour : c.colours)
            colours += (colours.empty() ? "" : ", ") + std::to_string(colour);
        return "{\"name\": " + Quoted(NameOf(before, c.oldEntry)) + ", \"colours\": [" + colours + "]}";
    });
    out << ",\n \"chunks\": " << list(Kind::Bytes, [&](const EntryChange& c) {
        return "{\"name\": " + Quoted(NameOf(before, c.oldEntry)) + ", \"old-length\": " +
               std::to_string(before.doc.IndexTable[static_cast<size_t>(c.oldEntry)].length) +
               ", \"new-length\": " +
               std::to_string(after.doc.IndexTable[static_cast<size_t>(c.newEntry)].length) + "}";
    });
    out << ",\n \"order\": ";
    // When the order changed, the whole new order is listed along with the moved entries;
    // otherwise the value is null.
    if (!diff.orderChanged) {
        out << "null";
    } else {
        std::string names, moved;
        for (int entry = 0; entry < after.doc.EntryCount; ++entry)
            names += (entry ? ", " : "") + Quoted(NameOf(after, entry));
        for (int entry : diff.moved)
            moved += std::string(moved.empty() ? "" : ", ") + "{\"name\": " + Quoted(NameOf(after, entry)) +
                     ", \"place\": " + std::to_string(entry + 1) + "}";
        out << "{\"names\": [" << names << "], \"moved\": [" << moved << "]}";
    }
    out << "}\n";
}

} // namespace

void RunDiff(const ParsedArguments& arguments, CommandStreams& streams) {
    OpenedArchive before;
    OpenArchive(before, arguments.positional[0], ArchiveAccess::ReadOnly, streams.err);
    OpenedArchive after;
    OpenArchive(after, arguments.positional[1], ArchiveAccess::ReadOnly, streams.err);
    const ArchiveDiff diff = CompareArchives(before.doc, before.channel, after.doc, after.channel);
    if (arguments.has("--json"))
        PrintJson(diff, before, after, streams.out);
    else
        PrintText(diff, before, after, streams.out);
    // Differences give status 1 without an exception or an error line.
    streams.exitStatus = diff.empty() ? 0 : 1;
}

} // namespace dat::cli
