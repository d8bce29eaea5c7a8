#include "ui/EditorDocument.h"

#include "archive/EntryLookup.h"
#include "archive/IndexLoader.h"
#include "archive/PaletteAssignment.h"
#include "archive/PaletteRewrite.h"
#include "bitmap/PictureReplacement.h"
#include "host/DatError.h"
#include "host/OtherNames.h"
#include "image/ArchiveEdit.h"
#include "image/ChunkCoverage.h"
#include "image/EntryEditRules.h"
#include "image/FlipImage.h"
#include "image/ImageDecoder.h"
#include "image/ImageHeader.h"
#include "image/SaveImage.h"

#include <QUndoCommand>

#include <algorithm>
#include <utility>

namespace dat {

namespace {

size_t viewIndex(EditorDocument::View view) {
    return view == EditorDocument::View::Primary ? 0 : 1;
}

// An entry's name as a step's text names it; "" for none.
QString entryText(const Document& tables, int entry) {
    if (entry < 0 || static_cast<size_t>(entry) >= tables.EntryNames.size())
        return {};
    const std::string& name = tables.EntryNames[static_cast<size_t>(entry)];
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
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

// A write into the archive, kept as what it did: the bytes it replaced and wrote, and
// where the index lies before and after it.
class ArchiveWriteCommand : public EditorCommand {
public:
    ArchiveWriteCommand(EditorDocument& document, const QString& text, FileChange change,
                        int64_t indexPosBefore, EditorDocument::WriteKind kind, int entry,
                        EntryRenumbering renumbering = {})
        : EditorCommand(text), document_(document), change_(std::move(change)),
          indexPosBefore_(indexPosBefore), indexPosAfter_(document.tables().IndexPos), kind_(kind),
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
            document_.applyWrite(change_, backwards, backwards ? indexPosBefore_ : indexPosAfter_);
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
    int64_t indexPosBefore_;
    int64_t indexPosAfter_;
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
    // The pictures and their edits were the other archive's.
    pictures_ = {};
    reached_ = {};
    headerTexts_ = {};
    discardEdits();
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
void EditorDocument::recordWrite(const QString& text, WriteKind kind, int entry, Write&& write,
                                 EntryRenumbering renumbering) {
    endStroke();
    const int64_t indexPosBefore = archive_.tables.IndexPos;
    // A rewrite gives the path a new file: names of the old one elsewhere keep its bytes.
    const FileIdentity fileBefore = isOpen() ? archiveFile().identity() : FileIdentity{};
    const int otherNames = isOpen() ? OtherNamesOf(archiveFile()) : 0;
    FileChange change;
    write(&change);
    if (otherNames > 0 && isOpen() && !archiveFile().identity().sameFile(fileBefore))
        emit otherNamesKeptOldFile(
            QString::fromStdString(OtherNamesNotice(archiveFile().path().filename().string(), otherNames)));
    auto* step = new ArchiveWriteCommand(*this, text, std::move(change), indexPosBefore, kind, entry,
                                         std::move(renumbering));
    if (step->changesNothing()) {
        step->redo(); // what a write does after it, without a step to undo
        delete step;
        return;
    }
    undoStack_.push(step);
}

void EditorDocument::applyWrite(const FileChange& change, bool backwards, int64_t indexPos) {
    FileChannel& file = archiveFile();
    WriteChange(file, change, backwards);
    // The side written holds the index where it was when that side was on disk: no search.
    Document loaded;
    LoadIndexAt(loaded, file, indexPos);
    AdoptIndexTables(archive_.tables, std::move(loaded));
    LoadPalettes(archive_.tables, file); // an undone palette edit or deletion brings its colours back
}

void EditorDocument::saveSecondaryPicture(int entry) {
    recordWrite("Save Image " + entryText(archive_.tables, entry), WriteKind::SecondaryPicture, entry,
                [&](FileChange* record) {
                    SaveImage(archive_.tables, archiveFile(), entry, pictures_[1], RealFileOps(), record);
                });
}

int EditorDocument::mirrorEntries(const std::vector<int>& entries) {
    int mirrored = 0;
    const QString name = entries.empty() ? QString() : entryText(archive_.tables, entries.front());
    recordWrite("flip image " + name, WriteKind::Bytes, 0, [&](FileChange* record) {
        mirrored = FlipEntries(archive_.tables, archiveFile(), entries, RealFileOps(), record);
    });
    return mirrored;
}

void EditorDocument::setImagePalette(int entry, int palette) {
    recordWrite(
        "Change the palette of " + entryText(archive_.tables, entry), WriteKind::PaletteField, entry,
        [&](FileChange* record) { SetImagePalette(archive_.tables, archiveFile(), entry, palette, record); });
}

bool EditorDocument::replaceWithBitmap(int entry, const std::filesystem::path& bitmap, const Palette& palette,
                                       std::string* colourNote) {
    bool replaced = false;
    const QString text = "Replace " + entryText(archive_.tables, entry) + " with " +
                         QString::fromStdString(bitmap.filename().string());
    recordWrite(text, WriteKind::Bytes, entry, [&](FileChange* record) {
        replaced =
            ReplaceWithPicture(archive_.tables, archiveFile(), entry, bitmap, palette, colourNote, record);
    });
    return replaced;
}

void EditorDocument::setPaletteColours(int palette, const std::vector<Rgb>& colours,
                                       const QString& stepName) {
    recordWrite(stepName, WriteKind::PaletteColours, palette, [&](FileChange* record) {
        ReplacePaletteColours(archive_.tables, archiveFile(), palette, colours, RealFileOps(), record);
    });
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
        "Add picture " + QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())),
        WriteKind::Entries, 0,
        [&](FileChange* record) {
            ApplyArchiveEdits(archive_.tables, archiveFile(), edits, RealFileOps(), record);
        },
        std::move(renumbering));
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
        "Delete " + entryText(tables, entry), WriteKind::Entries, 0,
        [&](FileChange* record) {
            ApplyArchiveEdits(archive_.tables, archiveFile(), edits, RealFileOps(), record);
        },
        std::move(renumbering));
}

void EditorDocument::renameEntry(int entry, const std::string& typedName) {
    const Document& tables = archive_.tables;
    if (entry < 0 || entry >= tables.EntryCount)
        return;
    const EntryEditRules rules = EditorRules(archive_);
    const std::string newName = rules.newNameFor(entry, typedName);
    if (newName == tables.EntryNames[static_cast<size_t>(entry)])
        return; // nothing changes
    rules.checkRename(entry, newName, false, "nothing was renamed");
    ArchiveEdits edits;
    edits.renames.push_back({entry, newName});
    EntryRenumbering renumbering{{}, tables.EntryCount, tables.EntryCount};
    for (int i = 0; i < tables.EntryCount; ++i)
        renumbering.survivors.push_back(i);
    recordWrite(
        "Rename " + entryText(tables, entry) + " to " +
            QString::fromLatin1(newName.data(), static_cast<qsizetype>(newName.size())),
        WriteKind::Entries, 0,
        [&](FileChange* record) {
            ApplyArchiveEdits(archive_.tables, archiveFile(), edits, RealFileOps(), record);
        },
        std::move(renumbering));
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

std::optional<QString> EditorDocument::undo() {
    endStroke();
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
    const QString text = undoSide ? undoStack_.undoText() : undoStack_.redoText();
    const int steps = undoStack_.count();
    undoSide ? undoStack_.undo() : undoStack_.redo();
    // A step whose write was refused is dropped from the stack: it was not taken.
    if (undoStack_.count() != steps)
        return std::nullopt;
    return text;
}

} // namespace dat
