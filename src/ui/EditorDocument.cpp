#include "ui/EditorDocument.h"

#include "archive/EntryLookup.h"
#include "archive/IndexLoader.h"
#include "archive/PaletteAssignment.h"
#include "archive/PaletteRewrite.h"
#include "bitmap/PictureReplacement.h"
#include "host/DatError.h"
#include "host/RollbackJournal.h"
#include "image/ArchiveEdit.h"
#include "image/ChunkCoverage.h"
#include "image/EntryEditRules.h"
#include "image/FlipImage.h"
#include "image/ImageDecoder.h"
#include "image/ImageHeader.h"
#include "image/SaveImage.h"

#include <QUndoCommand>

#include <algorithm>
#include <type_traits>
#include <utility>

namespace dat {

namespace {

size_t viewIndex(EditorDocument::View view) {
    return view == EditorDocument::View::Primary ? 0 : 1;
}

// A step of this editor: it knows when it no longer applies (its picture or its archive
// is gone), and then undo and redo pass over it.
class EditorCommand : public QUndoCommand {
public:
    using QUndoCommand::QUndoCommand;
    virtual bool stale() const = 0;
};

} // namespace

// A step of painting in the secondary view: the cells it changed, before and after.
class PixelEditCommand : public EditorCommand {
public:
    PixelEditCommand(EditorDocument& document, const QString& text)
        : EditorCommand(text), document_(document), session_(document.pictureSession_) {}

    bool stale() const override { return session_ != document_.pictureSession_; }

    // Applies changes and keeps them, folding a cell the drag passes again.
    void extend(const std::vector<EditorDocument::CellChange>& changes) {
        for (const EditorDocument::CellChange& change : changes) {
            if (!changes_.empty() && changes_.back().x == change.x && changes_.back().y == change.y)
                changes_.back().after = change.after;
            else
                changes_.push_back(change);
        }
        document_.applyCells(changes, false);
    }

    void redo() override {
        if (stale()) {
            setObsolete(true);
            return;
        }
        if (firstRedo_) { // the cells were set as they were painted
            firstRedo_ = false;
            document_.countEdit(+1);
            return;
        }
        document_.applyCells(changes_, false);
        document_.countEdit(+1);
        emit document_.pictureEdited(EditorDocument::View::Secondary);
    }
    void undo() override {
        if (stale()) {
            setObsolete(true);
            return;
        }
        if (document_.openStep_ == this)
            document_.openStep_ = nullptr; // a drag that goes on after Ctrl+Z starts a new step
        document_.applyCells(changes_, true);
        document_.countEdit(-1);
        emit document_.pictureEdited(EditorDocument::View::Secondary);
    }

private:
    EditorDocument& document_;
    int session_;
    std::vector<EditorDocument::CellChange> changes_;
    bool firstRedo_ = true;
};

// A write into the archive, kept as the stretch of bytes it changed.
class ArchiveWriteCommand : public EditorCommand {
public:
    ArchiveWriteCommand(EditorDocument& document, const QString& text, FileChange change, WriteMethod method,
                        EditorDocument::WriteKind kind, int entry, EntryRenumbering renumbering = {})
        : EditorCommand(text), document_(document), change_(std::move(change)), method_(method), kind_(kind),
          entry_(entry), archiveSession_(document.archiveSession_), pictureSession_(document.pictureSession_),
          savedBefore_(document.savedEdits_), savedAfter_(document.appliedEdits_),
          renumbering_(std::move(renumbering)) {}

    bool stale() const override { return archiveSession_ != document_.archiveSession_; }
    bool changesNothing() const { return change_.changesNothing(); }

    void redo() override {
        if (firstRedo_) {
            firstRedo_ = false;
            finish(false);
            return;
        }
        apply(false);
    }
    void undo() override { apply(true); }

private:
    void apply(bool backwards) {
        if (stale()) {
            setObsolete(true);
            return;
        }
        try {
            document_.applyWrite(change_, backwards, method_);
        } catch (const std::exception& error) {
            setObsolete(true); // the file is not the one this step knows: it is dropped
            emit document_.writeFailed(QString::fromStdString(error.what()));
            return;
        }
        finish(backwards);
    }
    void finish(bool backwards) {
        if (kind_ == EditorDocument::WriteKind::SecondaryPicture &&
            pictureSession_ == document_.pictureSession_)
            document_.setSavedEdits(backwards ? savedBefore_ : savedAfter_);
        // A palette field or palette colours leave every picture's pixels as they are: the
        // views take the new palette without reading their pictures again.
        if (kind_ == EditorDocument::WriteKind::PaletteField) {
            emit document_.paletteChanged(entry_);
            return;
        }
        if (kind_ == EditorDocument::WriteKind::PaletteColours) {
            emit document_.paletteColoursChanged(entry_);
            return;
        }
        if (kind_ == EditorDocument::WriteKind::Entries)
            document_.renumberEntries(renumbering_, backwards);
        emit document_.archiveWritten();
    }

