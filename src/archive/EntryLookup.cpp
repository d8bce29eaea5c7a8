/*
 * Finds entries by scanning the names table in index order and classifies names by their trailing
 * tag. Names may repeat, so the caller chooses which duplicates count. The scans and the position
 * look-up share one bound, which keeps them inside the table.
 */
#include "EntryLookup.h"

#include "archive/Format.h"

#include <algorithm>

namespace dat {

namespace {

bool EndsWith(std::string_view name, std::string_view tag) {
    // The size test must come first: for a shorter name the subtraction would wrap and substr
    // would throw.
    return name.size() >= tag.size() && name.substr(name.size() - tag.size()) == tag;
}

// Entries 0..count - 1, never past the end of the names table.
int EntryNumberCount(const Document& doc) {
    // EntryCount is signed and separate from the table's size, so both ends are clamped.
    return std::max(0, std::min(static_cast<int>(doc.EntryCount), static_cast<int>(doc.EntryNames.size())));
}

} // namespace

std::string CompleteEntryName(std::string_view typed) {
    std::string name(typed);
    // Nothing is padded: "sky1" becomes "sky1RLEi", but "sea" becomes the seven-character
    // "seaRLEi". Eight or more characters pass unchanged.
    if (name.size() < static_cast<size_t>(EntryNameLength))
        name += ImageTag;
    return name;
}

int FindFirstEntry(const Document& doc, std::string_view name) {
    const int count = EntryNumberCount(doc);
    for (int i = 0; i < count; ++i)
        if (doc.EntryNames[static_cast<size_t>(i)] == name)
            return i;
    return NoEntry;
}

int FindLastEntry(const Document& doc, std::string_view name) {
    // Scanning downwards makes the first hit the last duplicate.
    for (int i = EntryNumberCount(doc) - 1; i >= 0; --i)
        if (doc.EntryNames[static_cast<size_t>(i)] == name)
            return i;
    return NoEntry;
}

std::vector<int> ResolveEntryName(const Document& doc, std::string_view typed, NameMatch match) {
    const std::string name = CompleteEntryName(typed);
    if (match == NameMatch::First || match == NameMatch::Last) {
        const int entry = match == NameMatch::First ? FindFirstEntry(doc, name) : FindLastEntry(doc, name);
        return entry == NoEntry ? std::vector<int>{} : std::vector<int>{entry};
    }
    std::vector<int> entries;
    const int count = EntryNumberCount(doc);
    for (int i = 0; i < count; ++i)
        if (doc.EntryNames[static_cast<size_t>(i)] == name)
            entries.push_back(i);
    return entries;
}

std::string_view IndexPositionName(const Document& doc, int position) {
    if (position == 0)
        return IndexTag;
    // Position 1 is entry 0. The view points into doc.EntryNames, so it must not outlive a change
    // to that table.
    return position >= 1 && position <= EntryNumberCount(doc)
               ? std::string_view(doc.EntryNames[static_cast<size_t>(position - 1)])
               : std::string_view();
}

bool IsImageEntryName(std::string_view name) {
    return EndsWith(name, ImageTag);
}

bool IsPaletteEntryName(std::string_view name) {
    return EndsWith(name, PaletteTag);
}

std::string PrintableName(std::string_view name) {
    std::string shown(name);
    // Each replaced byte gives one '?', so the length stays the same.
    for (char& character : shown)
        if (static_cast<unsigned char>(character) < 0x20 || static_cast<unsigned char>(character) > 0x7E)
            character = '?';
    return shown;
}

} // namespace dat
