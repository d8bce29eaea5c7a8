// File > "Export palette..." and "Import palette...", and a palette colour changed from
// the palette grid: what reaches the archive, what the views show, and undo.
#include "EditorFixture.h"

#include "archive/Archive.h"
#include "bitmap/PaletteFiles.h"

#include <QAction>
#include <QUndoStack>

namespace dat::test {
namespace {

Palette ReversedPalette() {
    Palette palette = RampPalette();
    for (size_t c = 0; c < palette.size(); ++c)
        palette[c] = RampPalette()[255 - c];
    return palette;
}

class PaletteCommandsTest : public EditorTest {
protected:
    void SetUp() override {
        ArchiveBuilder archive;
        archive.palette("pal0", RampPalette());
        archive.palette("pal1", ReversedPalette());
        archive.image("u000", "pal0", 4, 3,
                      EncodedRows(4, 3, [](int x, int y) { return (x - 1) + 4 * (y - 1); }));
        archive.image("u001", "pal1", 2, 2, EncodedRows(2, 2, [](int, int) { return 7; }));
        open(archive);
        loadPrimary("u000");
        loadSecondary("u000");
    }
    ~PaletteCommandsTest() override {
        MainWindow::fileDialogHook = nullptr;
        MainWindow::colourDialogHook = nullptr;
    }

    // The dialog's next answer: this path ("" cancels).
    void answerFileDialog(const std::filesystem::path& path) {
        MainWindow::fileDialogHook = [path](const QString&, const QString&) {
            return QString::fromStdString(path.string());
        };
    }
    void doubleClickGridCell(int colour) {
        PictureSurface* grid = form->controls().paletteGrid;
        QTest::mouseDClick(grid, Qt::LeftButton, {}, at(grid, 9 * (colour % 16) + 4, 9 * (colour / 16) + 4));
    }
    Palette paletteOnDisk(int number) {
        Archive archive = Archive::Open(archivePath, Archive::Access::ReadOnly);
        return archive.tables.PaletteRGB.at(static_cast<size_t>(number));
    }
    int undoSteps() { return form->document().undoStack().count(); }
};

TEST_F(PaletteCommandsTest, AGridColourChangedIsWrittenShownAndUndoneByteForByte) {
    const std::string before = ReadWholeFile(archivePath);
    QColor offered;
    MainWindow::colourDialogHook = [&](const QColor& initial) {
        offered = initial;
        return QColor(1, 2, 3);
    };
    doubleClickGridCell(5); // pixel (2, 2) of u000
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(offered.rgb(), RampColour(5));
    EXPECT_EQ(paletteOnDisk(0)[5], (Rgb{1, 2, 3}));
    Palette expected = RampPalette();
    expected[5] = {1, 2, 3};
    EXPECT_EQ(paletteOnDisk(0), expected) << "only that colour changes";
    EXPECT_EQ(paletteOnDisk(1), ReversedPalette());
    const std::string after = ReadWholeFile(archivePath);
    ASSERT_EQ(after.size(), before.size());
    int differing = 0;
    for (size_t i = 0; i < before.size(); ++i)
        differing += before[i] != after[i] ? 1 : 0;
    EXPECT_EQ(differing, 3);
    EXPECT_EQ(form->controls().primaryView->image().pixel(1, 1), qRgb(1, 2, 3));
    EXPECT_EQ(secondaryPixel(1, 1), qRgb(1, 2, 3));
    EXPECT_EQ(form->controls().paletteGrid->image().pixel(9 * 5 + 4, 4), qRgb(1, 2, 3));

    form->undo();
    EXPECT_EQ(ReadWholeFile(archivePath), before);
    EXPECT_EQ(form->controls().primaryView->image().pixel(1, 1), RampColour(5));
    EXPECT_EQ(secondaryPixel(1, 1), RampColour(5));
    form->redo();
    EXPECT_EQ(ReadWholeFile(archivePath), after);
    EXPECT_TRUE(messages.empty());

    // Cancelling the chooser, or choosing the colour that is there, makes no step.
    const int steps = undoSteps();
    MainWindow::colourDialogHook = [](const QColor&) { return QColor(); };
    doubleClickGridCell(9);
    MainWindow::colourDialogHook = [](const QColor& initial) { return initial; };
    doubleClickGridCell(9);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(ReadWholeFile(archivePath), after);
}

// The palette goes out in each format and comes back: another palette's file turns the
// picture's colours, the file it exported gives the archive back byte for byte.
TEST_F(PaletteCommandsTest, ExportAndImportRoundTripThroughTheMenuInEveryFormat) {
    const std::string original = ReadWholeFile(archivePath);
    for (const char* ending : {".gpl", ".pal", ".act"}) {
        const std::filesystem::path exported = folder / (std::string("pal0") + ending);
        answerFileDialog(exported);
        form->controls().exportPaletteAction->trigger();
        const PaletteFileFormat format = *PaletteFileFormatOf(exported);
        const std::vector<Rgb> read = ParsePaletteFile(format, ReadWholeFile(exported), "file");
        const Palette ramp = RampPalette();
        EXPECT_EQ(std::vector<Rgb>(ramp.begin(), ramp.end()), read) << ending;

        const std::filesystem::path other = folder / (std::string("other") + ending);
        WriteWholeFile(other, WritePaletteFile(format, ReversedPalette(), "other"));
        answerFileDialog(other);
        form->controls().importPaletteAction->trigger();
        EXPECT_EQ(paletteOnDisk(0), ReversedPalette()) << ending;
        EXPECT_EQ(form->controls().primaryView->image().pixel(1, 1), RampColour(255 - 5)) << ending;

        answerFileDialog(exported);
        form->controls().importPaletteAction->trigger();
        EXPECT_EQ(ReadWholeFile(archivePath), original) << ending;
        form->undo(); // the import of the exported file
        EXPECT_EQ(paletteOnDisk(0), ReversedPalette()) << ending;
        form->undo();
        EXPECT_EQ(ReadWholeFile(archivePath), original) << ending;
    }
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
}

TEST_F(PaletteCommandsTest, AnImportThatCannotBeReadIsOneMessageAndChangesNothing) {
    const std::string before = ReadWholeFile(archivePath);
    WriteWholeFile(folder / "broken.gpl", "GIMP Palette\n1 2\n");
    WriteWholeFile(folder / "colours.txt", "GIMP Palette\n1 2 3 one\n");
    for (const char* name : {"broken.gpl", "colours.txt", "missing.pal"}) {
        messages.clear();
        answerFileDialog(folder / name);
        form->controls().importPaletteAction->trigger();
        EXPECT_EQ(messages.size(), 1u) << name;
    }
    answerFileDialog(""); // cancelled
    form->controls().importPaletteAction->trigger();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(ReadWholeFile(archivePath), before);
    EXPECT_EQ(undoSteps(), 0);
}

} // namespace
} // namespace dat::test