    EditorDocument& document_;
    FileChange change_;
    WriteMethod method_;
    EditorDocument::WriteKind kind_;
    int entry_;
    int archiveSession_;
    int pictureSession_;
    int savedBefore_;
    int savedAfter_;
    EntryRenumbering renumbering_;
    bool firstRedo_ = true;
};

EditorDocument::EditorDocument(QObject* parent) : QObject(parent) {
    undoStack_.setUndoLimit(MaxUndoSteps);
}

EditorDocument::~EditorDocument() {
    undoStack_.clear();
    archive_.file.close();
}

bool EditorDocument::isOpen() const {
    return archiveFile().isOpen();
}

std::string EditorDocument::open(const std::filesystem::path& path) {
    // Everything is read into an archive of its own first, so that a file that is refused
    // leaves the open archive, its tables and every view as they were.
    Archive opened = Archive::Open(path);
    archive_ = std::move(opened);
    shown_ = {NoEntry, NoEntry};
    ++archiveSession_; // the writes into the archive before cannot be undone on this one
    emit archiveOpened();
    const std::string damage = archive_.damageWarning();
    if (archive_.journalNote.empty() || damage.empty())
        return archive_.journalNote + damage;
    return archive_.journalNote + "; " + damage;
}

void EditorDocument::closeFiles() {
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

const std::array<std::string, 10>& EditorDocument::headerTexts(View view) const {
    return headerTexts_[viewIndex(view)];
}

void EditorDocument::showEntry(View view, int entry, int zoom) {
    const IndexRow& row = archive_.tables.IndexTable.at(static_cast<size_t>(entry));
    ShownImage shown = DecodeForView(archive_.tables, archiveFile(), row.offset, zoom, shownPalette_);
    const size_t index = viewIndex(view);
    shownPalette_ = shown.palette;
    pictures_[index] = std::move(shown.image.pixels);
    shown_[index] = entry;
    reached_[index] = std::move(shown.image.reached);
    headerTexts_[index] = std::move(shown.headerTexts);
    if (view == View::Secondary) {
        // The edits of the picture shown before cannot be undone on this one.
        endStroke();
        ++pictureSession_;
        appliedEdits_ = 0;
        savedEdits_ = 0;
        updateModified();
    }
    emit pictureLoaded(view);
}

std::optional<std::string> EditorDocument::uncoveredReason(int entry) const {
    const Document& tables = archive_.tables;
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
    const ImageHeader header =
        ReadImageHeader(archiveFile(), archive_.tables.IndexTable[static_cast<size_t>(entry)].offset);
    shownPalette_ = SelectPalette(archive_.tables, header.palette, shownPalette_);
    pictures_[index].setPaletteNumber(shownPalette_);
    headerTexts_[index] = HeaderBoxTexts(header);
    return shownPalette_;
}

void EditorDocument::discardEdits() {
    endStroke();
    ++pictureSession_;
    appliedEdits_ = 0;
    savedEdits_ = 0;
    updateModified();
}

void EditorDocument::setSecondaryPaletteNumber(int palette) {
    pictures_[1].setPaletteNumber(palette);
}

void EditorDocument::beginStroke() {
    endStroke();
    strokeOpen_ = true;
}

bool EditorDocument::paintCells(const std::vector<CellChange>& changes, const QString& stepName) {
    std::vector<CellChange> real;
    for (const CellChange& change : changes)
        if (change.before != change.after)
            real.push_back(change);
    if (real.empty())
        return false;
    const bool extendable = openStep_ && undoStack_.index() == undoStack_.count() &&
                            undoStack_.command(undoStack_.index() - 1) == openStep_;
    if (strokeOpen_ && extendable) {
        openStep_->extend(real);
        return true;
    }
    strokeOpen_ = true;
    auto* step = new PixelEditCommand(*this, stepName);
    step->extend(real);
    undoStack_.push(step); // may delete the oldest step, never this one
    openStep_ = step;
    return true;
}

void EditorDocument::endStroke() {
    strokeOpen_ = false;
    openStep_ = nullptr;
}

void EditorDocument::applyCells(const std::vector<CellChange>& changes, bool backwards) {
    PixelGrid& grid = pictures_[1];
    if (backwards) {
        // A cell changed twice in one step gets its first value back.
        for (auto change = changes.rbegin(); change != changes.rend(); ++change)
            if (grid.contains(change->x, change->y))
                grid.set(change->x, change->y, change->before);
    } else {
        for (const CellChange& change : changes)
            if (grid.contains(change.x, change.y))
                grid.set(change.x, change.y, change.after);
    }
}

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
    if (modified == modified_)
        return;
    modified_ = modified;
    emit modifiedChanged(modified_);
}

template <typename Write>
void EditorDocument::recordWrite(const QString& text, WriteMethod method, WriteKind kind, int entry,
                                 Write&& write, EntryRenumbering renumbering) {
    endStroke();
    // The version before the write. A rewrite leaves the old file whole under no name, so it
    // is kept open and compared with the new one block by block; a write that may go in
    // place changes the file itself, so its bytes are read first.
    const bool rewrite = method == WriteMethod::Rewrite && isOpen();
    FileChannel old;
    std::string before;
    if (rewrite) {
        old.openExisting(archiveFile().path());
        if (!old.identity().sameFile(archiveFile().identity()))
            throw DatError(archiveFile().path().filename().string() +
                           " has changed on disk since it was opened; open it again");
    } else if (isOpen()) {
        before = ReadFileContent(archiveFile());
    }
    const InPlaceWriteLog inPlace; // a rewrite whose bytes all kept their place goes in place
    if constexpr (std::is_same_v<decltype(write()), WriteMethod>)
        method = write(); // the operation says how it went in
    else
        write();
    const bool sameFile = rewrite && old.identity().sameFile(archiveFile().identity());
    if (sameFile && !inPlace.stretches().empty())
        method = WriteMethod::InPlace;
    // A rewrite that wrote nothing leaves the same file in place: no change to record.
    FileChange change =
        !rewrite    ? DescribeChange(before, ReadFileContent(archiveFile()))
        : !sameFile ? DescribeChange(old, archiveFile())
        : inPlace.stretches().empty()
            ? DescribeChange(old, old)
            : [&] {
                  WrittenStretch written = inPlace.covering(archiveFile());
                  return DescribeInPlaceChange(archiveFile(), written.offset, std::move(written.before));
              }();
    auto* step =
        new ArchiveWriteCommand(*this, text, std::move(change), method, kind, entry, std::move(renumbering));
    if (step->changesNothing()) {
        step->redo(); // what a write does after it, without a step to undo
        delete step;
        return;
    }
    undoStack_.push(step);
}

void EditorDocument::applyWrite(const FileChange& change, bool backwards, WriteMethod method) {
    FileChannel& file = archiveFile();
    WriteChange(file, change, backwards, method);
    Document loaded;
    LoadIndex(loaded, file);
    AdoptIndexTables(archive_.tables, std::move(loaded));
    LoadPalettes(archive_.tables, file); // an undone palette edit or deletion brings its colours back
}

void EditorDocument::saveSecondaryPicture(int entry) {
    recordWrite("Save Image", WriteMethod::Rewrite, WriteKind::SecondaryPicture, entry,
                [&] { SaveImage(archive_.tables, archiveFile(), entry, pictures_[1]); });
}

int EditorDocument::mirrorEntries(const std::vector<int>& entries) {
    // A mirror written in place is undone in place; one that went through a rewrite (a new
    // file in the archive's place) is undone through a rewrite.
    int mirrored = 0;
    recordWrite("flip image", WriteMethod::InPlace, WriteKind::Bytes, 0, [&] {
        const FileIdentity before = archiveFile().identity();
        mirrored = FlipEntries(archive_.tables, archiveFile(), entries);
        return archiveFile().identity().sameFile(before) ? WriteMethod::InPlace : WriteMethod::Rewrite;
    });
    return mirrored;
}

void EditorDocument::setImagePalette(int entry, int palette) {
    recordWrite("Change", WriteMethod::InPlace, WriteKind::PaletteField, entry,
                [&] { SetImagePalette(archive_.tables, archiveFile(), entry, palette); });
}

bool EditorDocument::replaceWithBitmap(int entry, const std::filesystem::path& bitmap,
                                       const Palette& palette) {
    bool replaced = false;
    recordWrite("Replace Image with bmp", WriteMethod::Rewrite, WriteKind::Bytes, entry, [&] {
        replaced = ReplaceWithPicture(archive_.tables, archiveFile(), entry, bitmap, palette);
    });
    return replaced;
}

void EditorDocument::setPaletteColours(int palette, const std::vector<Rgb>& colours,
                                       const QString& stepName) {
    recordWrite(stepName, WriteMethod::Rewrite, WriteKind::PaletteColours, palette,
                [&] { ReplacePaletteColours(archive_.tables, archiveFile(), palette, colours); });
}

namespace {

EntryEditRules EditorRules(const Archive& archive) {
    return {archive.tables, archive.file, archive.tables.ArchivePath.filename().string(), nullptr};
}

} // namespace

void EditorDocument::addPicture(const std::string& typedName, int palette, const PixelGrid& grid) {
    const Document& tables = archive_.tables;
    const EntryEditRules rules = EditorRules(archive_);
    const std::string name = rules.entryName(typedName);
    rules.checkNewPicture(name);
    rules.checkHasPalette();
    if (palette < 0 || palette >= tables.PaletteCount)
        palette = 0;
    ArchiveEdits edits;
    edits.additions.push_back({name, tables.PaletteNames[static_cast<size_t>(palette)].substr(0, 4), &grid});
    EntryRenumbering renumbering{{}, tables.EntryCount, tables.EntryCount + 1};
    for (int i = 0; i < tables.EntryCount; ++i)
        renumbering.survivors.push_back(i);
    recordWrite(
        "Add picture", WriteMethod::Rewrite, WriteKind::Entries, 0,
        [&] { ApplyArchiveEdits(archive_.tables, archiveFile(), edits); }, std::move(renumbering));
}

void EditorDocument::deleteEntry(int entry) {
    const Document& tables = archive_.tables;
    if (entry < 0 || entry >= tables.EntryCount)
        return;
    // The picture's palette stays while pictures name it: the editor has no way round that.
    EditorRules(archive_).checkRemovals({entry}, false, "nothing was deleted");
    ArchiveEdits edits;
    edits.removals.push_back(entry);
    EntryRenumbering renumbering{{}, tables.EntryCount, tables.EntryCount - 1};
    for (int i = 0; i < tables.EntryCount; ++i)
        if (i != entry)
            renumbering.survivors.push_back(i);
    recordWrite(
        "Delete", WriteMethod::Rewrite, WriteKind::Entries, 0,
        [&] { ApplyArchiveEdits(archive_.tables, archiveFile(), edits); }, std::move(renumbering));
}

void EditorDocument::renameEntry(int entry, const std::string& typedName) {
    const Document& tables = archive_.tables;
    if (entry < 0 || entry >= tables.EntryCount)
        return;
    const EntryEditRules rules = EditorRules(archive_);
    const std::string newName = rules.entryName(typedName);
    if (newName == tables.EntryNames[static_cast<size_t>(entry)])
        return; // nothing changes
    rules.checkRename(entry, newName, false, "nothing was renamed");
    ArchiveEdits edits;
    edits.renames.push_back({entry, newName});
    EntryRenumbering renumbering{{}, tables.EntryCount, tables.EntryCount};
    for (int i = 0; i < tables.EntryCount; ++i)
        renumbering.survivors.push_back(i);
    recordWrite(
        "Rename", WriteMethod::Rewrite, WriteKind::Entries, 0,
        [&] { ApplyArchiveEdits(archive_.tables, archiveFile(), edits); }, std::move(renumbering));
}

void EditorDocument::renumberEntries(const EntryRenumbering& renumbering, bool backwards) {
    const int count = backwards ? renumbering.countAfter : renumbering.countBefore;
    std::vector<int> newNumberOf(static_cast<size_t>(std::max(count, 0)), NoEntry);
    for (size_t i = 0; i < renumbering.survivors.size(); ++i) {
        const int before = renumbering.survivors[i];
        const int after = static_cast<int>(i);
        const int from = backwards ? after : before;
        if (from >= 0 && static_cast<size_t>(from) < newNumberOf.size())
            newNumberOf[static_cast<size_t>(from)] = backwards ? before : after;
    }
    for (int& shown : shown_)
        shown = shown >= 0 && static_cast<size_t>(shown) < newNumberOf.size()
                    ? newNumberOf[static_cast<size_t>(shown)]
                    : NoEntry;
    emit entriesRenumbered(newNumberOf);
}

bool EditorDocument::topIsStale(bool undoSide) const {
    const int index = undoSide ? undoStack_.index() - 1 : undoStack_.index();
    if (index < 0 || index >= undoStack_.count())
        return false;
    const auto* command = dynamic_cast<const EditorCommand*>(undoStack_.command(index));
    return command && command->stale();
}

void EditorDocument::undo() {
    endStroke();
    while (topIsStale(true))
        undoStack_.undo(); // drops it, changing nothing
    undoStack_.undo();
}

void EditorDocument::redo() {
    endStroke();
    while (topIsStale(false))
        undoStack_.redo();
    undoStack_.redo();
}

} // namespace dat
