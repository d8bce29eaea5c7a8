// patch-export, patch-apply: what changed between two archives as a mod folder, and that
// folder put into another copy.
#include "ArchiveAccess.h"
#include "Commands.h"
#include "PictureImport.h"
#include "exchange/CreatedFolder.h"
#include "exchange/ExportManifest.h"
#include "exchange/ImageFiles.h"
#include "exchange/PatchManifest.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "bitmap/PaletteFiles.h"
#include "bitmap/PictureFileBytes.h"
#include "host/DatError.h"
#include "host/KeptFile.h"
#include "host/OutputFiles.h"
#include "image/ArchiveDiff.h"
#include "image/ArchiveEdit.h"
#include "image/EntryEditRules.h"
#include "image/ImageDecoder.h"
#include "image/RawEntries.h"
#include "image/RowEncoder.h"

#include <map>
#include <ostream>
#include <set>
#include <system_error>

namespace dat::cli {

namespace {

namespace fs = std::filesystem;
using Action = PatchChange::Action;
using Form = PatchChange::Form;

std::string BigEndian(uint32_t value, int bytes) {
    std::string text;
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        text += static_cast<char>(value >> shift & 0xFF);
    return text;
}

// The colour of index c as a palette chunk's record holds it (the high bytes).
Palette ColoursOfChunk(const std::string& chunk) {
    Palette colours{};
    for (size_t c = 0; c < colours.size(); ++c)
        for (size_t component = 0; component < 3; ++component)
            colours[c][component] = static_cast<uint8_t>(
                chunk[PaletteColoursOffset + c * ColourRecordLength + 2 + 2 * component]);
    return colours;
}

// chunk with its first colours replaced.
std::string WithColours(std::string chunk, const std::vector<Rgb>& colours) {
    for (size_t c = 0; c < colours.size() && c < 256; ++c)
        for (size_t component = 0; component < 3; ++component)
            chunk[PaletteColoursOffset + c * ColourRecordLength + 2 + 2 * component] =
                static_cast<char>(colours[c][component]);
    return chunk;
}

// Whether the two palette chunks differ in colour bytes alone.
bool OnlyColoursDiffer(const std::string& before, const std::string& after) {
    return ReadsAsPalette(before) && ReadsAsPalette(after) && before.size() == after.size() &&
           WithColours(before, [&] {
               const Palette colours = ColoursOfChunk(after);
               return std::vector<Rgb>(colours.begin(), colours.end());
           }()) == after;
}

// The bytes of row's chunk that the file holds.
std::string HeldChunk(const FileChannel& file, const IndexRow& row) {
    if (row.offset < 0 || row.length < 0 || row.offset >= file.length())
        return {};
    return file.read(int64_t{row.offset} + 1, std::min<int64_t>(row.length, file.length() - row.offset));
}

// How patch-export carries one entry of the new archive, and the file it writes for it.
class ModFolderWriter {
public:
    ModFolderWriter(const OpenedArchive& after, const fs::path& folder, OutputFileSet& files)
        : after_(after), folder_(folder), files_(files) {}

