/*
 * Compares the open archive with a second one and lists the differences in a separate window. The
 * chosen file is opened read only and kept in other_, because later comparisons and picture
 * decoding read from it again. Both compareWith and refresh fill diff_ and then call showList, and
 * showChange maps a chosen row back to diff_. Signals of the open document either repeat the
 * comparison or, when an archive is opened or closed, drop it.
 */
#include "ui/ArchiveComparison.h"

#include "archive/EntryLookup.h"
#include "exchange/ArchiveDiffText.h"
#include "image/ImageDecoder.h"
#include "ui/EditorPrompts.h"
#include "ui/MainWindow.h"
#include "ui/NamedActions.h"
#include "ui/UnsavedChangesGuard.h"
#include "ui/views/PictureCanvas.h"
#include "ui/views/PictureView.h"
#include "ui/widgets/CompareWindow.h"

#include <QLineEdit>

#include <algorithm>
#include <exception>
#include <utility>

namespace dat {

namespace {

const QString ArchiveFileFilter = QStringLiteral("Archives (*.dat *.DAT);;All files (*)");

QString fileNameOf(const std::filesystem::path& path) {
    return QString::fromStdString(PrintableName(path.filename().string()));
}

QString nameText(const std::string& name) {
    return QString::fromStdString(PrintableName(name));
}

} // namespace

ArchiveComparison::ArchiveComparison(MainWindow& window, EditorPrompts& prompts)
    : window_(window), prompts_(prompts) {
    const MainWindowControls& c = window.controls();
    QAction* action = NewNamedAction(c.fileMenu, "Compare with...", "compareWithAction");
    c.fileMenu->insertAction(c.exitAction, action);
    connect(action, &QAction::triggered, this, [this] { compareWith(); });

    // The list is of the open archive as it is now.
    EditorDocument& document = window.document();
    connect(&document, &EditorDocument::archiveWritten, this, &ArchiveComparison::refresh);
    connect(&document, &EditorDocument::paletteChanged, this, &ArchiveComparison::refresh);
    connect(&document, &EditorDocument::paletteColoursChanged, this, &ArchiveComparison::refresh);
    // diff_ holds entry numbers of the archive that was open, so it means nothing once another is
    // opened or none is.
    connect(&document, &EditorDocument::archiveOpened, this, &ArchiveComparison::forgetOther);
    connect(&document, &EditorDocument::archiveClosed, this, &ArchiveComparison::forgetOther);
}

ArchiveComparison::~ArchiveComparison() {
    other_.file.close();
}

void ArchiveComparison::compareWith() {
    if (!window_.archiveIsOpen("nothing was compared."))
        return;
    const EditorDocument& document = window_.document();
    const QString chosen = prompts_.askForFile(
        false, "Compare with", QString::fromStdString(document.archivePath().parent_path().string()),
        ArchiveFileFilter);
    if (chosen.isEmpty())
        return;
    compareWith(std::filesystem::path(chosen.toStdString()));
}

void ArchiveComparison::compareWith(const std::filesystem::path& path) {
    const EditorDocument& document = window_.document();
    // Opened and compared in locals, so an exception leaves other_, diff_ and the list on screen
    // untouched.
    Archive other;
    ArchiveDiff diff;
    try {
        other = Archive::Open(path, Archive::Access::ReadOnly);
        diff = CompareArchives(document.tables(), document.archiveFile(), other.tables, other.file);
    } catch (const std::exception& error) {
        window_.showError(error);
        return;
    }
    other_.file.close();
    other_ = std::move(other);
    diff_ = std::move(diff);
    // WA_DeleteOnClose deletes the window after the user closes it and the QPointer then turns
    // null, so the next comparison builds a new one; a window still open is reused and stays
    // connected only once.
    if (!shown_) {
        shown_ = new CompareWindow(&window_);
        shown_->setAttribute(Qt::WA_DeleteOnClose);
        connect(shown_, &CompareWindow::rowChosen, this, &ArchiveComparison::showChange);
    }
    showList();
    shown_->show();
    shown_->raise();
    // An archive with a damage warning is still compared and listed; the warning only goes to the
    // status line.
    if (const std::string damage = other_.damageWarning(); !damage.empty())
        window_.showStatus(QString::fromStdString(damage));
}

void ArchiveComparison::refresh() {
    // No comparison is made once the window is gone or forgetOther has closed the other archive.
    if (!shown_ || !other_.isOpen())
        return;
    const EditorDocument& document = window_.document();
    try {
        diff_ = CompareArchives(document.tables(), document.archiveFile(), other_.tables, other_.file);
    } catch (const std::exception& error) {
        // The old list no longer matches the archive just changed, so it is dropped rather than
        // left on screen.
        window_.showError(error);
        forgetOther();
        return;
    }
    showList();
}

void ArchiveComparison::showList() {
    const Document& open = window_.document().tables();
    const Document& other = other_.tables;
    QStringList rows;
    // Changes come first and moves after them, which showChange relies on: with three changes and
    // two moves, rows 0 to 2 index diff_.changes and rows 3 and 4 are moves.
    for (const EntryChange& change : diff_.changes)
        rows << QString::fromStdString(DiffChangeLine(change, open, other, &PrintableName));
    for (int entry : diff_.moved)
        rows << QString::fromStdString(DiffMovedLine(other, entry, &PrintableName));
    const QString names = fileNameOf(open.ArchivePath) + " and " + fileNameOf(other.ArchivePath);
    shown_->setWindowTitle("Compare " + fileNameOf(open.ArchivePath) + " with " +
                           fileNameOf(other.ArchivePath));
    shown_->showChanges(diff_.empty() ? names + " hold the same"
                                      : names + QString(" differ in %1 ").arg(rows.size()) +
                                            (rows.size() == 1 ? "way" : "ways"),
                        rows);
}

void ArchiveComparison::showChange(int row) {
    if (row < 0 || static_cast<size_t>(row) >= diff_.changes.size())
        return; // a move: listed, not shown
    // Copied: saving the picture shown before (the question below) makes the comparison again.
    const EntryChange change = diff_.changes[static_cast<size_t>(row)];
    // An added entry need not be an image, so its name decides. The kind is tested first, so
    // newEntry indexes the names here only for an added entry.
    const bool picture = change.kind == EntryChange::Kind::Picture ||
                         (change.kind == EntryChange::Kind::Added &&
                          IsImageEntryName(other_.tables.EntryNames[static_cast<size_t>(change.newEntry)]));
    if (!picture)
        return; // other kinds are listed, not shown
    EditorDocument& document = window_.document();
    const Document& open = document.tables();
    const std::string name = other_.tables.EntryNames[static_cast<size_t>(change.newEntry)];
    const QString otherName = fileNameOf(other_.tables.ArchivePath);
    // Asked before decoding, so a refusal leaves the secondary view as it was.
    if (!window_.unsavedChanges().mayGoOn("showing " + nameText(name) + " of " + otherName))
        return;
    // The carried palette number comes from the open archive and is held to the other one's last
    // palette: 7 becomes 2 when that archive has three palettes, and 0 when it has none.
    const int16_t carried = std::min<int16_t>(
        document.carriedPalette(), static_cast<int16_t>(std::max(0, other_.tables.PaletteCount - 1)));
    ShownImage shown;
    try {
        shown = DecodeForView(other_.tables, other_.file,
                              other_.tables.IndexTable[static_cast<size_t>(change.newEntry)].offset,
                              window_.secondaryZoom(), carried);
    } catch (const std::exception& error) {
        window_.showError(error);
        return;
    }
    // Drawn in the other archive's colours; its palette number is the open archive's
    // palette the header names, which "Save Image" keeps.
    const Palette colours = PaletteColours(other_.tables, shown.palette);
    shown.image.pixels.setPaletteNumber(SelectPalette(open, shown.header.palette, document.carriedPalette()));
    const MainWindowControls& c = window_.controls();
    // An added picture has no entry in the open archive, so it is shown under NoEntry and the
    // viewport's paged entry is left alone.
    const int entry = change.kind == EntryChange::Kind::Picture ? change.oldEntry : NoEntry;
    c.secondaryView->removeBackgroundPicture();
    if (entry != NoEntry)
        c.secondaryViewport->setPagedEntry(entry + 1);
    // Latin-1 turns each byte of the name into one character, so the box gets the name without
    // PrintableName's changes.
    c.secondaryNameBox->setText(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    // Has to come before the move below, which hands shown.image over.
    shown.image.header = shown.header;
    document.showSecondaryPicture(entry, std::move(shown.image), colours);
    const QString archiveName = fileNameOf(open.ArchivePath);
    window_.showStatus(entry != NoEntry ? "Showing " + nameText(name) + " of " + otherName +
                                              "; \"Save Image\" writes it into " + archiveName
                                        : "Showing " + nameText(name) + " of " + otherName + ", which " +
                                              archiveName + " does not hold");
}

void ArchiveComparison::forgetOther() {
    other_.file.close();
    other_ = Archive();
    diff_ = ArchiveDiff();
    if (shown_)
        shown_->close();
}

} // namespace dat
