#include "EntryLookup.h"

#include "archive/Format.h"

#include <algorithm>

namespace dat {

namespace {

bool EndsWith(std::string_view name, std::string_view tag) {
    return name.size() >= tag.size() && name.substr(name.size() - tag.size()) == tag;
}

// Entries 1..EntryCount, never past the end of the names table.
int LastEntryNumber(const Document& doc) {
    const int listed = doc.EntryNames.empty() ? 0 : static_cast<int>(doc.EntryNames.size()) - 1;
    return std::min(static_cast<int>(doc.EntryCount), listed);
}

} // namespace

std::string CompleteEntryName(std::string_view typed) {
    std::string name(typed);
    if (name.size() < static_cast<size_t>(EntryNameLength))
        name += ImageTag;
    return name;
}

int FindFirstEntry(const Document& doc, std::string_view name) {
    const int last = LastEntryNumber(doc);
    for (int i = 1; i <= last; ++i)
        if (doc.EntryNames[static_cast<size_t>(i)] == name)
            return i;
    return 0;
}

int FindLastEntry(const Document& doc, std::string_view name) {
    for (int i = LastEntryNumber(doc); i >= 1; --i)
        if (doc.EntryNames[static_cast<size_t>(i)] == name)
            return i;
    return 0;
}

bool IsImageEntryName(std::string_view name) {
    return EndsWith(name, ImageTag);
}

bool IsPaletteEntryName(std::string_view name) {
    return EndsWith(name, PaletteTag);
}

std::string PrintableName(std::string_view name) {
    std::string shown(name);
    for (char& character : shown)
        if (static_cast<unsigned char>(character) < 0x20 || static_cast<unsigned char>(character) > 0x7E)
            character = '?';
    return shown;
}

} // namespace dat