    // Fills change's form, file and header fields for entry of the new archive. base is the
    // old chunk the entry replaces (empty for an added entry).
    void carry(PatchChange& change, int entry, const std::string& base) {
        const std::string& name = after_.doc.EntryNames[static_cast<size_t>(entry)];
        const std::string chunk = EntryChunkBytes(after_.doc, after_.channel, entry, after_.fileName);
        if (IsPaletteEntryName(name) && !base.empty() && OnlyColoursDiffer(base, chunk)) {
            change.form = Form::PaletteFile;
            change.file = paletteNames_.next(name);
            files_.add(folder_ / change.file,
                       WritePaletteFile(PaletteFileFormat::Gimp, ColoursOfChunk(chunk), PrintableText(name)));
            return;
        }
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
        const ImageHeader& header = image.header;
        // A picture file shows every pixel: one that no code reaches would come back set.
        if (header.width == 0 || header.height == 0 || !image.reached.empty() ||
            int64_t{header.width} * header.height > MaxSurfacePixels)
            return false;
        const Document& doc = after_.doc;
        const int palette = SelectPalette(doc, header.palette, 0);
        const Palette colours =
            doc.PaletteCount > 0 ? doc.PaletteRGB[static_cast<size_t>(palette)] : Palette{};
        std::vector<uint8_t> indexes;
        indexes.reserve(static_cast<size_t>(header.width) * header.height);
        for (int y = 1; y <= header.height; ++y)
            indexes.insert(indexes.end(), image.pixels.row(y), image.pixels.row(y) + header.width);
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

// The chunk a picture change gives: its header fields and the picture file's indexes.
std::string PictureChunk(const PatchChange& change, const ImportedPicture& picture) {
    const std::string rows = EncodeRows(GridOfPicture(picture));
    std::string chunk = std::string(ImageTag) + BigEndian(static_cast<uint32_t>(rows.size() + 18), 4) +
                        change.nameField + change.paletteField;
    for (int flag : change.flags)
        chunk += static_cast<char>(flag);
    chunk += BigEndian(static_cast<uint32_t>(change.width), 2) +
             BigEndian(static_cast<uint32_t>(change.height), 2) +
             BigEndian(static_cast<uint32_t>(change.extra), 2);
    return chunk + rows;
}

// Where one change of the patch stands in the archive.
enum class Standing { Pending, Applied, Differs, Missing };

struct PlannedChange {
    const PatchChange* change = nullptr;
    int entry = NoEntry;
    Standing standing = Standing::Pending;
    std::string bytes; // Replace and Add: the chunk the entry gets
};

class PatchPlan {
public:
    PatchPlan(const OpenedArchive& archive, const fs::path& folder, const std::string& patchName)
        : archive_(archive), folder_(folder), patchName_(patchName) {}

    void plan(const Patch& patch) {
        for (const PatchChange& change : patch.changes)
            planned_.push_back(standingOf(change));
    }
    const std::vector<PlannedChange>& planned() const { return planned_; }

private:
    const Document& doc() const { return archive_.doc; }

    // The entry a change names: the base's number when it still bears the name, else the
    // first entry of the name that no other change took.
    int entryOf(const std::string& name, int number) {
        int entry = NoEntry;
        if (number >= 1 && number <= doc().EntryCount &&
            doc().EntryNames[static_cast<size_t>(number - 1)] == name && !taken_.count(number - 1))
            entry = number - 1;
        for (int i = 0; entry == NoEntry && i < doc().EntryCount; ++i)
            if (doc().EntryNames[static_cast<size_t>(i)] == name && !taken_.count(i))
                entry = i;
        if (entry != NoEntry)
            taken_.insert(entry);
        return entry;
    }

    std::string currentChunk(int entry) const {
        return HeldChunk(archive_.channel, doc().IndexTable[static_cast<size_t>(entry)]);
    }
    std::string digestOf(int entry, bool anyName = false) const {
        return ChunkDigest(archive_.channel, doc().IndexTable[static_cast<size_t>(entry)], anyName);
    }

    // The chunk change gives entry (NoEntry: a new one), read from its file.
    std::string newChunk(const PatchChange& change, int entry) const {
        const fs::path file = folder_ / change.file;
        const std::string shown = PrintableText(file.string());
        switch (change.form) {
        case Form::PaletteFile: {
            const std::vector<Rgb> colours =
                ParsePaletteFile(PaletteFileFormat::Gimp, ReadPaletteFileBytes(file), shown);
            const std::string chunk = entry == NoEntry ? std::string() : currentChunk(entry);
            if (!ReadsAsPalette(chunk))
                throw DatError(archive_.fileName + ": " + PrintableText(change.entry) +
                               " is not a palette of 256 colours for " + shown + "; nothing was written");
            return WithColours(chunk, colours);
        }
        case Form::Picture: {
            const int palette = SelectPalette(doc(), change.paletteField, 0);
            PictureImportOptions options;
            options.keepIndexes = true;
            const ImportedPicture picture = ReadPictureForImport(
                file,
                [&] {
                    return doc().PaletteCount > 0 ? doc().PaletteRGB[static_cast<size_t>(palette)]
                                                  : Palette{};
                },
                [&](int width, int height) {
                    if (width != change.width || height != change.height)
                        throw DatError(shown + ": the picture is " + std::to_string(width) + " x " +
                                       std::to_string(height) + " pixels, " + patchName_ + " says " +
                                       std::to_string(change.width) + " x " + std::to_string(change.height) +
                                       "; nothing was written");
                },
                options);
            return PictureChunk(change, picture);
        }
        default: {
            std::string bytes = ReadOrdinaryFile(file, MaxOffsetOrLength, "a chunk");
            const EntryEditRules rules{doc(), archive_.channel, archive_.fileName, &PrintableText};
            rules.checkRawChunk(change.entry, bytes);
            return bytes;
        }
        }
    }

    // An entry that is not the patch's base: applied already when it holds what the patch
    // gives, else one that differs.
    Standing holdsAlready(const PatchChange& change, const PlannedChange& planned) {
        return SameContent(change.entry, currentChunk(planned.entry), planned.bytes) ? Standing::Applied
                                                                                     : Standing::Differs;
    }

    PlannedChange standingOf(const PatchChange& change) {
        PlannedChange planned;
        planned.change = &change;
        switch (change.action) {
        case Action::Replace:
            planned.entry = entryOf(change.entry, change.number);
            if (planned.entry == NoEntry) {
                planned.standing = Standing::Missing;
                break;
            }
            planned.bytes = newChunk(change, planned.entry);
            planned.standing =
                digestOf(planned.entry) == change.base ? Standing::Pending : holdsAlready(change, planned);
            break;
        case Action::Add:
            planned.entry = entryOf(change.entry, 0);
            planned.bytes = newChunk(change, planned.entry);
            planned.standing = planned.entry == NoEntry ? Standing::Pending : holdsAlready(change, planned);
            break;
        case Action::Remove:
            planned.entry = entryOf(change.entry, change.number);
            planned.standing = planned.entry == NoEntry                 ? Standing::Applied
                               : digestOf(planned.entry) == change.base ? Standing::Pending
                                                                        : Standing::Differs;
            break;
        case Action::Rename:
            planned.entry = entryOf(change.entry, change.number);
            if (planned.entry != NoEntry) {
                planned.standing =
                    digestOf(planned.entry, true) == change.base ? Standing::Pending : Standing::Differs;
            } else {
                const int renamed = entryOf(change.to, 0);
                planned.standing = renamed != NoEntry && digestOf(renamed, true) == change.base
                                       ? Standing::Applied
                                       : Standing::Missing;
            }
            break;
        }
        return planned;
    }

    const OpenedArchive& archive_;
    fs::path folder_;
    std::string patchName_;
    std::set<int> taken_;
    std::vector<PlannedChange> planned_;
};

// The new index order the patch asks for, as ArchiveEdits::newOrder takes it (the new
// entries numbered from doc.EntryCount on, in the order of additions); empty when the
// order it gives is the one the edits leave anyway. Entries the patch does not list follow
// those it lists, in their order.
std::vector<int> OrderFor(const Document& doc, const ArchiveEdits& edits,
                          const std::vector<std::string>& order) {
    std::set<int> removed(edits.removals.begin(), edits.removals.end());
    std::map<int, std::string> renamed;
    for (const ArchiveEdits::Rename& rename : edits.renames)
        renamed[rename.entry] = rename.newName;
    // The entries after the edits, in the order they would take, with their names.
    std::vector<std::pair<int, std::string>> after;
    for (int i = 0; i < doc.EntryCount; ++i)
        if (!removed.count(i))
            after.emplace_back(i, renamed.count(i) ? renamed[i] : doc.EntryNames[static_cast<size_t>(i)]);
    for (size_t k = 0; k < edits.rawAdditions.size(); ++k)
        after.emplace_back(doc.EntryCount + static_cast<int>(k), edits.rawAdditions[k].entryName);
    std::map<std::string, std::vector<size_t>> byName;
    for (size_t at = 0; at < after.size(); ++at)
        byName[after[at].second].push_back(at);
    std::vector<bool> listed(after.size(), false);
    std::vector<int> newOrder;
    std::map<std::string, size_t> seen;
    for (const std::string& name : order) {
        const size_t occurrence = seen[name]++;
        auto found = byName.find(name);
        if (found == byName.end() || occurrence >= found->second.size())
            continue;
        const size_t at = found->second[occurrence];
        listed[at] = true;
        newOrder.push_back(after[at].first);
    }
    for (size_t at = 0; at < after.size(); ++at)
        if (!listed[at])
            newOrder.push_back(after[at].first);
    bool same = true;
    for (size_t at = 0; at < after.size(); ++at)
        same = same && newOrder[at] == after[at].first;
    if (same)
        return {};
    for (int entry : removed)
        newOrder.push_back(entry); // they drop out, but the order lists every entry
    return newOrder;
}

} // namespace

void RunPatchExport(const ParsedArguments& arguments, CommandStreams& streams) {
    OpenedArchive before;
    OpenArchive(before, arguments.positional[0], ArchiveAccess::ReadOnly, streams.err);
    OpenedArchive after;
    OpenArchive(after, arguments.positional[1], ArchiveAccess::ReadOnly, streams.err);
    const fs::path folder = arguments.positional[2];
    const ArchiveDiff diff = CompareArchives(before.doc, before.channel, after.doc, after.channel);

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
        if (found.oldEntry >= 0) {
            const IndexRow& row = before.doc.IndexTable[static_cast<size_t>(found.oldEntry)];
            change.entry = before.doc.EntryNames[static_cast<size_t>(found.oldEntry)];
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
            writer.carry(change, found.newEntry, {});
            break;
        default:
            change.action = Action::Replace;
            writer.carry(change, found.newEntry,
                         EntryChunkBytes(before.doc, before.channel, found.oldEntry, before.fileName));
        }
        patch.changes.push_back(std::move(change));
    }
    if (diff.orderChanged)
        patch.order = after.doc.EntryNames;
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
    if (!fs::is_directory(folder, error))
        throw DatError(PrintableText(folder.string()) + ": no such folder");
    // Read before the archive's write lock is taken: whatever it is, no other writer waits on it.
    const fs::path patchPath = folder / std::string(PatchFileName);
    const std::string patchName = PrintableText(patchPath.string());
    const Patch patch = ReadPatchFile(patchPath, patchName);

