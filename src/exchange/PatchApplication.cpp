/*
 * Compares a patch with an open archive and works out the edits that would bring the archive to
 * what the patch describes; it writes nothing itself. The constructor does all the work: it
 * matches the changes to entries, reads their new bytes from the patch's folder and compares
 * digests and contents to see where they stand. Changes whose entry is missing or holds something
 * unexpected become obstacles. The edits are built last, from these findings, with the index order
 * after the other edits because it depends on them.
 */
#include "exchange/PatchApplication.h"

#include "archive/Format.h"
#include "bitmap/PaletteFiles.h"
#include "bitmap/PictureFileBytes.h"
#include "exchange/ExchangeText.h"
#include "exchange/PaletteChunkColours.h"
#include "exchange/PictureImport.h"
#include "host/DatError.h"
#include "image/ArchiveDiff.h"
#include "image/EntryEditRules.h"
#include "image/ImageDecoder.h"
#include "image/RawEntries.h"
#include "image/RowEncoder.h"

#include <algorithm>
#include <map>
#include <utility>

namespace dat {

namespace {

namespace fs = std::filesystem;
using Action = PatchChange::Action;
using Form = PatchChange::Form;

// The highest byte comes first: 300 in two bytes is 01 2C. Bits that do not fit are dropped.
std::string BigEndian(uint32_t value, int bytes) {
    std::string text;
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        text += static_cast<char>(value >> shift & 0xFF);
    return text;
}

// The bytes of row's chunk that the file holds.
std::string HeldChunk(const FileChannel& file, const IndexRow& row) {
    // A row may point beyond the file. One that starts outside gives an empty string and one that
    // runs over the end gives what is there: in a file of 100 bytes, offset 90 and length 20 yield
    // 10 bytes.
    if (row.offset < 0 || row.length < 0 || row.offset >= file.length())
        return {};
    // Row offsets count from 0 and read's positions from 1. The offset is widened before the
    // addition so that the sum cannot overflow.
    return file.read(int64_t{row.offset} + 1, std::min<int64_t>(row.length, file.length() - row.offset));
}

// The chunk a picture change gives: its header fields and the picture file's indexes.
std::string PictureChunk(const PatchChange& change, const ImportedPicture& picture) {
    // The rows are encoded first because the length field in front of them needs their size.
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

// The new index order the patch asks for, as ArchiveEdits::newOrder takes it (the new
// entries numbered from doc.EntryCount on, in the order of additions); empty when the
// order it gives is the one the edits leave anyway. Entries the patch does not list follow
// those it lists, in their order.
std::vector<int> OrderFor(const Document& doc, const ArchiveEdits& edits,
                          const std::vector<std::string>& order) {
    std::set<int> removed(edits.removals.begin(), edits.removals.end());
    // doc still holds the old names while the patch's order uses the new ones, so the renames are
    // laid over them.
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
    // Names may repeat, so a name maps to all its places, in ascending order.
    std::map<std::string, std::vector<size_t>> byName;
    for (size_t at = 0; at < after.size(); ++at)
        byName[after[at].second].push_back(at);
    std::vector<bool> listed(after.size(), false);
    std::vector<int> newOrder;
    std::map<std::string, size_t> seen;
    for (const std::string& name : order) {
        // The second mention of a name takes the second entry that bears it. With entries A B A
        // and the order A A B, the places taken are 0, 2, 1. Names not found and surplus mentions
        // are passed over.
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
    // Both lists have the same length here, since an entry is added once, either as listed or as
    // left over.
    for (size_t at = 0; at < after.size(); ++at)
        same = same && newOrder[at] == after[at].first;
    if (same)
        return {};
    for (int entry : removed)
        newOrder.push_back(entry); // they drop out, but the order lists every entry
    return newOrder;
}

} // namespace

PatchApplication::PatchApplication(const Document& doc, const FileChannel& archive, std::string fileName,
                                   std::filesystem::path folder, Patch patch, std::string patchName)
    : doc_(doc), archive_(archive), fileName_(std::move(fileName)), folder_(std::move(folder)),
      patch_(std::move(patch)), patchName_(std::move(patchName)) {
    // The loop runs over the member, not the moved-from parameter, because planned_ keeps pointers
    // to these changes; patch_.changes must not be altered while they are in use. The order counts
    // too, as a change takes its entry away from those after it.
    for (const PatchChange& change : patch_.changes)
        planned_.push_back(standingOf(change));
    // Both kinds are reported, but only a missing entry keeps buildEdits from working; one that
    // differs is still edited.
    for (const PlannedChange& planned : planned_)
        if (planned.standing == Standing::Missing || planned.standing == Standing::Differs)
            obstacles_.push_back({planned.change->entry, planned.standing == Standing::Missing});
    buildEdits();
}

bool PatchApplication::anyMissing() const {
    return std::any_of(obstacles_.begin(), obstacles_.end(), [](const Obstacle& o) { return o.missing; });
}

// The entry a change names: the base's number when it still bears the name, else the
// first entry of the name that no other change took.
int PatchApplication::entryOf(const std::string& name, int number) {
    int entry = NoEntry;
    // Patch numbers count from 1 and entries from 0. A number of 0 fails this test and leaves the
    // search by name.
    if (number >= 1 && number <= doc_.EntryCount &&
        doc_.EntryNames[static_cast<size_t>(number - 1)] == name && !taken_.count(number - 1))
        entry = number - 1;
    for (int i = 0; entry == NoEntry && i < doc_.EntryCount; ++i)
        if (doc_.EntryNames[static_cast<size_t>(i)] == name && !taken_.count(i))
            entry = i;
    // Marking the entry as taken keeps two changes off the same one: where two entries are named
    // X, a second change for X gets the other entry.
    if (entry != NoEntry)
        taken_.insert(entry);
    return entry;
}

std::string PatchApplication::currentChunk(int entry) const {
    return HeldChunk(archive_, doc_.IndexTable[static_cast<size_t>(entry)]);
}

std::string PatchApplication::digestOf(int entry, bool anyName) const {
    return ChunkDigest(archive_, doc_.IndexTable[static_cast<size_t>(entry)], anyName);
}

// The chunk change gives entry (NoEntry: a new one), read from its file.
std::string PatchApplication::newChunk(const PatchChange& change, int entry) const {
    const fs::path file = folder_ / change.file;
    const std::string shown = PrintableText(file.string());
    switch (change.form) {
    case Form::PaletteFile: {
        const std::vector<Rgb> colours =
            ParsePaletteFile(PaletteFileFormat::Gimp, ReadPaletteFileBytes(file), shown);
        // A palette file brings colours alone, so the rest of the chunk comes from the entry as it
        // stands now.
        const std::string chunk = entry == NoEntry ? std::string() : currentChunk(entry);
        // WithPaletteColours writes at fixed places without checking the length, so this test must
        // come first.
        if (!ReadsAsPalette(chunk))
            throw DatError(fileName_ + ": " + PrintableText(change.entry) +
                           " is not a palette of 256 colours for " + shown + "; nothing was written");
        return WithPaletteColours(chunk, colours);
    }
    case Form::Picture: {
        // The palette is looked up by the change's own field, as an added picture has no entry to
        // ask. An archive without palettes gets one of zeros below instead of an access past the
        // end.
        const int palette = SelectPalette(doc_, change.paletteField, 0);
        PictureImportOptions options;
        options.keepIndexes = true;
        const ImportedPicture picture = ReadPictureForImport(
            file,
            [&] { return doc_.PaletteCount > 0 ? doc_.PaletteRGB[static_cast<size_t>(palette)] : Palette{}; },
            [&](int width, int height) {
                // PictureChunk takes width and height from the patch but the rows from the file,
                // so with another size the header and the rows would disagree.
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
        // In the remaining forms the file is the chunk itself, and its bytes are returned
        // unchanged after the check.
        std::string bytes = ReadOrdinaryFile(file, MaxOffsetOrLength, "a chunk");
        const EntryEditRules rules{doc_, archive_, fileName_, &PrintableText};
        rules.checkRawChunk(change.entry, bytes);
        return bytes;
    }
    }
}

// An entry that is not the patch's base: applied already when it holds what the patch
// gives, else one that differs.
PatchApplication::Standing PatchApplication::holdsAlready(const PatchChange& change,
                                                          const PlannedChange& planned) const {
    return SameContent(change.entry, currentChunk(planned.entry), planned.bytes) ? Standing::Applied
                                                                                 : Standing::Differs;
}

// Looks the entry up through entryOf, which marks it as taken, so a change must pass through here
// once and in the patch's order.
PatchApplication::PlannedChange PatchApplication::standingOf(const PatchChange& change) {
    PlannedChange planned;
    planned.change = &change;
    switch (change.action) {
    case Action::Replace:
        planned.entry = entryOf(change.entry, change.number);
        if (planned.entry == NoEntry) {
            planned.standing = Standing::Missing;
            break;
        }
        // Read before the comparison because holdsAlready needs the bytes. An unreadable file
        // therefore throws even when the change is already applied.
        planned.bytes = newChunk(change, planned.entry);
        planned.standing =
            digestOf(planned.entry) == change.base ? Standing::Pending : holdsAlready(change, planned);
        break;
    case Action::Add:
        // An entry of this name may be there already: with the same content the addition is
        // applied, with other content it differs and will be replaced.
        planned.entry = entryOf(change.entry, 0);
        planned.bytes = newChunk(change, planned.entry);
        planned.standing = planned.entry == NoEntry ? Standing::Pending : holdsAlready(change, planned);
        break;
    case Action::Remove:
        planned.entry = entryOf(change.entry, change.number);
        // An entry that is gone needs no removal, so the change counts as applied.
        planned.standing = planned.entry == NoEntry                 ? Standing::Applied
                           : digestOf(planned.entry) == change.base ? Standing::Pending
                                                                    : Standing::Differs;
        break;
    case Action::Rename:
        planned.entry = entryOf(change.entry, change.number);
        if (planned.entry != NoEntry) {
            // The same base digest is compared under the old name here and under the new one
            // below, hence anyName.
            planned.standing =
                digestOf(planned.entry, true) == change.base ? Standing::Pending : Standing::Differs;
        } else {
            // The old name is gone, so the rename counts as done only when the entry with the new
            // name matches the base. planned.entry stays NoEntry, which buildEdits does not reach:
            // it skips applied changes and stops at missing ones.
            const int renamed = entryOf(change.to, 0);
            planned.standing = renamed != NoEntry && digestOf(renamed, true) == change.base
                                   ? Standing::Applied
                                   : Standing::Missing;
        }
        break;
    }
    return planned;
}

void PatchApplication::buildEdits() {
    // One missing entry leaves edits_ and done_ empty, so a patch is not carried out in part.
    if (anyMissing())
        return;
    for (const PlannedChange& planned : planned_) {
        // When all changes are applied already, only the order is left to settle.
        if (planned.standing == Standing::Applied)
            continue;
        const PatchChange& change = *planned.change;
        const std::string name = PrintableText(change.entry);
        switch (change.action) {
        case Action::Replace:
            edits_.rawReplacements.push_back({planned.entry, planned.bytes});
            done_.push_back("replaced " + name);
            break;
        case Action::Add:
            if (planned.entry != NoEntry) { // over an entry of that name that differs
                edits_.rawReplacements.push_back({planned.entry, planned.bytes});
                done_.push_back("replaced " + name);
            } else {
                edits_.rawAdditions.push_back({change.entry, planned.bytes});
                done_.push_back("added " + name);
            }
            break;
        case Action::Remove:
            edits_.removals.push_back(planned.entry);
            done_.push_back("removed " + name);
            break;
        case Action::Rename:
            edits_.renames.push_back({planned.entry, change.to});
            done_.push_back("renamed " + name + " -> " + PrintableText(change.to));
            break;
        }
    }
    // OrderFor reads the removals, renames and additions gathered above, so it must come after the
    // loop. An empty result means that the order needs no change, and none is reported.
    if (patch_.order) {
        edits_.newOrder = OrderFor(doc_, edits_, *patch_.order);
        if (!edits_.newOrder.empty())
            done_.emplace_back("ordered the index");
    }
}

} // namespace dat
