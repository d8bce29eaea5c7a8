// extract, extract-all --raw, replace-raw, insert, duplicate, move: entries as the bytes of
// their chunks, whatever their type, and the order of the index.
#include "ArchiveAccess.h"
#include "Commands.h"
#include "exchange/CreatedFolder.h"
#include "exchange/ExportManifest.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "exchange/ChunkFiles.h"
#include "host/DatError.h"
#include "host/KeptFile.h"
#include "host/OutputFiles.h"
#include "image/ArchiveEdit.h"
#include "image/EntryEditRules.h"
#include "image/RawEntries.h"

#include <algorithm>
#include <numeric>
#include <ostream>

namespace dat::cli {

namespace {

// Extracted chunks are named after their entries, as export-all names pictures.
constexpr std::string_view RawFileExtension = ".bin";
// A chunk is copied to standard output a piece at a time.
constexpr int64_t OutputPieceBytes = int64_t{1} << 20;

// Call this only after OpenArchive, as the rules are built from the opened document, channel and
// file name.
EntryEditRules RulesOf(const OpenedArchive& archive) {
    return {archive.doc, archive.channel, archive.fileName, &PrintableText};
}

// When a name is borne by entries 2 and 5, this gives 5. The result of findEntry is dropped, as it
// is called only for its refusal. The dat:: prefix reaches the lookup in the outer namespace
// instead of this helper of the same name.
int FindLastEntry(const EntryEditRules& rules, const std::string& name) {
    rules.findEntry(name); // refuses a name no entry bears
    return dat::FindLastEntry(rules.doc, name);
}

} // namespace

void RunExtract(const ParsedArguments& arguments, CommandStreams& streams) {
    // Kept as plain text so that it can be compared with "-"; the file branch takes the same
    // argument through pathAt.
    const std::string& out = arguments.positional[2];
    OpenedArchive archive;
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadOnly, streams.err);
    const EntryEditRules rules = RulesOf(archive);
    const int entry = rules.findEntry(rules.entryName(arguments.positional[1]));
    // Done before any output. On standard output a chunk running past the file's end would
    // otherwise be noticed only after some pieces had been sent, and those cannot be taken back.
    CheckEntryChunkInFile(archive.doc, archive.channel, entry, archive.fileName);
    if (out == "-") {
        const IndexRow& row = archive.doc.IndexTable[static_cast<size_t>(entry)];
        // read counts positions from 1, hence the added 1 to an offset counted from 0. A chunk of
        // 2.5 MiB is sent as pieces of 1, 1 and 0.5 MiB, with min cutting the last one short; an
        // empty chunk writes nothing.
        for (int64_t done = 0; done < row.length; done += OutputPieceBytes) {
            const std::string piece = archive.channel.read(int64_t{row.offset} + done + 1,
                                                           std::min(OutputPieceBytes, row.length - done));
            streams.out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        }
        return;
    }
    OutputFileSet files;
    files.keep(KeptFileOf(archive.channel));
    AddChunkFile(files, archive.doc, archive.channel, entry, arguments.pathAt(2), archive.fileName);
    files.commit();
}

void RunExtractAll(const ParsedArguments& arguments, CommandStreams& streams) {
    // Refused before a path is used, so without --raw neither the archive nor the folder is
    // touched.
    if (!arguments.has("--raw"))
        throw UsageError("extract-all writes the entries' chunks as they are: give --raw");
    const std::filesystem::path folder = arguments.pathAt(1);
    OpenedArchive archive;
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadOnly, streams.err);
    const Document& doc = archive.doc;

    CreatedFolder createdFolder(folder);
    OutputFileSet files;
    files.keep(KeptFileOf(archive.channel));
    ExportFileNames fileNames(RawFileExtension);
    std::vector<ManifestChunk> manifest;
    std::vector<std::string> leftOut;
    for (int i = 0; i < doc.EntryCount; ++i) {
        const std::string& name = doc.EntryNames[static_cast<size_t>(i)];
        // One truncated chunk does not stop the run: its name is put aside for a warning and the
        // rest are still extracted. The test stands before fileNames.next, so a skipped entry uses
        // up no file name.
        if (!EntryChunkInFile(doc, archive.channel, i)) {
            leftOut.push_back(PrintableText(name));
            continue;
        }
        const std::string file = fileNames.next(name);
        AddChunkFile(files, doc, archive.channel, i, folder / file, archive.fileName);
        const IndexRow& row = doc.IndexTable[static_cast<size_t>(i)];
        // The number is the entry's place in the index, not in the manifest. If entry 2 is left
        // out, the manifest goes from 1 to 3.
        manifest.push_back({i + 1, name, file, row.offset, row.length});
    }
    // Added after the loop, when the list is complete, and committed together with the chunks.
    // Warnings and file names are printed only after that commit; the manifest file itself is not
    // listed.
    files.add(folder / std::string(ManifestFileName), RawManifestText(archive.fileName, manifest));
    files.commit();
    createdFolder.keep();
    for (const std::string& name : leftOut)
        streams.err << "dat-tool: warning: " << archive.fileName << ": the chunk of " << name
                    << " runs past the end of the file; it is left out\n";
    for (const ManifestChunk& chunk : manifest)
        streams.out << PrintableText((folder / chunk.file).string()) << '\n';
}

