// patch-export, patch-apply: what changed between two archives as a mod folder, and that
// folder put into another copy.
#include "ArchiveAccess.h"
#include "Commands.h"
#include "exchange/CreatedFolder.h"
#include "exchange/ExportManifest.h"
#include "exchange/ImageFiles.h"
#include "exchange/PaletteChunkColours.h"
#include "exchange/PatchApplication.h"
#include "exchange/PatchManifest.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "bitmap/PaletteFiles.h"
#include "host/DatError.h"
#include "host/KeptFile.h"
#include "host/OutputFiles.h"
#include "image/ArchiveDiff.h"
#include "image/ArchiveEdit.h"
#include "image/ImageDecoder.h"
#include "image/RawEntries.h"

#include <ostream>
#include <system_error>

namespace dat::cli {

namespace {

namespace fs = std::filesystem;
using Action = PatchChange::Action;
using Form = PatchChange::Form;

// Whether the two palette chunks differ in colour bytes alone.
bool OnlyColoursDiffer(const std::string& before, const std::string& after) {
    // Puts the colours of after into before and compares the result with after: they match just
    // when every other byte agrees. Equal chunks pass too. The palette and size tests stand first
    // so that the colour functions run only on chunks that read as palettes.
    return ReadsAsPalette(before) && ReadsAsPalette(after) && before.size() == after.size() &&
           WithPaletteColours(before, [&] {
               // Held in a local so that begin and end belong to one object; two calls to
               // ColoursOfPaletteChunk would give iterators into different temporaries.
               const Palette colours = ColoursOfPaletteChunk(after);
               return std::vector<Rgb>(colours.begin(), colours.end());
           }()) == after;
}

// How patch-export carries one entry of the new archive, and the file it writes for it.
class ModFolderWriter {
public:
    // Keeps references to after and files, so both must outlive the writer. RunPatchExport
    // declares them ahead of it.
    ModFolderWriter(const OpenedArchive& after, const fs::path& folder, OutputFileSet& files)
        : after_(after), folder_(folder), files_(files) {}

    // Fills change's form, file and header fields for entry of the new archive. base is the
    // old chunk the entry replaces (empty for an added entry).
    void carry(PatchChange& change, int entry, const std::string& base) {
        // The forms are tried from the most editable to the most literal: palette file, picture,
        // then raw chunk, which takes whatever the others decline. Exactly one file is added to
        // files_ for each call that returns.
        const std::string& name = after_.doc.EntryNames[static_cast<size_t>(entry)];
        const std::string chunk = EntryChunkBytes(after_.doc, after_.channel, entry, after_.fileName);
        // An added palette has an empty base and so nothing to supply the bytes that are not
        // colours. It travels as a whole chunk, as does a palette whose other bytes changed.
        if (IsPaletteEntryName(name) && !base.empty() && OnlyColoursDiffer(base, chunk)) {
            change.form = Form::PaletteFile;
            change.file = paletteNames_.next(name);
            files_.add(
                folder_ / change.file,
                WritePaletteFile(PaletteFileFormat::Gimp, ColoursOfPaletteChunk(chunk), PrintableText(name)));
            return;
        }
        // carryPicture returns false before it assigns anything to change, which is what lets the
        // chunk form below start from untouched fields.
        if (IsImageEntryName(name) && ReadsAsPicture(chunk) && carryPicture(change, name, chunk))
            return;
        change.form = Form::Chunk;
        change.file = chunkNames_.next(name);
        files_.add(folder_ / change.file, chunk);
    }

private:
    bool carryPicture(PatchChange& change, const std::string& name, const std::string& chunk) {
        const DecodedImage image = DecodeImageBytes(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size()));
        // A reference into image, which must stay alive while header is used. The size test below
        // widens width to 64 bits before multiplying, so a large picture cannot overflow int and
        // slip under the limit.
        const ImageHeader& header = image.header;
        // A picture file shows every pixel: one that no code reaches would come back set.
        if (header.width == 0 || header.height == 0 || !image.reached.empty() ||
            int64_t{header.width} * header.height > MaxSurfacePixels)
            return false;
        const Document& doc = after_.doc;
        const int palette = SelectPalette(doc, header.palette, 0);
        // With no palettes in the archive there is no element to index, so a default Palette
        // stands in. These colours only go into the PNG; the patch records the header's own
        // palette value, not the selected number.
        const Palette colours =
            doc.PaletteCount > 0 ? doc.PaletteRGB[static_cast<size_t>(palette)] : Palette{};
        std::vector<uint8_t> indexes;
        indexes.reserve(static_cast<size_t>(header.width) * header.height);
        // Rows are numbered from 1 to height. Exactly width bytes are taken from each, so the
        // buffer is packed without padding: a picture 3 wide and 2 high gives 6 indexes.
        for (int y = 1; y <= header.height; ++y)
            indexes.insert(indexes.end(), image.pixels.row(y), image.pixels.row(y) + header.width);
        // No false return follows this point. The header fields go into the change because the
        // call that encodes the PNG is given only size, indexes and colours.
        change.form = Form::Picture;
        change.file = pictureNames_.next(name);
        change.nameField = header.name;
        change.paletteField = header.palette;
        for (size_t f = 0; f < 4; ++f)
            change.flags[f] = header.flags[f];
        change.extra = header.extra;
        change.width = header.width;
        change.height = header.height;
        files_.add(folder_ / change.file,
                   EncodeIndexedPicture(PictureFormat::Png, header.width, header.height, indexes, colours));
        return true;
    }

    const OpenedArchive& after_;
    fs::path folder_;
    OutputFileSet& files_;
    ExportFileNames pictureNames_{".png"};
    ExportFileNames paletteNames_{".gpl"};
    ExportFileNames chunkNames_{".bin"};
};

} // namespace

