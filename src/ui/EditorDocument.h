#pragma once

#include "archive/Archive.h"
#include "archive/EntryLookup.h"
#include "host/FileChange.h"
#include "image/ImageDecoder.h"
#include "image/ImageHeader.h"
#include "image/PaletteRemap.h"

#include <QObject>
#include <QRect>
#include <QUndoStack>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dat {

class ArchiveWriteCommand;
struct ArchiveEdits;
class PictureReplacements;
class EntriesCommand;
class PaletteRemapCommand;
class PixelEditCommand;
class SaveImageCommand;
class TransformCommand;
class ModFolderCommand;

// The editor's document: the open archive (its tables and its file), the pictures of the
// two views, the undo stack and whether the secondary view holds unsaved edits. Windows
// call it and follow its signals; it knows nothing of widgets.
//
// Every change is a command of the undo stack (src/ui/commands) that does its work when
// pushed: painting in the secondary view (a step from a press to the next, keeping only the
// cells it changed) and every write into the archive (keeping what the write did, see
// FileChange: undo puts the earlier version back, redo the later, in place where every
// byte keeps its place and by a rewrite otherwise).
class EditorDocument : public QObject {
    Q_OBJECT
public:
    enum class View { Primary, Secondary };

    // One cell of the secondary picture, before and after a change (1-based).
    struct CellChange {
        uint16_t x = 0;
        uint16_t y = 0;
        uint8_t before = 0;
        uint8_t after = 0;
    };

    // Steps kept for undo; older ones are forgotten first.
    static constexpr int MaxUndoSteps = 256;

    explicit EditorDocument(QObject* parent = nullptr);
    ~EditorDocument() override;

    // --- The archive ---
    bool isOpen() const;
    // Read-only: every change goes through the methods below, as an undo step.
    const Archive& archive() const { return archive_; }
    const Document& tables() const { return archive_.tables; }
    const FileChannel& archiveFile() const { return archive_.file; }
    const std::filesystem::path& archivePath() const { return archive_.tables.ArchivePath; }

    // Reads the archive at path into tables of its own and, when that succeeds, makes it
    // the open archive (for reading only with Access::ReadOnly); the views' pictures (and
    // their unsaved edits) go with the one before. Throws DatError (or another std::exception) and changes
    // nothing when the file is refused. Returns the note about a journal a killed writer left (see
    // Archive::Open) and the warning about damaged entries, or "".
    std::string open(const std::filesystem::path& path, Archive::Access access = Archive::Access::ReadWrite);
    // Closes the archive's file; the tables and pictures stay as they are.
    void closeFiles();

    // --- The pictures of the views ---
    const PixelGrid& picture(View view) const;
    // Entry whose picture the view shows now, as decoded last (NoEntry: none).
    int shownEntry(View view) const;
    // The pixels a code reached in the view's picture (empty: all), and its header, as the
    // last decode into it found them (no header: nothing decoded there since the open).
    const std::vector<uint8_t>& reached(View view) const;
    const std::optional<ImageHeader>& header(View view) const;
    // Decodes image entry into view at zoom, with the palette its palette field names (the
    // carried one when it names none). Throws, changing nothing, when the picture cannot
    // be shown. A new secondary picture ends the edits of the one before.
    void showEntry(View view, int entry, int zoom);
    // Why image entry's chunk cannot stand for the picture its header claims (its rows
    // are not there, or cover far fewer pixels than it claims), naming the entry; nothing
    // when it can. Read from the header and the index only.
    std::optional<std::string> uncoveredReason(int entry) const;
    // The palette a picture whose palette field names none is decoded with: the one the
    // decode before it chose, so that it carries from picture to picture.
    int16_t carriedPalette() const { return carriedPalette_; }
    // Gives the secondary picture another palette to be drawn with (its cells stay); emits
    // cellsChanged for the whole picture.
    void setSecondaryPaletteNumber(int palette);
    // After a write into the palette field of the picture the view shows: its header is
    // read again (not its pixels), and the palette the field names (the carried one
    // when it names none, as showEntry chooses) becomes the picture's and the carried one;
    // the header follows. Returns that palette. Throws DatError when the header
    // cannot be read. Emits cellsChanged for the whole picture.
    int16_t readPaletteFieldAgain(View view);
    // A picture decoded from elsewhere (the other archive's version of image entry, say)
    // into the secondary view, as a new unedited picture of entry (NoEntry: of none), which
    // "Save Image" would write there; drawn in colours until another picture or palette
    // takes their place.
    void showSecondaryPicture(int entry, DecodedImage picture, const Palette& colours);
    // The colours the view's picture is drawn in: its palette's, or those it was shown with.
    const Palette& colours(View view) const;

