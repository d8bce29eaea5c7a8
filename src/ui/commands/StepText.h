#pragma once

#include "archive/Document.h"

#include <QString>

#include <string>

namespace dat {

// Entry names in the texts of undo steps ("Save Image u000RLEi"): bytes as Latin-1.
inline QString StepNameText(const std::string& name) {
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// The name of entry, or "" when there is none.
inline QString StepEntryText(const Document& tables, int entry) {
    if (entry < 0 || static_cast<size_t>(entry) >= tables.EntryNames.size())
        return {};
    return StepNameText(tables.EntryNames[static_cast<size_t>(entry)]);
}

} // namespace dat
