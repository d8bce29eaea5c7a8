/*
 * Words the differences between two archives as lines of text. DiffChangeLine chooses the wording
 * by the kind of change and leaves entries that differ in content to ChangeText, while
 * DiffMovedLine words a change of place. An old entry number belongs to the before document and a
 * new one to the after document; mixing them would name the wrong entry. Entry names go through
 * the caller's printable function before they reach a line.
 */
#include "exchange/ArchiveDiffText.h"

#include "host/NumberText.h"

namespace dat {

// Decides which values ChangeText quotes and passes through printable; a field not listed here has
// its values shown as they are.
bool IsTextHeaderField(const HeaderFieldChange& field) {
    return field.field == "name" || field.field == "palette";
}

namespace {

using Kind = EntryChange::Kind;

// The entry is not checked here, so it must be a valid 0-based number in the document passed with
// it.
std::string Shown(const Document& doc, int entry, PrintableNames printable) {
    return printable(doc.EntryNames[static_cast<size_t>(entry)]);
}

int32_t LengthOf(const Document& doc, int entry) {
    return doc.IndexTable[static_cast<size_t>(entry)].length;
}

// What changed in a paired entry: "3 pixels within 2 x 1 at (1, 2); palette "p000" -> "p001"".
std::string ChangeText(const EntryChange& change, const Document& before, const Document& after,
                       PrintableNames printable) {
    std::string text;
    // Puts the separator before each piece but the first, so any of the pieces may be absent.
    auto part = [&](const std::string& piece) { text += (text.empty() ? "" : "; ") + piece; };
    if (change.kind == Kind::Picture) {
        // A count of 0 adds no piece, as when only header fields differ.
        if (const PixelChange& p = change.pixels; p.count > 0)
            part(std::to_string(p.count) + (p.count == 1 ? " pixel" : " pixels") + " within " +
                 std::to_string(p.width) + " x " + std::to_string(p.height) + " at (" + std::to_string(p.x) +
                 ", " + std::to_string(p.y) + ")");
        for (const HeaderFieldChange& field : change.fields)
            part(IsTextHeaderField(field) ? field.field + " \"" + printable(field.before) + "\" -> \"" +
                                                printable(field.after) + "\""
                                          : field.field + " " + field.before + " -> " + field.after);
    } else if (change.kind == Kind::Colours) {
        part("colours " + IndexRanges(change.colours));
        if (change.otherBytes)
            part("other bytes");
    } else {
        // The two lengths can be equal, as in "bytes (40 -> 40)", when the content differs but not
        // its size.
        part("bytes (" + std::to_string(LengthOf(before, change.oldEntry)) + " -> " +
             std::to_string(LengthOf(after, change.newEntry)) + ")");
    }
    return text;
}

} // namespace

std::string DiffChangeLine(const EntryChange& change, const Document& before, const Document& after,
                           PrintableNames printable) {
    // An added entry is looked up only in after and a removed one only in before, so the other
    // entry number is not used for them.
    switch (change.kind) {
    case Kind::Added:
        return "added " + Shown(after, change.newEntry, printable) + " (" +
               std::to_string(LengthOf(after, change.newEntry)) + " bytes)";
    case Kind::Removed:
        return "removed " + Shown(before, change.oldEntry, printable);
    case Kind::Renamed:
        return "renamed " + Shown(before, change.oldEntry, printable) + " -> " +
               Shown(after, change.newEntry, printable);
    // Takes the kinds that ChangeText tells apart, under the entry's old name. A kind newly added
    // to the enum would also land here and be worded as a change of bytes.
    default:
        return "changed " + Shown(before, change.oldEntry, printable) + ": " +
               ChangeText(change, before, after, printable);
    }
}

std::string DiffMovedLine(const Document& after, int entry, PrintableNames printable) {
    // Places count from 1 and entries from 0, so entry 4 is shown at place 5.
    return "moved " + Shown(after, entry, printable) + " to place " + std::to_string(entry + 1);
}

} // namespace dat