    // --- Editing the secondary picture ---
    // A press: ends the step before it; the changes until the next press, endStroke(),
    // undo, redo or write are one step.
    void beginStroke();
    // Sets the cells as a step of the stroke; changes that change nothing are dropped.
    // True when some cell changed.
    bool paintCells(const std::vector<CellChange>& changes, const QString& stepName);
    void endStroke();
    // Puts after (of any size) in place of the whole secondary picture as one step named
    // stepName, which counts as a paint step does; the picture keeps its palette and its
    // header takes the new width and height. Emits pictureLoaded. False, changing nothing,
    // when nothing is decoded there.
    bool transformSecondary(PixelGrid after, const QString& stepName);

    // --- Writing into the archive (each one undoable) ---
    // "Save Image": the secondary picture into image entry. Throws DatError, writing nothing.
    void saveSecondaryPicture(int entry);
    // "flip image": mirrors each of entries; returns how many.
    int mirrorEntries(const std::vector<int>& entries);
    // Makes image entry use palette; emits paletteChanged.
    void setImagePalette(int entry, int palette);
    // "Replace Image with bmp": the picture file at path (see ReplaceWithPicture), into entry;
    // colourNote, when given, takes the line on indexes matched by colour (empty for none).
    // False, writing nothing, when the entry is no image.
    bool replaceWithBitmap(int entry, const std::filesystem::path& bitmap, const Palette& palette,
                           std::string* colourNote = nullptr);

    // Puts colours into the first records of palette (only their red, green and blue
    // bytes, see ReplacePaletteColours), as one step named stepName; emits
    // paletteColoursChanged. Throws DatError, writing nothing.
    void setPaletteColours(int palette, const std::vector<Rgb>& colours, const QString& stepName);
    // "Change palette...": each image entry of entries uses palette, in one write and one step;
    // emits paletteChanged for each. Throws DatError, writing nothing.
    void setImagesPalette(const std::vector<int>& entries, int palette);
    // A palette's records reordered and the pixels of the pictures it draws mapped (see
    // RemapPalette), as one step named stepName; emits paletteColoursChanged when the records
    // move and archiveWritten when pictures change. Throws DatError, writing nothing.
    RemapOutcome remapPalette(const PaletteRemap& remap, const QString& stepName);
    // "Import all...": every picture of pictures in one rewrite, as one step named stepName.
    // Throws DatError, writing nothing (pictures that share a chunk but differ refuse the batch).
    void replacePictures(PictureReplacements pictures, const QString& stepName);

    // --- Entries of the index (each one step; they emit entriesRenumbered) ---
    // Checked by the rules of dat-tool add, delete and rename; throw DatError, writing nothing.
    // A new picture named typedName (completed with "RLEi") naming palette, at the index's end.
    void addPicture(const std::string& typedName, int palette, const PixelGrid& grid);
    void deleteEntry(int entry);
    void renameEntry(int entry, const std::string& typedName);
    // A mod folder's edits (planned by PatchApplication against this archive's tables, their
    // bytes lasting the call) as one step named stepName. Throws DatError, writing nothing.
    void applyModFolder(const ArchiveEdits& edits, const QString& stepName);
    // Every one of entries in one rewrite ("Delete 3 entries").
    void deleteEntries(const std::vector<int>& entries);
    // A copy of entry's chunk listed as typedName (completed with entry's type) at the index's
    // end, a picture's header name following it, as dat-tool duplicate makes it. Returns the
    // copy's number.
    int duplicateEntry(int entry, const std::string& typedName);
    // The index in another order, entries (in their order) just before beforeEntry (see
    // OrderWithEntriesBefore; NoEntry: at the end); the chunks stay where they are. An order
    // that stays writes nothing (and returns false).
    bool moveEntries(const std::vector<int>& entries, int beforeEntry);
    // The bytes of the file at path in place of entry's chunk, refused as dat-tool replace-raw
    // refuses them (a picture or palette chunk must read as one, its tag and header name
    // agreeing with the entry's name).
    void replaceRaw(int entry, const std::filesystem::path& path);
    // Writes entry's chunk as it is to target (never over the archive itself); no step.
    void exportRaw(int entry, const std::filesystem::path& target) const;
    // A new palette typedName (completed with "CPal") of chunk's bytes, as the last palette;
    // checked by the rules of dat-tool palette-add. Returns its entry name.
    std::string addPalette(const std::string& typedName, const std::string& chunk);

