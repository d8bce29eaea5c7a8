#pragma once

#include "archive/Document.h"

#include <string>
#include <string_view>
#include <vector>

namespace dat {

// A name typed into a name box: shorter than eight characters, it gets "RLEi" appended.
std::string CompleteEntryName(std::string_view typed);

// What the look-ups give when no entry bears a name.
inline constexpr int NoEntry = -1;

// The first / last entry (0..EntryCount - 1) whose EntryNames element equals name
// exactly, case counting; NoEntry when none does.
int FindFirstEntry(const Document& doc, std::string_view name);
int FindLastEntry(const Document& doc, std::string_view name);

// Which entries bearing a name a command takes: reading commands and "Change" the first,
// the writing commands that replace a picture the last, the mirror every one.
enum class NameMatch { First, Last, Every };

// The one name resolver of the editor and dat-tool: the typed name completed as
// CompleteEntryName completes it, compared exactly (case counting) with every entry name;
// the entries that match, in index order, as match selects them (empty: none).
std::vector<int> ResolveEntryName(const Document& doc, std::string_view typed, NameMatch match);

// The name at a position of the ring that paging steps through: position 0 is the index
// itself ("Indx"), position p (1..EntryCount) is entry p - 1; "" beyond them.
std::string_view IndexPositionName(const Document& doc, int position);

// An entry name as a message shows it: raw bytes outside printable ASCII become '?'.
std::string PrintableName(std::string_view name);

// Classification by the last four characters of an entry name.
bool IsImageEntryName(std::string_view name);
bool IsPaletteEntryName(std::string_view name);

} // namespace dat
