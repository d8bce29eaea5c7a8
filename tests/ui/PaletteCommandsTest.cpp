// File > "Export palette..." and "Import palette...", and a palette colour changed from
// the palette grid: what reaches the archive, what the views show, and undo.
#include "EditorFixture.h"

#include "archive/Archive.h"
#include "bitmap/PaletteFiles.h"

#include <QAction>
#include <QSignalSpy>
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

    // The dialog's next answer: this path ("" cancels).
    void answerFileDialog(const std::filesystem::path& path) {
        prompts.file = [path](const QString&, const QString&) {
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
    prompts.colour = [&](const QColor& initial) {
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
    prompts.colour = [](const QColor&) { return QColor(); };
    doubleClickGridCell(9);
    prompts.colour = [](const QColor& initial) { return initial; };
    doubleClickGridCell(9);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(ReadWholeFile(archivePath), after);
}

// A colour change reaches each view drawn with the palette through its colour table: no
// picture is decoded again (pictureLoaded is the only way a decode reaches a view) nor
// rebuilt (a new indexed image is made while the old one still exists, so the same pixel
// buffer means the same image), and the secondary view's unsaved pixels stay.
TEST_F(PaletteCommandsTest, ColourChangesRecolourTheViewsWithoutDecodingAndKeepUnsavedPixels) {
    PictureSurface* primary = form->controls().primaryView;
    PictureSurface* secondary = form->controls().secondaryView;
    QTest::mouseClick(form->controls().penPointButton, Qt::LeftButton);
    form->controls().colourNumberBox->setText("5");
    press(0, 0); // cell (1, 1) of the secondary u000 becomes 5, unsaved
    release(0, 0);
    ASSERT_TRUE(form->document().isModified());
    const PixelGrid edited = secondaryPixels();
    QSignalSpy decoded(&form->document(), &EditorDocument::pictureLoaded);
    const uchar* primaryBits = primary->indexedPicture().constBits();
    const uchar* secondaryBits = secondary->indexedPicture().constBits();

    const auto expectColourFive = [&](QRgb five, const char* step) {
        EXPECT_EQ(decoded.count(), 0) << step;
        EXPECT_EQ(primary->indexedPicture().constBits(), primaryBits) << step;
        EXPECT_EQ(secondary->indexedPicture().constBits(), secondaryBits) << step;
        EXPECT_EQ(primary->image().pixel(1, 1), five) << step; // pixel (2, 2) of u000 holds 5
        // What the view paints, not only the picture it keeps.
        EXPECT_EQ(primary->grab().toImage().pixel(at(primary, 1, 1)), five) << step;
        EXPECT_EQ(secondaryPixel(0, 0), five) << step; // the unsaved edit, in the new colour
        EXPECT_EQ(secondaryPixel(1, 1), five) << step;
        EXPECT_EQ(secondaryPixels(), edited) << step;
        EXPECT_TRUE(form->document().isModified()) << step;
        EXPECT_EQ(form->controls().paletteGrid->image().pixel(9 * 5 + 4, 4), five) << step;
    };
    prompts.colour = [](const QColor&) { return QColor(1, 2, 3); };
    doubleClickGridCell(5);
    expectColourFive(qRgb(1, 2, 3), "grid");
    EXPECT_EQ(form->controls().redBox->text(), " 1"); // colour 5 is the current one
    form->undo();
    expectColourFive(RampColour(5), "undo");
    form->redo();
    expectColourFive(qRgb(1, 2, 3), "redo");
    WriteWholeFile(folder / "other.gpl",
                   WritePaletteFile(PaletteFileFormat::Gimp, ReversedPalette(), "other"));
    answerFileDialog(folder / "other.gpl");
    form->controls().importPaletteAction->trigger();
    expectColourFive(RampColour(255 - 5), "import");

    // A view drawn with another palette keeps its colours.
    loadSecondary("u001"); // pal1, every pixel 7
    decoded.clear();
    doubleClickGridCell(7);
    EXPECT_EQ(decoded.count(), 0);
    EXPECT_EQ(primary->image().pixel(3, 1), qRgb(1, 2, 3)); // pixel (4, 2) holds 7
    EXPECT_EQ(secondaryPixel(0, 0), RampColour(255 - 7));
    EXPECT_TRUE(messages.empty());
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

// A palette chunk shorter than its 256 records: the colours past it are the next chunk's
// bytes, and neither command writes them.
TEST_F(PaletteCommandsTest, AShortPaletteIsRefusedWithAMessageAndNothingWritten) {
    ArchiveBuilder archive;
    archive.chunk("shrtCPal", PaletteChunk(RampPalette()).substr(0, 22 + 8 * 100));
    archive.image("u000", "shrt", 4, 3, EncodedRows(4, 3, [](int, int) { return 7; }));
    open(archive);
    loadPrimary("u000");
    const std::string before = ReadWholeFile(archivePath);
    WriteWholeFile(folder / "other.gpl",
                   WritePaletteFile(PaletteFileFormat::Gimp, ReversedPalette(), "other"));
    prompts.colour = [](const QColor&) { return QColor(1, 2, 3); };
    answerFileDialog(folder / "other.gpl");

    const std::function<void()> commands[] = {[&] { doubleClickGridCell(200); },
                                              [&] { doubleClickGridCell(5); },
                                              [&] { form->controls().importPaletteAction->trigger(); }};
    for (const auto& command : commands) {
        messages.clear();
        command();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].contains("shrtCPal is too short for 256 colours"))
            << messages[0].toStdString();
        EXPECT_EQ(ReadWholeFile(archivePath), before);
        EXPECT_EQ(undoSteps(), 0);
    }
}

} // namespace
} // namespace dat::test
