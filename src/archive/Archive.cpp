/*
 * Turns a path into a loaded Archive: journal recovery comes first because its outcome decides
 * whether the file is opened for writing.
 */
#include "archive/Archive.h"

#include "archive/IndexLoader.h"
#include "host/DatError.h"
#include "host/RollbackJournal.h"

#include <system_error>

namespace dat {

Archive Archive::Open(const std::filesystem::path& path, Access access) {
    std::error_code error;
    // With the error_code overload a failed status query returns false, so it too ends in the
    // DatError below.
    if (!std::filesystem::is_regular_file(path, error))
        throw DatError(path.string() + ": no such archive file");
    Archive archive;
    const JournalRecovery recovery = RecoverFromJournal(path);
    archive.journalNote = recovery.message;
    if (access == Access::ReadOnly || !recovery.archiveMayBeWritten())
        archive.file.openExisting(path);
    else
        archive.file.open(path);
    archive.tables.ArchivePath = path;
    LoadIndex(archive.tables, archive.file);
    // Works from the "CPal" entries that LoadIndex put in the tables, so it must run second.
    LoadPalettes(archive.tables, archive.file);
    return archive;
}

std::string Archive::damageWarning() const {
    return DamageWarning(tables, file.path().filename().string());
}

} // namespace dat
