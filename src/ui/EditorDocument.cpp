/*
 * Holds one open archive, the pictures decoded from it into two views, and the undo stack that
 * edits pass through. An edit method checks its input against the current tables, builds a command
 * and pushes it; the push carries the change out, and the commands, as friends, reach back into
 * the private helpers here. Writes go through runWrite, which brings a failure inside the push
 * back to the caller as an exception. Three numbers tie steps to their context: stroke_ decides
 * which paint steps may merge, while pictureSession_ and archiveSession_ tell steps made on an
 * earlier picture or archive from current ones. The modified flag is derived by comparing two edit
 * counters.
 */
#include "ui/EditorDocument.h"

#include "archive/EntryLookup.h"
#include "archive/IndexLoader.h"
#include "exchange/ChunkFiles.h"
#include "host/DatError.h"
#include "host/KeptFile.h"
#include "host/OtherNames.h"
#include "host/OutputFiles.h"
#include "image/ArchiveEdit.h"
#include "image/ChunkCoverage.h"
#include "image/EntryEditRules.h"
#include "image/ImageDecoder.h"
#include "image/ImageHeader.h"
#include "image/RawEntries.h"
#include "ui/commands/EditorCommand.h"
#include "ui/commands/EntriesCommand.h"
#include "ui/commands/MirrorCommand.h"
#include "ui/commands/ModFolderCommand.h"
#include "ui/commands/PaletteColoursCommand.h"
#include "ui/commands/PaletteFieldCommand.h"
#include "ui/commands/PaletteRemapCommand.h"
#include "ui/commands/PixelEditCommand.h"
#include "ui/commands/ReplaceFromBitmapCommand.h"
#include "ui/commands/ReplacePicturesCommand.h"
#include "ui/commands/SaveImageCommand.h"
#include "ui/commands/StepText.h"
#include "ui/commands/TransformCommand.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <set>
#include <utility>