    // --- Undo ---
    QUndoStack& undoStack() { return undoStack_; }
    // The text of the step undone or redone; nothing when none was (none left, or its
    // write was refused).
    std::optional<QString> undo();
    std::optional<QString> redo();

    // Pixels painted in the secondary view since it was last loaded or saved.
    bool isModified() const { return modified_; }
    // Lets the secondary picture's unsaved pixels go (the user chose to discard them): the
    // picture stays as it is but counts as unmodified, and its edits can no longer be undone.
    void discardEdits();

signals:
    void archiveOpened();
    void archiveClosed();
    // A new picture was decoded into the view.
    void pictureLoaded(dat::EditorDocument::View view);
    // Cells of the view's picture changed, by painting, undo or redo, or look different in
    // the picture's new palette: cells is the rectangle they lie in, in 1-based cells.
    void cellsChanged(dat::EditorDocument::View view, const QRect& cells);
    // The archive's bytes changed by a write, its undo or its redo (the index is reloaded).
    // A palette field or palette colours changed announce themselves with paletteChanged
    // or paletteColoursChanged instead: no picture's pixels change with them.
    void archiveWritten();
    // Image entry's palette field changed.
    void paletteChanged(int entry);
    void modifiedChanged(bool modified);
    // The colours of palette changed by a write, its undo or its redo.
    void paletteColoursChanged(int palette);
    // Entries came, went or were renamed, by a write, its undo or its redo (before
    // archiveWritten): newNumberOf[entry] is the number now of an entry as numbered before
    // (NoEntry: gone). The entries the views show are renumbered already.
    void entriesRenumbered(const std::vector<int>& newNumberOf);
    // An undo or redo of an archive write was refused; the step is dropped.
    void writeFailed(const QString& message);
    // A write gave the archive's path a new file while the old one had other names (hard
    // links), which keep the old bytes; notice says so and how many.
    void otherNamesKeptOldFile(const QString& notice);

private:
    friend class PixelEditCommand;
    friend class ArchiveWriteCommand;
    friend class SaveImageCommand;
    friend class EntriesCommand;
    friend class TransformCommand;
    friend class ModFolderCommand;
    friend class PaletteRemapCommand;

    // Pushes step, which makes its write; throws what the write threw. A step whose write
    // throws or changes nothing is not kept.
    void runWrite(ArchiveWriteCommand* step);
    // The entries the views show, after entries came or went (newNumberOf: see entriesRenumbered).
    void renumberShownEntries(const std::vector<int>& newNumberOf);
    // Puts one side of a recorded change into the archive and reloads its index, which
    // that side has at the 1-based indexPos.
    void applyWrite(const FileChange& change, bool backwards, int64_t indexPos);
    // Sets the secondary picture's cells to their values after (before: backwards) and
    // announces them with cellsChanged.
    void applyCells(const std::vector<CellChange>& changes, bool backwards);
    // cellsChanged over the whole of the view's picture, when it has one.
    void emitWholePictureChanged(View view);
    void countEdit(int step);           // +1 a pixel step applied, -1 one undone
    void setSavedEdits(int savedEdits); // the picture as the archive holds it
    void updateModified();
    bool topIsStale(bool undoSide) const;
    std::optional<QString> takeStep(bool undoSide);
    // Swaps the secondary picture's cells and the pixels a code reached in it with grid's
    // and reached; see transformSecondary.
    void swapSecondaryGrid(PixelGrid& grid, std::vector<uint8_t>& reached);

    Archive archive_;
    std::array<PixelGrid, 2> pictures_;
    std::array<int, 2> shown_{NoEntry, NoEntry};
    int16_t carriedPalette_ = 0;
    std::array<std::vector<uint8_t>, 2> reached_;
    std::array<std::optional<ImageHeader>, 2> headers_;
    std::optional<Palette> secondaryColours_; // of a picture shown from elsewhere

    QUndoStack undoStack_;
    int stroke_ = 0; // steps of one stroke merge
    // Steps belong to the secondary picture and the archive they were made on: another
    // one makes them stale, and undo passes over them.
    int pictureSession_ = 0;
    int archiveSession_ = 0;
    int appliedEdits_ = 0; // pixel steps of this picture applied now
    int savedEdits_ = 0;   // ... when it was loaded or last saved
    bool modified_ = false;
};

} // namespace dat
