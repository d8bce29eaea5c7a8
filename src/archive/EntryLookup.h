#pragma once

#include "archive/Document.h"

#include <string>
#include <string_view>

namespace dat {

// A name typed into a name box: shorter than eight characters, it gets "RLEi" appended.
std::string CompleteEntryName(std::string_view typed);

// The first / last entry (1..EntryCount) whose EntryNames element equals name exactly,
// case counting; 0 when none does.
int FindFirstEntry(const Document& doc, std::string_view name);
int FindLastEntry(const Document& doc, std::string_view name);

// An entry name as a message shows it: raw bytes outside printable ASCII become '?'.
std::string PrintableName(std::string_view name);

// Classification by the last four characters of an entry name.
bool IsImageEntryName(std::string_view name);
bool IsPaletteEntryName(std::string_view name);

} // namespace dat
