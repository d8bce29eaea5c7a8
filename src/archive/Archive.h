#pragma once

#include "archive/Document.h"
#include "host/FileChannel.h"

#include <filesystem>
#include <string>
#include <vector>

namespace dat {

// An open archive: its file (with the identity it had when opened, which writers check)
// and the tables read from it. The operations on it (image/, bitmap/) take its tables
// and its file and entry numbers; what the views show is the editor's own.
struct Archive {
    enum class Access {
        ReadWrite, // read only when the file cannot be written (see readOnly)
        ReadOnly,
    };

    Document tables;
    FileChannel file;

    // What became of a journal that a killed writer left beside the archive, for the
    // user; "" when there was none.
    std::string journalNote;

    // Opens the ordinary file at path (never creating one) and reads its index and its
    // palettes. Throws DatError, naming the file and the fault, when it is missing or no
    // readable archive; a damaged archive that can be read opens (see damageWarning).
    // First a journal that a killed writer left is rolled back (RecoverFromJournal); one
    // that cannot be leaves the archive open for reading only.
    static Archive Open(const std::filesystem::path& path, Access access = Access::ReadWrite);

    bool isOpen() const { return file.isOpen(); }
    bool readOnly() const { return !file.isWritable(); }
    const std::vector<int>& damagedEntries() const { return tables.DamagedEntries; }
    // One line naming the damaged entries for the user; "" when there are none.
    std::string damageWarning() const;
};

} // namespace dat
