// add, delete, rename: the commands that change which entries the archive holds.
#include "ArchiveAccess.h"
#include "Commands.h"
#include "PictureImport.h"

#include "archive/EntryLookup.h"
#include "host/DatError.h"
#include "image/ArchiveEdit.h"
#include "image/EntryEditRules.h"
#include "image/ZoomedRender.h"

#include <set>

namespace dat::cli {

namespace {

// Adds, deletes or renames entries in an archive opened for writing. Each command turns the typed
// name into an entry name through the rules object, runs the checks that apply, and only then
// passes an ArchiveEdits to ApplyArchiveEdits, so a check that throws leaves that call unmade.
EntryEditRules RulesOf(const OpenedArchive& archive) {
    return {archive.doc, archive.channel, archive.fileName, &PrintableText};
}

} // namespace

void RunAdd(const ParsedArguments& arguments, CommandStreams& streams) {
    const PictureImportOptions options = ImportOptionsOf(arguments);
    OpenedArchive archive;
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadWrite, streams.err);
    const Document& doc = archive.doc;
    const EntryEditRules rules = RulesOf(archive);
    const std::string name = rules.entryName(arguments.positional[1]);
    rules.checkNewPicture(name);
    // Without --palette the entry at index 0 is used, once checkHasPalette has passed.
    int palette = 0;
    if (auto text = arguments.value("--palette"))
        palette = ResolvePalette(archive, *text);
    else
        rules.checkHasPalette();

    const ImportedPicture picture = ReadPictureForImport(
        arguments.pathAt(2), [&] { return PaletteColours(doc, palette); }, {}, options);
    const PixelGrid grid = GridOfPicture(picture);
    ArchiveEdits edits;
    // The addition holds a pointer to grid, so grid must live until ApplyArchiveEdits returns. The
    // palette is passed as the first four characters of its name.
    edits.additions.push_back({name, doc.PaletteNames[palette].substr(0, 4), &grid});
    ApplyArchiveEdits(archive.doc, archive.channel, edits);
    // Reported last, so an add that throws prints no colour note.
    ReportColourNote(picture.colourNote, streams.err);
}

void RunDelete(const ParsedArguments& arguments, CommandStreams& streams) {
    OpenedArchive archive;
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadWrite, streams.err);
    const Document& doc = archive.doc;
    const EntryEditRules rules = RulesOf(archive);
    const std::string name = rules.entryName(arguments.positional[1]);
    // A set keeps the found entry from being listed twice when --all meets it again, and yields
    // ascending indexes: for names A, B, A, deleting A with --all gives 0, 2.
    std::set<int> leaving{rules.findEntry(name)};
    if (arguments.has("--all"))
        for (int i = 0; i < doc.EntryCount; ++i)
            if (doc.EntryNames[i] == name)
                leaving.insert(i);
    rules.checkRemovals(leaving, arguments.has("--force"), "--force deletes it all the same");
    ArchiveEdits edits;
    edits.removals.assign(leaving.begin(), leaving.end());
    ApplyArchiveEdits(archive.doc, archive.channel, edits);
}

void RunRename(const ParsedArguments& arguments, CommandStreams& streams) {
    OpenedArchive archive;
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadWrite, streams.err);
    const EntryEditRules rules = RulesOf(archive);
    const std::string name = rules.entryName(arguments.positional[1]);
    const int entry = rules.findEntry(name);
    const std::string newName = rules.newNameFor(entry, arguments.positional[2]);
    // Leaves before checkRename and the edit, so renaming an entry to its own name succeeds
    // without --retype.
    if (newName == name)
        return; // nothing changes
    rules.checkRename(entry, newName, arguments.has("--retype"), "--retype allows it");
    ArchiveEdits edits;
    edits.renames.push_back({entry, newName});
    ApplyArchiveEdits(archive.doc, archive.channel, edits);
}

} // namespace dat::cli