    OpenedArchive archive;
    OpenArchive(archive, arguments.positional[0], ArchiveAccess::ReadWrite, streams.err);
    const Document& doc = archive.doc;
    PatchPlan plan(archive, folder, patchName);
    plan.plan(patch);

    const bool force = arguments.has("--force");
    std::vector<std::string> refusals;
    for (const PlannedChange& planned : plan.planned()) {
        const std::string name = PrintableText(planned.change->entry);
        if (planned.standing == Standing::Missing)
            refusals.push_back(archive.fileName + ": the archive holds no entry " + name +
                               " for the patch to change; the patch is refused");
        else if (planned.standing == Standing::Differs && !force)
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

    ArchiveEdits edits;
    std::vector<std::string> done;
    for (const PlannedChange& planned : plan.planned()) {
        if (planned.standing == Standing::Applied)
            continue;
        const PatchChange& change = *planned.change;
        const std::string name = PrintableText(change.entry);
        switch (change.action) {
        case Action::Replace:
            edits.rawReplacements.push_back({planned.entry, planned.bytes});
            done.push_back("replaced " + name);
            break;
        case Action::Add:
            if (planned.entry != NoEntry) { // --force over an entry of that name
                edits.rawReplacements.push_back({planned.entry, planned.bytes});
                done.push_back("replaced " + name);
            } else {
                edits.rawAdditions.push_back({change.entry, planned.bytes});
                done.push_back("added " + name);
            }
            break;
        case Action::Remove:
            edits.removals.push_back(planned.entry);
            done.push_back("removed " + name);
            break;
        case Action::Rename:
            edits.renames.push_back({planned.entry, change.to});
            done.push_back("renamed " + name + " -> " + PrintableText(change.to));
            break;
        }
    }
    if (patch.order) {
        edits.newOrder = OrderFor(doc, edits, *patch.order);
        if (!edits.newOrder.empty())
            done.emplace_back("ordered the index");
    }
    if (edits.empty()) {
        streams.out << "the patch is applied already: nothing was written\n";
        return;
    }
    ApplyArchiveEdits(archive.doc, archive.channel, edits);
    for (const std::string& line : done)
        streams.out << line << '\n';
}

} // namespace dat::cli