void RunReplaceRaw(const ParsedArguments& arguments, CommandStreams& streams) {
    OpenedArchive archive;
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadWrite, streams.err);
    const EntryEditRules rules = RulesOf(archive);
    const std::string name = rules.entryName(arguments.positional[1]);
    // As import does, the last entry of the name.
    const int entry = FindLastEntry(rules, name);
    // ChunkRoom is given the entry being replaced, and its result limits what ReadChunkFile
    // accepts. The bytes are then checked against the name before any edit is made.
    const std::string bytes =
        ReadChunkFile(arguments.pathAt(2), ChunkRoom(archive.channel, archive.doc, entry));
    rules.checkRawChunk(name, bytes);
    ArchiveEdits edits;
    edits.rawReplacements.push_back({entry, bytes});
    ApplyArchiveEdits(archive.doc, archive.channel, edits);
}

void RunInsert(const ParsedArguments& arguments, CommandStreams& streams) {
    OpenedArchive archive;
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadWrite, streams.err);
    const EntryEditRules rules = RulesOf(archive);
    const std::string name = rules.entryName(arguments.positional[1]);
    // The name is checked before the input file is read, so a name that cannot be added is
    // reported first, whatever the file holds.
    rules.checkNewEntry(name);
    // NoEntry tells ChunkRoom that no existing chunk is being replaced, unlike in RunReplaceRaw.
    const std::string bytes =
        ReadChunkFile(arguments.pathAt(2), ChunkRoom(archive.channel, archive.doc, NoEntry));
    rules.checkRawChunk(name, bytes);
    ArchiveEdits edits;
    edits.rawAdditions.push_back({name, bytes});
    ApplyArchiveEdits(archive.doc, archive.channel, edits);
}

void RunDuplicate(const ParsedArguments& arguments, CommandStreams& streams) {
    OpenedArchive archive;
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadWrite, streams.err);
    const EntryEditRules rules = RulesOf(archive);
    // Uses findEntry's choice among entries of the same name, not the last one as RunReplaceRaw
    // does.
    const int entry = rules.findEntry(rules.entryName(arguments.positional[1]));
    const std::string newName = rules.copyName(entry, arguments.positional[2]);
    // The new name goes to DuplicatedChunk as well as into the addition, so the copy's bytes are
    // made for the name it will bear.
    const std::string bytes =
        DuplicatedChunk(EntryChunkBytes(archive.doc, archive.channel, entry, archive.fileName), newName);
    ArchiveEdits edits;
    edits.rawAdditions.push_back({newName, bytes});
    ApplyArchiveEdits(archive.doc, archive.channel, edits);
}

void RunMove(const ParsedArguments& arguments, CommandStreams& streams) {
    // Counts the options so that one test refuses both none and several.
    const int placements = (arguments.has("--before") ? 1 : 0) + (arguments.has("--after") ? 1 : 0) +
                           (arguments.has("--to") ? 1 : 0);
    if (placements != 1)
        throw UsageError("give one of --before OTHER, --after OTHER and --to N");
    std::optional<int> to;
    // Bounded twice: here by the format's limit, before the archive is opened, and below by the
    // number of entries it really has.
    if (auto text = arguments.value("--to"))
        to = ParseBoundedNumber("--to", *text, 1, MaxEntryCount);
    OpenedArchive archive;
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadWrite, streams.err);
    const Document& doc = archive.doc;
    const EntryEditRules rules = RulesOf(archive);
    const std::string name = rules.entryName(arguments.positional[1]);
    const int entry = rules.findEntry(name);

    int position = 0; // in the order without the entry
    if (to) {
        if (*to > doc.EntryCount)
            throw DatError(archive.fileName + ": there is no place " + std::to_string(*to) +
                           " in the index (it has " + std::to_string(doc.EntryCount) + " entries)");
        // OrderWithEntryAt counts from 0 in the order without the entry. Moving A to place 3 in A
        // B C D gives position 2 in B C D, so B C A D, with A third as asked.
        position = *to - 1;
    } else {
        const bool before = arguments.has("--before");
        const std::string otherName = rules.entryName(*arguments.value(before ? "--before" : "--after"));
        const int other = rules.findEntry(otherName);
        if (other == entry)
            throw DatError(archive.fileName + ": " + PrintableText(name) + " cannot be moved " +
                           (before ? "before" : "after") + " itself");
        // Taking the entry out shifts those behind it down by one, hence other - 1. In A B C D, B
        // before D gives 3 - 1 = 2, so A C B D; D after B gives 1 + 1 = 2, so A B D C. The case
        // other == entry has to be excluded first, as it fits neither branch.
        position = (other < entry ? other : other - 1) + (before ? 0 : 1);
    }
    ArchiveEdits edits;
    edits.newOrder = OrderWithEntryAt(doc.EntryCount, entry, position);
    // The unchanged order 0, 1, 2 and so on. Comparing whole orders catches a move that changes
    // nothing by any of the three options, such as --to the present place or --before the next
    // entry, and returns without applying an edit.
    std::vector<int> same(static_cast<size_t>(doc.EntryCount));
    std::iota(same.begin(), same.end(), 0);
    if (edits.newOrder == same)
        return; // already there
    ApplyArchiveEdits(archive.doc, archive.channel, edits);
}

} // namespace dat::cli