void RunPatchExport(const ParsedArguments& arguments, CommandStreams& streams) {
    OpenedArchive before;
    OpenArchive(before, arguments.positional[0], ArchiveAccess::ReadOnly, streams.err);
    OpenedArchive after;
    OpenArchive(after, arguments.positional[1], ArchiveAccess::ReadOnly, streams.err);
    const fs::path folder = arguments.positional[2];
    const ArchiveDiff diff = CompareArchives(before.doc, before.channel, after.doc, after.channel);

    // Declared before files, so when an exception unwinds, files is destroyed first and the folder
    // object after it. keep() is reached only once the commit has succeeded.
    CreatedFolder createdFolder(folder);
    OutputFileSet files;
    files.keep(KeptFileOf(before.channel));
    files.keep(KeptFileOf(after.channel));
    ModFolderWriter writer(after, folder, files);
    Patch patch;
    patch.baseArchive = before.fileName;
    patch.baseEntries = before.doc.EntryNames;
    for (const EntryChange& found : diff.changes) {
        PatchChange change;
        // oldEntry is negative for an added entry, which has no base row, number or digest to
        // record.
        if (found.oldEntry >= 0) {
            const IndexRow& row = before.doc.IndexTable[static_cast<size_t>(found.oldEntry)];
            change.entry = before.doc.EntryNames[static_cast<size_t>(found.oldEntry)];
            // Written counting from 1, so the entry at index 0 of the base archive is number 1.
            change.number = found.oldEntry + 1;
            change.base = ChunkDigest(before.channel, row, found.kind == EntryChange::Kind::Renamed);
        }
        switch (found.kind) {
        case EntryChange::Kind::Removed:
            change.action = Action::Remove;
            break;
        case EntryChange::Kind::Renamed:
            change.action = Action::Rename;
            change.to = after.doc.EntryNames[static_cast<size_t>(found.newEntry)];
            break;
        case EntryChange::Kind::Added:
            change.action = Action::Add;
            change.entry = after.doc.EntryNames[static_cast<size_t>(found.newEntry)];
            // The empty base tells carry that nothing is being replaced, which rules out the
            // palette file form.
            writer.carry(change, found.newEntry, {});
            break;
        // Takes each kind not named above as a replacement, so a new kind added to EntryChange
        // would land here. It must have both an old and a new entry, as both are used as indexes.
        default:
            change.action = Action::Replace;
            writer.carry(change, found.newEntry,
                         EntryChunkBytes(before.doc, before.channel, found.oldEntry, before.fileName));
        }
        patch.changes.push_back(std::move(change));
    }
    if (diff.orderChanged)
        patch.order = after.doc.EntryNames;
    // Added last because carry chooses each change's file name during the loop, and the text has
    // to list them. Commit, keep and the report then follow in that order, so the success line is
    // printed only for files that were written. With no differences the patch is still written, as
    // "0 changes".
    files.add(folder / std::string(PatchFileName), PatchText(patch));
    files.commit();
    createdFolder.keep();
    streams.out << patch.changes.size() << (patch.changes.size() == 1 ? " change" : " changes")
                << (diff.orderChanged ? " and a new index order" : "") << " written to "
                << PrintableText((folder / std::string(PatchFileName)).string()) << '\n';
}

void RunPatchApply(const ParsedArguments& arguments, CommandStreams& streams) {
    const fs::path folder = arguments.positional[1];
    std::error_code error;
    // The error_code overload returns false when the query itself fails, instead of throwing
    // filesystem_error, so that case gets the same message as an absent folder.
    if (!fs::is_directory(folder, error))
        throw DatError(PrintableText(folder.string()) + ": no such folder");
    // Read before the archive's write lock is taken: whatever it is, no other writer waits on it.
    const fs::path patchPath = folder / std::string(PatchFileName);
    const std::string patchName = PrintableText(patchPath.string());
    const Patch patch = ReadPatchFile(patchPath, patchName);

    OpenedArchive archive;
    OpenArchive(archive, arguments.positional[0], ArchiveAccess::ReadWrite, streams.err);
    // Works out edits and obstacles against the opened archive. The edits are handed over only
    // further down, after every obstacle has been looked at.
    const PatchApplication application(archive.doc, archive.channel, archive.fileName, folder, patch,
                                       patchName);

    const bool force = arguments.has("--force");
    std::vector<std::string> refusals;
    // Refusals are gathered rather than thrown one by one, so a single run shows them all. --force
    // waives a changed entry but not a missing one, since there is then nothing to change.
    for (const PatchApplication::Obstacle& obstacle : application.obstacles()) {
        const std::string name = PrintableText(obstacle.entry);
        if (obstacle.missing)
            refusals.push_back(archive.fileName + ": the archive holds no entry " + name +
                               " for the patch to change; the patch is refused");
        else if (!force)
            refusals.push_back(
                archive.fileName + ": " + name +
                " is not as the patch's base had it; the patch is refused (--force applies it)");
    }
    if (!refusals.empty()) {
        // One line an entry: the last one is the command's failure.
        for (size_t i = 0; i + 1 < refusals.size(); ++i)
            streams.err << "dat-tool: " << refusals[i] << '\n';
        throw DatError(refusals.back());
    }
    // Tested after the refusals, so a patch with obstacles is never reported as applied already.
    if (application.edits().empty()) {
        streams.out << "the patch is applied already: nothing was written\n";
        return;
    }
    // All edits go in through one call, and the lines of done() are printed after it returns, so a
    // failure leaves no claim of finished work on out.
    ApplyArchiveEdits(archive.doc, archive.channel, application.edits());
    for (const std::string& line : application.done())
        streams.out << line << '\n';
}

} // namespace dat::cli