namespace dat {

namespace {

// Slot 0 is the primary view and slot 1 the secondary. The editing methods below write index 1
// directly, so the two numbers cannot be exchanged here alone.
size_t viewIndex(EditorDocument::View view) {
    return view == EditorDocument::View::Primary ? 0 : 1;
}

} // namespace

EditorDocument::EditorDocument(QObject* parent) : QObject(parent) {
    // QUndoStack takes a limit only while it is empty, so it is set before a command can be
    // pushed.
    undoStack_.setUndoLimit(MaxUndoSteps);
}

EditorDocument::~EditorDocument() {
    // The commands were built with a reference to this document. Clearing the stack here destroys
    // them while its members still exist and before the file closes.
    undoStack_.clear();
    archive_.file.close();
}

bool EditorDocument::isOpen() const {
    return archiveFile().isOpen();
}

std::string EditorDocument::open(const std::filesystem::path& path, Archive::Access access) {
    // Everything is read into an archive of its own first, so that a file that is refused
    // leaves the open archive, its tables and every view as they were.
    Archive opened = Archive::Open(path, access);
    archive_ = std::move(opened);
    shown_ = {NoEntry, NoEntry};
    // The pictures and their edits were the other archive's.
    pictures_ = {};
    // These run parallel to pictures_, one slot per view, and are emptied with it so that a stale
    // mask or header does not describe an empty picture.
    reached_ = {};
    headers_ = {};
    secondaryColours_.reset();
    discardEdits();
    ++archiveSession_; // the writes into the archive before cannot be undone on this one
    // Emitted after the fields above are reset, so a slot that asks for the tables or a picture
    // sees the new archive and empty views.
    emit archiveOpened();
    const std::string damage = archive_.damageWarning();
    // The separator is needed only when both texts are present. With one of them empty, plain
    // concatenation gives the other one, or "" when both are.
    if (archive_.journalNote.empty() || damage.empty())
        return archive_.journalNote + damage;
    return archive_.journalNote + "; " + damage;
}

void EditorDocument::closeFiles() {
    // Read before the close, which would make it false. Closing twice therefore emits
    // archiveClosed once, though archiveSession_ still advances each time.
    const bool wasOpen = isOpen();
    archive_.file.close();
    ++archiveSession_;
    if (wasOpen)
        emit archiveClosed();
}

const PixelGrid& EditorDocument::picture(View view) const {
    return pictures_[viewIndex(view)];
}

int EditorDocument::shownEntry(View view) const {
    return shown_[viewIndex(view)];
}

const std::vector<uint8_t>& EditorDocument::reached(View view) const {
    return reached_[viewIndex(view)];
}

const std::optional<ImageHeader>& EditorDocument::header(View view) const {
    return headers_[viewIndex(view)];
}

void EditorDocument::showEntry(View view, int entry, int zoom) {
    // at() throws std::out_of_range for a number outside the index; a negative one becomes a huge
    // size_t and is caught the same way.
    const IndexRow& row = archive_.tables.IndexTable.at(static_cast<size_t>(entry));
    // The decode fills a local first, so if it throws, the view, its header and the carried
    // palette are still those of the picture before.
    ShownImage shown = DecodeForView(archive_.tables, archiveFile(), row.offset, zoom, carriedPalette_);
    const size_t index = viewIndex(view);
    // One carried palette serves both views: a decode into either one sets the default for the
    // next picture whose field names none.
    carriedPalette_ = shown.palette;
    pictures_[index] = std::move(shown.image.pixels);
    shown_[index] = entry;
    reached_[index] = std::move(shown.image.reached);
    headers_[index] = std::move(shown.header);
    // Only the secondary picture is edited, so loading the primary view leaves the paint steps and
    // the modified flag alone.
    if (view == View::Secondary) {
        secondaryColours_.reset();
        // The edits of the picture shown before cannot be undone on this one.
        endStroke();
        ++pictureSession_;
        appliedEdits_ = 0;
        savedEdits_ = 0;
        updateModified();
    }
    emit pictureLoaded(view);
}

void EditorDocument::showSecondaryPicture(int entry, DecodedImage picture, const Palette& colours) {
    pictures_[1] = std::move(picture.pixels);
    // The decoded mark is what transformSecondary and emitWholePictureChanged test; without it
    // they would treat this picture as absent.
    pictures_[1].markDecoded();
    shown_[1] = entry;
    reached_[1] = std::move(picture.reached);
    headers_[1] = std::move(picture.header);
    secondaryColours_ = colours;
    discardEdits(); // those of the picture before
    emit pictureLoaded(View::Secondary);
}

// Colours given to showSecondaryPicture win over the picture's palette number until
// secondaryColours_ is reset. The reference may point into that optional, so it must not be kept
// across a call that resets it or shows another picture.
const Palette& EditorDocument::colours(View view) const {
    if (view == View::Secondary && secondaryColours_)
        return *secondaryColours_;
    return PaletteColours(archive_.tables, picture(view).paletteNumber());
}

std::optional<std::string> EditorDocument::uncoveredReason(int entry) const {
    const Document& tables = archive_.tables;
    // Both tables are checked besides EntryCount because both are indexed by entry. A number out
    // of range gives nothing, the same answer as for a picture without a problem, so callers
    // cannot tell the two apart.
    if (entry < 0 || entry >= tables.EntryCount || static_cast<size_t>(entry) >= tables.IndexTable.size() ||
        static_cast<size_t>(entry) >= tables.EntryNames.size())
        return std::nullopt;
    return UncoveredPictureReason(tables, archiveFile(), entry,
                                  tables.EntryNames[static_cast<size_t>(entry)]);
}

int16_t EditorDocument::readPaletteFieldAgain(View view) {
    const size_t index = viewIndex(view);
    const int entry = shown_[index];
    if (entry < 0 || static_cast<size_t>(entry) >= archive_.tables.IndexTable.size())
        throw DatError("the view shows no entry of the archive");
    // Read before a member is touched: a header that cannot be read throws with the picture's
    // palette and the carried one unchanged.
    const ImageHeader header =
        ReadImageHeader(archiveFile(), archive_.tables.IndexTable[static_cast<size_t>(entry)].offset);
    carriedPalette_ = SelectPalette(archive_.tables, header.palette, carriedPalette_);
    // Left in place, these colours would go on hiding the palette just read, because colours()
    // prefers them.
    if (view == View::Secondary)
        secondaryColours_.reset();
    pictures_[index].setPaletteNumber(carriedPalette_);
    headers_[index] = header;
    emitWholePictureChanged(view);
    return carriedPalette_;
}

// The steps stay on the stack, but the new pictureSession_ marks them as belonging to another
// picture, and undo() drops them when it meets them. With both counters at zero the picture counts
// as unmodified.
void EditorDocument::discardEdits() {
    endStroke();
    ++pictureSession_;
    appliedEdits_ = 0;
    savedEdits_ = 0;
    updateModified();
}

void EditorDocument::setSecondaryPaletteNumber(int palette) {
    pictures_[1].setPaletteNumber(palette);
    // Without this reset, colours() would still return the colours the picture was shown with, and
    // the new number would have no visible effect. The carried palette is not changed.
    secondaryColours_.reset();
    emitWholePictureChanged(View::Secondary);
}

void EditorDocument::emitWholePictureChanged(View view) {
    // Every cell looks different in another palette, though no byte changed.
    const PixelGrid& picture = pictures_[viewIndex(view)];
    // Cells count from 1, so a picture of 320 by 200 announces columns 1 to 320 and rows 1 to 200.
    // A view with nothing decoded stays silent.
    if (picture.decoded())
        emit cellsChanged(view, QRect(1, 1, picture.width(), picture.height()));
}

void EditorDocument::beginStroke() {
    endStroke();
}

// Filters first, so that a click which changes nothing pushes no step and the steps waiting for
// redo survive; a push discards those. A change from 5 to 5 is dropped, one from 5 to 7 kept.
// Steps pushed with the same stroke_ merge into one.
bool EditorDocument::paintCells(const std::vector<CellChange>& changes, const QString& stepName) {
    std::vector<CellChange> real;
    for (const CellChange& change : changes)
        if (change.before != change.after)
            real.push_back(change);
    if (real.empty())
        return false;
    undoStack_.push(new PixelEditCommand(*this, stepName, stroke_, std::move(real)));
    return true;
}

void EditorDocument::endStroke() {
    // Only a difference from the last step's number matters. A press and a release may both
    // advance it; the numbers skipped do no harm.
    ++stroke_;
}

bool EditorDocument::transformSecondary(PixelGrid after, const QString& stepName) {
    if (!pictures_[1].decoded())
        return false;
    // Keeps the transform from joining the paint steps before it.
    endStroke();
    after.markDecoded();
    undoStack_.push(new TransformCommand(*this, stepName, std::move(after)));
    return true;
}

// One call both applies and reverts a transform: afterwards grid and reached hold what was shown
// before, so calling it again with the same two objects puts that back.
void EditorDocument::swapSecondaryGrid(PixelGrid& grid, std::vector<uint8_t>& reached) {
    PixelGrid& shown = pictures_[1];
    // The palette may have changed since the other grid was shown; the picture keeps its own.
    grid.setPaletteNumber(shown.paletteNumber());
    std::swap(shown, grid);
    std::swap(reached_[1], reached);
    // shown is a reference to the slot, so after the swap it names the new cells. Turning a 320 by
    // 200 picture on its side leaves 200 by 320 in the header.
    if (std::optional<ImageHeader>& header = headers_[1]) {
        header->width = static_cast<uint16_t>(shown.width());
        header->height = static_cast<uint16_t>(shown.height());
    }
    emit pictureLoaded(View::Secondary);
}

void EditorDocument::applyCells(const std::vector<CellChange>& changes, bool backwards) {
    PixelGrid& grid = pictures_[1];
    // The rectangle starts inside out, with left and top past the far edge and right and bottom at
    // 0, so the first cell set fixes all four sides. Cells (3, 4) and (7, 2) end as left 3, top 2,
    // right 7, bottom 4.
    int left = grid.width() + 1;
    int top = grid.height() + 1;
    int right = 0;
    int bottom = 0;
    const auto set = [&](const CellChange& change, uint8_t value) {
        // A skipped cell does not widen the rectangle either, so the signal covers only cells that
        // were written.
        if (!grid.contains(change.x, change.y))
            return;
        grid.set(change.x, change.y, value);
        left = std::min<int>(left, change.x);
        top = std::min<int>(top, change.y);
        right = std::max<int>(right, change.x);
        bottom = std::max<int>(bottom, change.y);
    };
    // For a cell recorded as 5 to 7 and then 7 to 9, the reverse walk sets 7 and then 5; a forward
    // walk would leave 7.
    if (backwards) {
        // A cell changed twice in one step gets its first value back.
        for (auto change = changes.rbegin(); change != changes.rend(); ++change)
            set(*change, change->before);
    } else {
        for (const CellChange& change : changes)
            set(change, change.after);
    }
    // Columns start at 1, so right is still 0 exactly when no cell was set. A QRect made from two
    // points includes both corners.
    if (right > 0)
        emit cellsChanged(View::Secondary, QRect(QPoint(left, top), QPoint(right, bottom)));
}

// The flag can clear again through undo: saved at 3 edits, a fourth makes the picture modified,
// undoing it returns to 3 and unmodified, and undoing once more gives 2 and modified again.
void EditorDocument::countEdit(int step) {
    appliedEdits_ += step;
    updateModified();
}

void EditorDocument::setSavedEdits(int savedEdits) {
    savedEdits_ = savedEdits;
    updateModified();
}

void EditorDocument::updateModified() {
    const bool modified = appliedEdits_ != savedEdits_;
    // Signals only when the state flips, so a run of paint steps emits modifiedChanged once, at
    // the first.
    if (modified == modified_)
        return;
    modified_ = modified;
    emit modifiedChanged(modified_);
}

// The identity and the count of other names are taken before the push, because afterwards the path
// may lead to a new file. The stack owns step from the push on and may delete it during the call,
// so the failure is collected in a local and step is not touched again.
void EditorDocument::runWrite(ArchiveWriteCommand* step) {
    endStroke();
    // A rewrite gives the path a new file: names of the old one elsewhere keep its bytes.
    const FileIdentity fileBefore = isOpen() ? archiveFile().identity() : FileIdentity{};
    const int otherNames = isOpen() ? OtherNamesOf(archiveFile()) : 0;
    std::exception_ptr failure;
    step->reportFailureTo(&failure);
    undoStack_.push(step); // makes the write
    if (failure)
        std::rethrow_exception(failure);
    // A write made in place keeps the file's identity, and its other names then show the new bytes
    // too, so no notice is due.
    if (otherNames > 0 && isOpen() && !archiveFile().identity().sameFile(fileBefore))
        emit otherNamesKeptOldFile(
            QString::fromStdString(OtherNamesNotice(archiveFile().path().filename().string(), otherNames)));
}

// The bytes go first, since the index is read back from them. It is loaded into a separate
// Document, so a load that throws does not leave the live tables half filled; the palettes are
// read last, through the tables just adopted.
void EditorDocument::applyWrite(const FileChange& change, bool backwards, int64_t indexPos) {
    FileChannel& file = archive_.file;
    WriteChange(file, change, backwards);
    // The side written holds the index where it was when that side was on disk: no search.
    Document loaded;
    LoadIndexAt(loaded, file, indexPos);
    AdoptIndexTables(archive_.tables, std::move(loaded));
    LoadPalettes(archive_.tables, file); // an undone palette edit or deletion brings its colours back
}

void EditorDocument::saveSecondaryPicture(int entry) {
    runWrite(new SaveImageCommand(*this, entry));
}

int EditorDocument::mirrorEntries(const std::vector<int>& entries) {
    // The command fills this through the pointer while runWrite pushes it, so the count is ready
    // on return. A refused write leaves by exception instead.
    int mirrored = 0;
    runWrite(new MirrorCommand(*this, entries, &mirrored));
    return mirrored;
}

void EditorDocument::setImagePalette(int entry, int palette) {
    runWrite(new PaletteFieldCommand(*this, {entry}, palette));
}

bool EditorDocument::replaceWithBitmap(int entry, const std::filesystem::path& bitmap, const Palette& palette,
                                       std::string* colourNote) {
    bool replaced = false;
    runWrite(new ReplaceFromBitmapCommand(*this, entry, bitmap, palette, colourNote, &replaced));
    return replaced;
}

void EditorDocument::setPaletteColours(int palette, const std::vector<Rgb>& colours,
                                       const QString& stepName) {
    runWrite(new PaletteColoursCommand(*this, stepName, palette, colours));
}

void EditorDocument::setImagesPalette(const std::vector<int>& entries, int palette) {
    // An empty list returns here, before runWrite could end the stroke or push a step without
    // entries.
    if (!entries.empty())
        runWrite(new PaletteFieldCommand(*this, entries, palette));
}

RemapOutcome EditorDocument::remapPalette(const PaletteRemap& remap, const QString& stepName) {
    RemapOutcome outcome;
    runWrite(new PaletteRemapCommand(*this, stepName, remap, &outcome));
    return outcome;
}

void EditorDocument::replacePictures(PictureReplacements pictures, const QString& stepName) {
    runWrite(new ReplacePicturesCommand(*this, stepName, std::move(pictures)));
}

namespace {

EntryEditRules EditorRules(const Archive& archive) {
    return {archive.tables, archive.file, archive.tables.ArchivePath.filename().string(), nullptr};
}

// The numbering after an edit that keeps every entry where it is and adds added at the end.
EntryRenumbering EntriesKept(const Document& tables, int added = 0) {
    // survivors lists the old numbers in their new order, followed by the entry counts before and
    // after. With 3 entries and one added it is 0, 1, 2, then 3 and 4.
    EntryRenumbering renumbering{{}, tables.EntryCount, tables.EntryCount + added};
    for (int i = 0; i < tables.EntryCount; ++i)
        renumbering.survivors.push_back(i);
    return renumbering;
}

// "Delete u000RLEi", "Delete 3 entries".
QString StepEntriesText(const QString& verb, const Document& tables, const std::set<int>& entries) {
    // The set holds an entry once, so the number in the text counts distinct entries and not what
    // the caller passed.
    if (entries.size() == 1)
        return verb + " " + StepEntryText(tables, *entries.begin());
    return verb + " " + QString::number(entries.size()) + " entries";
}

// Drops numbers outside the index and repeats, and sorts the rest: with 5 entries, the list 3, 3,
// 9, 1 becomes 1, 3.
std::set<int> EntriesOfIndex(const Document& tables, const std::vector<int>& entries) {
    std::set<int> inIndex;
    for (int entry : entries)
        if (entry >= 0 && entry < tables.EntryCount)
            inIndex.insert(entry);
    return inIndex;
}

} // namespace

void EditorDocument::addPicture(const std::string& typedName, int palette, const PixelGrid& grid) {
    const Document& tables = archive_.tables;
    const EntryEditRules rules = EditorRules(archive_);
    const std::string name = rules.entryName(typedName);
    rules.checkNewPicture(name);
    // Must come before the fallback to palette 0 below, which reads PaletteNames[0] and so needs
    // at least one palette.
    rules.checkHasPalette();
    if (palette < 0 || palette >= tables.PaletteCount)
        palette = 0;
    ArchiveEdits edits;
    // The addition names its palette by the first four characters of the palette's entry name:
    // "u000CPal" gives "u000". The grid is passed by address and has to last until the write in
    // this call is done.
    edits.additions.push_back({name, tables.PaletteNames[static_cast<size_t>(palette)].substr(0, 4), &grid});
    runWrite(new EntriesCommand(*this, "Add picture " + StepNameText(name), std::move(edits),
                                EntriesKept(tables, 1)));
}

void EditorDocument::deleteEntry(int entry) {
    deleteEntries({entry});
}

void EditorDocument::renameEntry(int entry, const std::string& typedName) {
    const Document& tables = archive_.tables;
    if (entry < 0 || entry >= tables.EntryCount)
        return;
    const EntryEditRules rules = EditorRules(archive_);
    const std::string newName = rules.newNameFor(entry, typedName);
    // Compared after the typed name was completed, so typing the present name again makes no step.
    if (newName == tables.EntryNames[static_cast<size_t>(entry)])
        return; // nothing changes
    rules.checkRename(entry, newName, false, "nothing was renamed");
    ArchiveEdits edits;
    edits.renames.push_back({entry, newName});
    const QString text = "Rename " + StepEntryText(tables, entry) + " to " + StepNameText(newName);
    runWrite(new EntriesCommand(*this, text, std::move(edits), EntriesKept(tables)));
}

void EditorDocument::deleteEntries(const std::vector<int>& entries) {
    const Document& tables = archive_.tables;
    // Numbers outside the index are ignored; if none is left, nothing is pushed.
    const std::set<int> leaving = EntriesOfIndex(tables, entries);
    if (leaving.empty())
        return;
    // A palette stays while pictures name it: the editor has no way round that.
    EditorRules(archive_).checkRemovals(leaving, false, "nothing was deleted");
    ArchiveEdits edits;
    edits.removals.assign(leaving.begin(), leaving.end());
    // Deleting 1 and 3 out of 5 entries leaves survivors 0, 2, 4 and the counts 5 and 3.
    EntryRenumbering renumbering{{}, tables.EntryCount, tables.EntryCount - static_cast<int>(leaving.size())};
    for (int i = 0; i < tables.EntryCount; ++i)
        if (!leaving.count(i))
            renumbering.survivors.push_back(i);
    runWrite(new EntriesCommand(*this, StepEntriesText("Delete", tables, leaving), std::move(edits),
                                std::move(renumbering)));
}

int EditorDocument::duplicateEntry(int entry, const std::string& typedName) {
    const Document& tables = archive_.tables;
    if (entry < 0 || entry >= tables.EntryCount)
        return NoEntry;
    const EntryEditRules rules = EditorRules(archive_);
    const std::string newName = rules.copyName(entry, typedName);
    // The chunk is read and renamed before the write. The command is also given this shared
    // pointer, so the bytes need not end with this call.
    const auto bytes = std::make_shared<const std::string>(
        DuplicatedChunk(EntryChunkBytes(tables, archiveFile(), entry, rules.fileName), newName));
    ArchiveEdits edits;
    edits.rawAdditions.push_back({newName, *bytes});
    const QString text = "Duplicate " + StepEntryText(tables, entry) + " as " + StepNameText(newName);
    runWrite(new EntriesCommand(*this, text, std::move(edits), EntriesKept(tables, 1), bytes));
    // tables refers to the live tables, which the write has reloaded by now: with 10 entries
    // before, the count is 11 and the copy is number 10.
    return tables.EntryCount - 1;
}

bool EditorDocument::moveEntries(const std::vector<int>& entries, int beforeEntry) {
    const Document& tables = archive_.tables;
    const std::set<int> moving = EntriesOfIndex(tables, entries);
    std::vector<int> order = OrderWithEntriesBefore(tables.EntryCount, entries, beforeEntry);
    // A sorted order is the present one. With 5 entries, moving 3 before 1 gives 0, 3, 1, 2, 4 and
    // is written, while moving 2 before 3 gives 0 to 4 and is not.
    if (moving.empty() || std::is_sorted(order.begin(), order.end()))
        return false; // already there
    ArchiveEdits edits;
    // Copied here because the next line moves order away.
    edits.newOrder = order;
    EntryRenumbering renumbering{std::move(order), tables.EntryCount, tables.EntryCount};
    runWrite(new EntriesCommand(*this, StepEntriesText("Move", tables, moving), std::move(edits),
                                std::move(renumbering)));
    return true;
}

void EditorDocument::replaceRaw(int entry, const std::filesystem::path& path) {
    const Document& tables = archive_.tables;
    if (entry < 0 || entry >= tables.EntryCount)
        return;
    const auto bytes =
        std::make_shared<const std::string>(ReadChunkFile(path, ChunkRoom(archive_.file, tables, entry)));
    // Checked before the step is built, so a chunk that is refused throws with the archive and the
    // undo stack unchanged.
    EditorRules(archive_).checkRawChunk(tables.EntryNames[static_cast<size_t>(entry)], *bytes);
    ArchiveEdits edits;
    edits.rawReplacements.push_back({entry, *bytes});
    const QString text = "Replace the chunk of " + StepEntryText(tables, entry) + " with " +
                         QString::fromStdString(path.filename().string());
    runWrite(new EntriesCommand(*this, text, std::move(edits), EntriesKept(tables), bytes));
}

void EditorDocument::exportRaw(int entry, const std::filesystem::path& target) const {
    const Document& tables = archive_.tables;
    // Unlike replaceRaw, which returns quietly for a missing entry, this throws, so a caller
    // cannot take a return for a written file.
    if (!isOpen())
        throw DatError("No archive is open: nothing was exported.");
    if (entry < 0 || entry >= tables.EntryCount)
        throw DatError("There is no such entry: nothing was exported.");
    OutputFileSet files;
    files.keep(KeptFileOf(archiveFile())); // the chunk never takes the archive's place
    AddChunkFile(files, tables, archiveFile(), entry, target, archivePath().filename().string());
    files.commit();
}

void EditorDocument::applyModFolder(const ArchiveEdits& edits, const QString& stepName) {
    // The entry count is read while the command is built, before the push, so it is the count from
    // before the edits.
    runWrite(new ModFolderCommand(*this, stepName, edits, archive_.tables.EntryCount));
}

std::string EditorDocument::addPalette(const std::string& typedName, const std::string& chunk) {
    const Document& tables = archive_.tables;
    const EntryEditRules rules = EditorRules(archive_);
    std::string name = rules.newPaletteName(typedName);
    rules.checkNewPalette(name);
    ArchiveEdits edits;
    // name is copied, not moved, because the step's text and the return value still need it.
    edits.newPalettes.push_back({name, chunk});
    EntryRenumbering renumbering{{}, tables.EntryCount, tables.EntryCount + 1};
    for (int i = 0; i < tables.EntryCount; ++i)
        renumbering.survivors.push_back(i);
    runWrite(new EntriesCommand(*this, "Add palette " + StepNameText(name), std::move(edits),
                                std::move(renumbering)));
    return name;
}

void EditorDocument::renumberShownEntries(const std::vector<int>& newNumberOf) {
    // With newNumberOf holding 0, NoEntry, 1, a view on entry 2 now shows 1 and a view on entry 1
    // shows NoEntry. The pictures themselves stay.
    for (int& shown : shown_)
        shown = shown >= 0 && static_cast<size_t>(shown) < newNumberOf.size()
                    ? newNumberOf[static_cast<size_t>(shown)]
                    : NoEntry;
}

bool EditorDocument::topIsStale(bool undoSide) const {
    // index() is the position of the next step to redo, and the one before it is next to undo.
    // With 3 steps and index 2, undo looks at step 1 and redo at step 2. Past either end the
    // answer is false, which also ends the loops in undo() and redo().
    const int index = undoSide ? undoStack_.index() - 1 : undoStack_.index();
    if (index < 0 || index >= undoStack_.count())
        return false;
    const auto* command = dynamic_cast<const EditorCommand*>(undoStack_.command(index));
    return command && command->stale();
}

std::optional<QString> EditorDocument::undo() {
    endStroke();
    // Stale steps are cleared away first, so that one request still takes back a step that applies
    // to the present picture and archive.
    while (topIsStale(true))
        undoStack_.undo(); // drops it, changing nothing
    return takeStep(true);
}

std::optional<QString> EditorDocument::redo() {
    endStroke();
    while (topIsStale(false))
        undoStack_.redo();
    return takeStep(false);
}

std::optional<QString> EditorDocument::takeStep(bool undoSide) {
    if (undoSide ? !undoStack_.canUndo() : !undoStack_.canRedo())
        return std::nullopt;
    // Read before the step is taken, because the stack then moves on and its texts describe the
    // neighbouring steps.
    const QString text = undoSide ? undoStack_.undoText() : undoStack_.redoText();
    // Undo and redo normally move the index and leave the count alone, so with 5 steps a count of
    // 4 afterwards means the step was removed.
    const int steps = undoStack_.count();
    undoSide ? undoStack_.undo() : undoStack_.redo();
    // A step whose write was refused is dropped from the stack: it was not taken.
    if (undoStack_.count() != steps)
        return std::nullopt;
    return text;
}

} // namespace dat
