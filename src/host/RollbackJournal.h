#pragma once

#include "host/FileChange.h"
#include "host/FileChannel.h"
#include "host/FileOps.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace dat {

// New bytes for the archive at a 0-based offset, inside its present length.
struct InPlaceStretch {
    int64_t offset = 0;
    std::string bytes;
};

// The rollback journal of the file a path leads to (a link is followed): beside it, its
// name followed by ".journal" ("ART.DAT" -> "ART.DAT.journal").
std::filesystem::path JournalPathFor(const std::filesystem::path& archive);

// Writes stretches into the archive open on channel where they lie, so that a kill at
// any moment leaves it old or new once it is next opened (RecoverFromJournal):
//   1. the old bytes of every stretch that changes go to the journal, with the archive's
//      length and inode and a checksum over the whole journal; it and its folder are flushed;
//   2. the new bytes are written and the archive flushed; verify, when given, checks them;
//   3. the journal is removed and the folder flushed.
// Stretches must not overlap; bytes that already hold their new value are left alone
// (verify runs even when none is left). A journal that a killed writer left is rolled back first.
// The caller holds the archive's write lock and has checked that the file is the one
// opened (CheckUnchangedOnDisk) and that the bytes belong where they go.
// Returns the stretches that changed, cut to their first and last changed byte, with their
// old and new bytes (what ChangeInPlace records).
// Throws DatError on any failure, with the archive as it was (its old bytes are written
// back and the journal removed); should even that fail, the journal stays for the next
// open to roll back, and the message says so.
std::vector<PatchedStretch> WriteInPlace(FileChannel& archive, std::span<const InPlaceStretch> stretches,
                                         FileOps& ops = RealFileOps(),
                                         const std::function<void()>& verify = {});

// What became of a journal found beside an archive being opened.
struct JournalRecovery {
    enum class Outcome {
        NoJournal,
        RolledBack,  // the archive holds its old bytes again; the journal is gone
        TornRemoved, // the writer died while writing the journal: the archive was never touched
        Kept,        // the journal was left where it is (see message): not safe to write
    };
    Outcome outcome = Outcome::NoJournal;
    std::string message; // for the status line or stderr; "" with NoJournal
    bool archiveMayBeWritten() const { return outcome != Outcome::Kept; }
};

// Looks for the journal of a killed writer beside archive and, when there is one, takes
// the archive's write lock and rolls the archive back (its old bytes written where they
// differ, flushed, the journal removed and the folder flushed). A journal whose checksum
// fails is removed. One that does not match the archive (another length or file, a
// stretch past its end), or beside an archive that cannot be written, is kept.
// Throws DatError when the lock cannot be had or the rollback itself fails.
JournalRecovery RecoverFromJournal(const std::filesystem::path& archive, FileOps& ops = RealFileOps());

} // namespace dat
