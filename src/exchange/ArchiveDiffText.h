#pragma once

#include "archive/Document.h"
#include "image/ArchiveDiff.h"

#include <string>
#include <string_view>

namespace dat {

// The words of `dat-tool diff` and the editor's comparison list, one line a change, names
// shown through printable (the terminal's escapes, the editor's own).
using PrintableNames = std::string (*)(std::string_view);

// "added u002RLEi (40 bytes)", "removed u001RLEi", "renamed u001RLEi -> u009RLEi",
// "changed u000RLEi: 3 pixels within 2 x 1 at (1, 2); palette "p000" -> "p001"",
// "changed p000CPal: colours 3-5; other bytes", "changed x000DATA: bytes (12 -> 14)";
// before and after are the tables the change's entry numbers count in.
std::string DiffChangeLine(const EntryChange& change, const Document& before, const Document& after,
                           PrintableNames printable);

// "moved u001RLEi to place 3": entry of after, one of ArchiveDiff::moved.
std::string DiffMovedLine(const Document& after, int entry, PrintableNames printable);

// Whether the header field holds characters (name, palette) rather than a number.
bool IsTextHeaderField(const HeaderFieldChange& field);

} // namespace dat
