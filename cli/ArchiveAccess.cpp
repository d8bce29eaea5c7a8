/*
 * Opens an archive for one command and turns typed names into entry numbers. OpenArchive checks
 * the path, takes the write lock if the command writes, then moves the loaded tables and the open
 * file into the caller's OpenedArchive. The finders read those tables, so they can run only after
 * it. FindImageEntries passes a plain name to FindImageEntry and matches patterns itself. Refusals
 * leave as DatError, while warnings go to the err stream.
 */
#include "ArchiveAccess.h"

#include "archive/Archive.h"
#include "archive/EntryLookup.h"
#include "archive/IndexLoader.h"
#include "archive/NamePattern.h"
#include "exchange/PaletteReference.h"
#include "host/DatError.h"
#include "host/OtherNames.h"

#include <exception>
#include <ostream>
#include <system_error>
#include <unordered_set>

namespace dat::cli {

OtherNamesWarning::OtherNamesWarning(const FileChannel& archive, std::ostream& err)
    : err_(&err), path_(archive.path()), opened_(archive.identity()), otherNames_(OtherNamesOf(archive)),
      failuresInFlight_(std::uncaught_exceptions()) {}

OtherNamesWarning::~OtherNamesWarning() {
    // More exceptions in flight than at construction means a failure is unwinding this object, so
    // the notice is left out.
    if (!err_ || otherNames_ == 0 || std::uncaught_exceptions() > failuresInFlight_)
        return;
    FileIdentity now;
    // If the path still leads to the file opened at the start, nothing replaced it and its other
    // names still share its bytes.
    if (IdentityAtPath(path_, now) && !now.sameFile(opened_))
        *err_ << "dat-tool: warning: " << OtherNamesNotice(path_.filename().string(), otherNames_) << '\n';
}

void OpenArchive(OpenedArchive& archive, const std::filesystem::path& path, ArchiveAccess access,
                 std::ostream& err) {
    archive.fileName = path.filename().string();
    std::error_code error;
    // The error_code form does not throw. A missing path gives a status that is neither folder nor
    // regular file, so the second check refuses it.
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status))
        throw DatError(path.string() + ": is a folder, not an archive file");
    if (!std::filesystem::is_regular_file(status))
        throw DatError(path.string() + ": no such archive file");
    // Locked before the tables are read, so they are loaded under the same lock that later covers
    // the write.
    if (access == ArchiveAccess::ReadWrite)
        archive.lock = std::make_unique<ArchiveWriteLock>(path);
    Archive opened = Archive::Open(path, access == ArchiveAccess::ReadOnly ? Archive::Access::ReadOnly
                                                                           : Archive::Access::ReadWrite);
    if (access == ArchiveAccess::ReadWrite && opened.readOnly())
        throw DatError(opened.journalNote.empty() ? path.string() + ": the archive cannot be written"
                                                  : opened.journalNote);
    if (!opened.journalNote.empty())
        err << "dat-tool: warning: " << opened.journalNote << '\n';
    if (std::string warning = opened.damageWarning(); !warning.empty())
        err << "dat-tool: warning: " << warning << '\n';
    archive.doc = std::move(opened.tables);
    archive.channel = std::move(opened.file);
    // Made last, since it reads the identity of the channel just moved in. As the last member it
    // is also destroyed first, while channel and lock still exist.
    if (access == ArchiveAccess::ReadWrite)
        archive.otherNames = std::make_unique<OtherNamesWarning>(archive.channel, err);
}

int FindImageEntry(const OpenedArchive& archive, std::string_view typedName, bool last) {
    const std::string name = CompleteEntryName(typedName); // as messages name it
    const std::vector<int> found =
        ResolveEntryName(archive.doc, typedName, last ? NameMatch::Last : NameMatch::First);
    const int entry = found.empty() ? NoEntry : found.front();
    if (entry == NoEntry)
        throw DatError(archive.fileName + ": no entry named \"" + PrintableText(name) + "\"");
    if (!IsImageEntryName(name))
        throw DatError(archive.fileName + ": \"" + PrintableText(name) + "\" is not an image (RLEi) entry");
    return entry;
}

std::vector<int> FindImageEntries(const OpenedArchive& archive, std::string_view typedName) {
    if (!IsNamePattern(typedName))
        return {FindImageEntry(archive, typedName, false)};
    const std::string pattern = CompleteEntryName(typedName);
    const Document& doc = archive.doc;
    std::vector<int> entries;
    std::unordered_set<std::string_view> seen; // a name met again is the same picture
    for (int entry = 0; entry < doc.EntryCount; ++entry) {
        const std::string& name = doc.EntryNames[entry];
        // The insert comes last in the condition, so only matching picture names are recorded.
        // Entries u001RLEi, u002RLEi, u001RLEi under "u0*" give 0 and 1.
        if (IsImageEntryName(name) && MatchesNamePattern(pattern, name) && seen.insert(name).second)
            entries.push_back(entry);
    }
    if (entries.empty())
        throw DatError(archive.fileName + ": no picture matches \"" + PrintableText(pattern) + "\"");
    return entries;
}

int ResolvePalette(const OpenedArchive& archive, std::string_view text) {
    return dat::ResolvePalette(archive.doc, archive.fileName, text);
}

} // namespace dat::cli
