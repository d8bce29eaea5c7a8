// "Open Bitmap", "Replace Image with bmp", "Store as Bitmap" and "Save all as bitmaps".
#include "EditorFixture.h"

#include "archive/Archive.h"
#include "archive/Format.h"
#include "bitmap/BitmapImport.h"
#include "bitmap/BitmapReader.h"
#include "bitmap/BitmapWriter.h"
#include "host/Folders.h"
#include "ui/FileChooser.h"

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>

#include <sys/stat.h>

namespace dat::test {
namespace {

// The usual archive of these tests. EncodedRows counts columns and rows from 1, so u000 holds 1 +
// 4 = 5 at its top left and 4 + 12 = 16 at its bottom right, while u001 holds 1 throughout.
ArchiveBuilder BitmapArchive() {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette());
    archive.image("u000", "pal0", 4, 3, EncodedRows(4, 3, [](int x, int y) { return x + 4 * y; }));
    archive.image("u001", "pal0", 2, 2, EncodedRows(2, 2, [](int, int) { return 1; }));
    return archive;
}

// A 24-bit bitmap whose pixel (x, y) (0-based) has the ramp colour of index(x, y).
template <typename IndexOf>
void WriteRampBitmap(const std::filesystem::path& path, int width, int height, IndexOf index) {
    // Pixels are gathered row by row from y = 0, so pixel (x, y) stands at y * width + x.
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(RampColour(index(x, y)));
    WriteBitmap24(path, width, height, pixels.data(), width);
}

// An 8-bit palette picture of the ramp colours, every pixel index.
QImage IndexedRampPicture(int width, int height, int index) {
    QImage picture(width, height, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (int c = 0; c < 256; ++c)
        colours.push_back(RampColour(c));
    // The table runs in the ramp's own order, so an index here shows the same colour as that index
    // in the archive's palette.
    picture.setColorTable(colours);
    // For an 8-bit picture, fill with an unsigned number takes a raw index, not a colour.
    picture.fill(static_cast<uint>(index));
    return picture;
}

// Reads the depth straight from the file's header, so that a test sees what was written and not
// what a decoder makes of it. It is a two-byte number, low byte first: 24 and 0 give 24. The casts
// keep bytes above 127 from turning negative where char is signed. A file too short to hold both
// bytes gives -1, which matches no depth.
int BitsPerPixel(const std::filesystem::path& path) {
    const std::string bytes = ReadWholeFile(path);
    return bytes.size() > 29 ? static_cast<uint8_t>(bytes[28]) + 256 * static_cast<uint8_t>(bytes[29]) : -1;
}

// Drives the commands through the window's own actions and buttons, with the dialogs answered by
// prompts. SetUp opens BitmapArchive before each test; tests that need other contents open a
// second archive in its place. What the editor reports in dialogs is checked through messages,
// what it shows through the two views and the status line.
class BitmapCommandsTest : public EditorTest {
protected:
    void SetUp() override { open(BitmapArchive()); }

    // "Open Bitmap" with the chooser answering path.
    void openBitmap(const std::string& path) {
        // The answer must be in place before the action is triggered, because the chooser is asked
        // during the trigger. It stays installed after this method returns, so it holds its own
        // copy of path. An empty path stands for a user who cancels the dialog.
        prompts.chooser = [path](FileChooser& dialog) {
            if (path.empty()) {
                dialog.reject();
                return;
            }
            dialog.choose(path);
        };
        form->controls().openBitmapAction->trigger();
    }
    // Works on the bitmap chosen last with openBitmap and on the name then in the primary name
    // box, so both are set before the call, unless the test is about one of them being absent or
    // wrong.
    void replace() { QTest::mouseClick(form->controls().replaceWithBitmapButton, Qt::LeftButton); }
};

TEST_F(BitmapCommandsTest, OpenBitmapPreviewsAnyPictureFileWhateverItsEnding) {
    const std::filesystem::path picture = folder / "pic.bmp";
    WriteRampBitmap(picture, 3, 2, [](int, int) { return 40; });
    const std::filesystem::path indexedPng = folder / "pic.png";
    ASSERT_TRUE(IndexedRampPicture(3, 2, 77).save(QString::fromStdString(indexedPng.string()), "PNG"));
    const std::filesystem::path mixedCase = folder / "pic.Bmp";
    std::filesystem::copy_file(picture, mixedCase);
    for (const auto& [path, colour] : {std::pair{picture, 40}, {indexedPng, 77}, {mixedCase, 40}}) {
        // Taking the last preview away first makes sure that a picture found afterwards comes from
        // this round's file and is not left over from the one before.
        form->controls().secondaryView->removeBackgroundPicture();
        openBitmap(path.string());
        EXPECT_EQ(form->bitmapPath, path);
        ASSERT_TRUE(form->controls().secondaryView->hasBackgroundPicture()) << path;
        // Pixel (2, 1) is the bottom right corner of the 3 x 2 picture, so the whole picture has
        // to have arrived. The index 77 also tells the PNG from the two bitmaps, which hold 40.
        EXPECT_EQ(form->controls().secondaryView->image().pixel(2, 1), RampColour(colour)) << path;
    }

    // An ordinary file that holds no picture leaves the view without a preview and raises no
    // message. The fifo in the next test differs: that one is reported.
    form->controls().secondaryView->removeBackgroundPicture();
    const std::filesystem::path unreadable = folder / "junk.bmp";
    WriteWholeFile(unreadable, "not a bitmap");
    openBitmap(unreadable.string());
    EXPECT_FALSE(form->controls().secondaryView->hasBackgroundPicture());
    EXPECT_TRUE(messages.empty());
}

// Opening a fifo for reading in the usual way blocks until some process opens it for writing, and
// none does here. An editor that tried it would hang the test instead of failing it, so the kind
// of file has to be found out before the data is read.
TEST_F(BitmapCommandsTest, OpenBitmapOnAFifoSaysSoAndDoesNotWait) {
    const std::filesystem::path pipe = folder / "pipe.bmp";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    openBitmap(pipe.string());
    EXPECT_FALSE(form->controls().secondaryView->hasBackgroundPicture());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("pipe.bmp") && messages[0].contains("not an ordinary file"))
        << messages[0].toStdString();
}

// Every file of the public BMP suite: the preview shows exactly what Qt's own reader
// makes of it, and nothing where Qt reads nothing; none of them is refused loudly.
TEST_F(BitmapCommandsTest, OpenBitmapPreviewsWhatQtCanReadOfEverySuiteFile) {
    const std::filesystem::path suite = std::filesystem::path(DAT_TEST_DATA) / "bmpsuite";
    int files = 0;
    for (const char* group : {"g", "q", "b"}) {
        for (const auto& file : std::filesystem::directory_iterator(suite / group)) {
            if (file.path().extension() != ".bmp")
                continue;
            ++files;
            // Without this, a file that Qt cannot read would still find the preview of the file
            // before it, and the check for no preview would fail.
            form->controls().secondaryView->removeBackgroundPicture();
            openBitmap(file.path().string());
            // Qt's own reader gives the expected answer, so the test needs no list of which suite
            // files can be read. Presence is compared for each bitmap, and size where there is a
            // picture.
            const QImage qtReads(QString::fromStdString(file.path().string()));
            ASSERT_EQ(form->controls().secondaryView->hasBackgroundPicture(), !qtReads.isNull())
                << file.path();
            if (!qtReads.isNull()) {
                EXPECT_EQ(form->controls().secondaryView->backgroundPicture().size(), qtReads.size())
                    << file.path();
            }
        }
    }
    // The loop proves nothing if the folders hold no bitmaps, so the number of files visited is
    // checked as well.
    EXPECT_GT(files, 50);
    EXPECT_TRUE(messages.empty());
}

// A decoder may leave indexes past a picture's colour table (pixels a compressed bitmap
// skips): the preview shows them black instead of reading past the table.
TEST_F(BitmapCommandsTest, APreviewWhoseIndexesPassItsColourTableShowsThemBlack) {
    QImage picture(2, 1, QImage::Format_Indexed8);
    picture.setColorTable({qRgb(255, 0, 0)});
    picture.setPixel(0, 0, 0);
    picture.setPixel(1, 0, 200);
    PictureSurface* view = form->controls().secondaryView;
    // The picture is handed to the view directly, so no file and no decoder takes part: what is
    // tested is how the view turns indexes into colours.
    view->setBackgroundPicture(picture);
    EXPECT_EQ(view->image().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(view->image().pixel(1, 0), qRgb(0, 0, 0));
}

// A file with a palette gives its indexes whatever its colour table holds; the preview
// shows the file's own colours, the archive its indexes.
// A palette file keeps its indexes where its colour table agrees with the palette; a
// table in another order (as editors that sort palettes write it) has each index matched
// by its colour, and the status bar says how many were.
TEST_F(BitmapCommandsTest, ReplaceKeepsAPaletteFilesIndexesWhereItsColoursAgree) {
    // Four rounds: each format with the palette's own table and with the reversed one. The format
    // string serves both as the file's ending and as the format Qt is told to write.
    for (const char* format : {"PNG", "BMP"})
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(format) + (reversed ? ", reversed table" : ", the palette's table"));
            QImage indexed = IndexedRampPicture(4, 3, 0);
            // The twelve pixels get twelve different indexes, 200 at the top left to 200 + 3 + 8 =
            // 211 at the bottom right, so a swapped or shifted pixel shows up.
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 4; ++x)
                    indexed.setPixel(x, y, static_cast<uint>(200 + x + 4 * y));
            // Only the table changes, not the indexes. Slot c now holds the ramp colour 255 - c,
            // so a pixel with index 200 shows the colour that the archive's palette keeps at 55,
            // and 55 is what the replacement should store.
            if (reversed) {
                QList<QRgb> colours;
                for (int c = 0; c < 256; ++c)
                    colours.push_back(RampColour(255 - c));
                indexed.setColorTable(colours);
            }
            const std::filesystem::path path = folder / (std::string("indexed.") + format);
            ASSERT_TRUE(indexed.save(QString::fromStdString(path.string()), format));

            openBitmap(path.string());
            ASSERT_TRUE(form->controls().secondaryView->hasBackgroundPicture());
            form->controls().primaryNameBox->setText("u000");
            replace();
            // The streamed text is evaluated only when the expectation fails, and then messages
            // has a first element.
            EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
            for (int y = 1; y <= 3; ++y)
                for (int x = 1; x <= 4; ++x) {
                    // The file's pixels count from 0 and the view's cells from 1, hence the
                    // subtractions. Cell (4, 3) is 200 + 3 + 8 = 211 with the palette's table and
                    // 255 - 211 = 44 with the reversed one.
                    const int index = 200 + (x - 1) + 4 * (y - 1);
                    EXPECT_EQ(primaryPixels().at(x, y), reversed ? 255 - index : index) << x << "," << y;
                }
            const QString status = form->statusText();
            EXPECT_TRUE(status.startsWith("Replaced u000RLEi with ")) << status.toStdString();
            // With the reversed table all twelve indexes are counted, since 255 - c equals c for
            // no whole number. With the palette's own table the remark must be absent from the
            // status line.
            EXPECT_EQ(status.contains(": 12 of the 12 indexes it uses stand for other colours"), reversed)
                << status.toStdString();
            // Takes the replacement back, so the next round starts again from the u000 that the
            // archive was built with.
            form->undo();
        }
}

// Over a preview, "Save Image" would write the picture the user no longer sees: it is
// refused until a picture of the archive is loaded again.
// Over a previewed bitmap, the pen and the drag draw the squares of the cells they change
// and leave the rest of the preview; undo draws those cells' old values.
TEST_F(BitmapCommandsTest, PaintingOverAPreviewDrawsTheSquaresOfTheChangedCellsOnly) {
    loadSecondary("u000"); // 4 x 3, cell (x, y) holds x + 4 y
    // At zoom 2 each cell covers a square of 2 x 2 view pixels: cell (cx, cy) starts at (2 cx - 2,
    // 2 cy - 2), so cell (2, 2) covers the pixels 2 and 3 both ways.
    setSecondaryZoom(2);
    const std::filesystem::path bitmap = folder / "preview.bmp";
    // The preview is larger than the picture, which takes up only 8 x 6 view pixels at this zoom,
    // and its single colour, 200, is not among the picture's values 5 to 16. Any pixel that is
    // repainted from the picture by mistake is therefore visible.
    WriteRampBitmap(bitmap, 20, 20, [](int, int) { return 200; });
    openBitmap(bitmap.string());
    ASSERT_TRUE(form->controls().secondaryView->hasBackgroundPicture());
    ASSERT_EQ(secondaryPixel(0, 0), RampColour(200));

    QTest::mouseClick(form->controls().penPointButton, Qt::LeftButton);
    form->controls().colourNumberBox->setText("9");
    press(2, 2); // cell (2, 2)
    release(2, 2);
    // Row 4 of the view lies in cell row 3, and columns 0 to 3 span the cells 1 and 2.
    drag(Qt::LeftButton, {QPoint(0, 4), QPoint(3, 4)}); // cells (1, 3) and (2, 3)
    // Opposite corners of what was painted: (2, 2) and (3, 3) belong to the clicked cell, (0, 4)
    // and (3, 5) are the two ends of the dragged pair. Together they show that whole squares are
    // drawn, not single pixels.
    for (const QPoint& square : {QPoint(2, 2), QPoint(3, 3), QPoint(0, 4), QPoint(3, 5)})
        EXPECT_EQ(secondaryPixel(square.x(), square.y()), RampColour(9)) << square.x() << "," << square.y();
    // Places that must keep the preview: an untouched cell at the corner, the neighbours to the
    // right of both strokes, and (10, 10), which lies outside the archive's picture altogether.
    for (const QPoint& left : {QPoint(0, 0), QPoint(4, 2), QPoint(4, 4), QPoint(10, 10)})
        EXPECT_EQ(secondaryPixel(left.x(), left.y()), RampColour(200)) << left.x() << "," << left.y();

    // One undo takes back the whole drag but not the click before it. The two cells get their old
    // values, 1 + 12 = 13 and 2 + 12 = 14, drawn in place of the preview's 200, while cell (2, 2)
    // keeps the 9.
    form->undo();
    EXPECT_EQ(secondaryPixel(0, 4), RampColour(13));
    EXPECT_EQ(secondaryPixel(3, 5), RampColour(14));
    EXPECT_EQ(secondaryPixel(2, 2), RampColour(9));
}

TEST_F(BitmapCommandsTest, SaveImageIsRefusedWhileABitmapIsPreviewed) {
    loadSecondary("u001");
    const std::filesystem::path path = folder / "new.bmp";
    WriteRampBitmap(path, 2, 2, [](int, int) { return 9; });
    openBitmap(path.string());
    ASSERT_TRUE(form->controls().secondaryView->hasBackgroundPicture());
    const std::string before = ReadWholeFile(archivePath);
    // The status line is emptied so that finding it still empty after the click shows that no save
    // was announced.
    form->showStatus("");
    QTest::mouseClick(form->controls().saveImageButton, Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("shows the file new.bmp, not a picture of ART.DAT") &&
                messages[0].contains("\"Replace Image with bmp\""))
        << messages[0].toStdString();
    // A refusal leaves no trace: the archive's bytes are the same, the status line is silent and
    // there is nothing to undo.
    EXPECT_EQ(ReadWholeFile(archivePath), before);
    EXPECT_EQ(form->statusText(), "");
    EXPECT_EQ(form->document().undoStack().count(), 0);

    loadSecondary("u001"); // the picture again: it saves
    QTest::mouseClick(form->controls().saveImageButton, Qt::LeftButton);
    // The count is still 1, so this second click added no refusal to the one above.
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(form->statusText().startsWith("Saved u001RLEi"));
}

// A 24-bit BMP still goes through the bitmap reader: the archive is byte for byte what the
// core's bitmap replacement writes.
TEST_F(BitmapCommandsTest, ReplaceWritesA24BitBitmapAsTheBitmapReplacementDoes) {
    const std::filesystem::path path = folder / "new.bmp";
    WriteRampBitmap(path, 4, 3, [](int x, int y) { return (x * 37 + y * 91) % 256; });
    // The copy is taken before anything is replaced, so both archives start from the same bytes
    // and differ afterwards only if the two ways of replacing do.
    const std::filesystem::path copy = folder / "COPY.DAT";
    std::filesystem::copy_file(archivePath, copy);
    Archive expected = Archive::Open(copy);
    // Entry 1 is u000: the builder was given the palette first. The button below has to reach the
    // same entry through the name box.
    ASSERT_TRUE(ReplaceWithBitmap(expected.tables, expected.file, 1, path, RampPalette()));
    // Closed before its bytes are read back for the comparison.
    expected.file.close();

    openBitmap(path.string());
    form->controls().primaryNameBox->setText("u000");
    replace();
    EXPECT_TRUE(messages.empty());
    // Comparing whole files also covers the headers and tables, which a look at the new pixels
    // would miss.
    EXPECT_EQ(ReadWholeFile(archivePath), ReadWholeFile(copy));
}

TEST_F(BitmapCommandsTest, ReplaceRefusesABitmapOfAnotherSizeAndABitmapNotChosen) {
    const std::string before = ReadWholeFile(archivePath);
    form->controls().primaryNameBox->setText("u000RLEi");
    // The name is valid at this point, so the missing bitmap is what gets refused.
    replace(); // no bitmap chosen yet
    ASSERT_EQ(messages.size(), 1u);

    const std::filesystem::path path = folder / "small.bmp";
    // u000 is 4 x 3, so a 2 x 2 bitmap cannot stand in for it. Neither refusal may touch the
    // archive, which is why its bytes are compared once, after both.
    WriteRampBitmap(path, 2, 2, [](int, int) { return 3; });
    openBitmap(path.string());
    replace();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_FALSE(messages[1].isEmpty());
    EXPECT_EQ(ReadWholeFile(archivePath), before);
}

TEST_F(BitmapCommandsTest, ReplaceWritesTheBitmapsColoursAsIndexesAndShowsTheNewImage) {
    const std::filesystem::path path = folder / "new.bmp";
    // WriteRampBitmap counts from 0, so the values run from 100 at the top left to 100 + 3 + 20 =
    // 123 at the bottom right.
    WriteRampBitmap(path, 4, 3, [](int x, int y) { return 100 + x + 10 * y; });
    openBitmap(path.string());
    form->controls().primaryNameBox->setText("u000RLEi"); // compared as typed: the full name
    replace();
    EXPECT_TRUE(messages.empty());
    // Nothing loads u000 by hand here: the replacement itself has to bring the new picture into
    // the primary view, where cells count from 1.
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 4; ++x)
            EXPECT_EQ(primaryPixels().at(x, y), 100 + (x - 1) + 10 * (y - 1)) << x << "," << y;

    EXPECT_EQ(form->statusText(), "Replaced u000RLEi with " + QString::fromStdString(path.string()) + " in " +
                                      QString::fromStdString(archivePath.string()));
}

TEST_F(BitmapCommandsTest, ReplaceCompletesAShortNameAndNamesANameOfNoPicture) {
    const std::filesystem::path path = folder / "new.bmp";
    WriteRampBitmap(path, 2, 2, [](int x, int y) { return 50 + x + 2 * y; });
    openBitmap(path.string());
    const std::string before = ReadWholeFile(archivePath);
    // Two different refusals. The short name u011 is completed to u011RLEi, which the archive does
    // not hold, and the message gives the completed name. pal0CPal is a full name that does exist,
    // but it belongs to a palette.
    for (const char* typed : {"u011", "pal0CPal"}) {
        form->controls().primaryNameBox->setText(typed);
        replace();
    }
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[0].contains("\"u011RLEi\"")) << messages[0].toStdString();
    EXPECT_TRUE(messages[1].contains("pal0CPal") && messages[1].contains("not a picture"))
        << messages[1].toStdString();
    EXPECT_EQ(ReadWholeFile(archivePath), before);

    form->controls().primaryNameBox->setText("u001"); // completed as the name boxes complete it
    replace();
    // Still the two messages from above, so this third replacement went through without one.
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_NE(ReadWholeFile(archivePath), before);
    // Cell (2, 2) is the bitmap's pixel (1, 1), which holds 50 + 1 + 2 = 53.
    EXPECT_EQ(primaryPixels().at(2, 2), 50 + 1 + 2);
}

TEST_F(BitmapCommandsTest, StoreAsBitmapNamesTheFileAfterThePictureAndThenItsFirstFourLetters) {
    form->findChild<QAction*>("storeTrueColourBmpAction")->trigger(); // the 24-bit files read below
    loadPrimary("u000RLEi");
    // The first click writes u000RLEi.bmp. The second finds that name taken and falls back to the
    // picture's first four letters and a 2, u0002.bmp. The third finds both taken and still must
    // raise no message, which is checked further down.
    for (int time = 0; time < 3; ++time)
        QTest::mouseClick(form->controls().storeAsBitmapButton, Qt::LeftButton);
    EXPECT_TRUE(FileExists(folder / "u000RLEi.bmp"));
    EXPECT_TRUE(FileExists(folder / "u0002.bmp"));
    EXPECT_EQ(BitsPerPixel(folder / "u0002.bmp"), 24);
    QImage stored(QString::fromStdString((folder / "u000RLEi.bmp").string()));
    ASSERT_EQ(stored.size(), QSize(4, 3));
    // Pixel (1, 2), counted from 0, is cell (2, 3) of the picture, so it holds 2 + 4 * 3 = 14.
    EXPECT_EQ(stored.pixel(1, 2), RampColour(2 + 4 * 3));

    QTest::mouseClick(form->controls().zoomInButton, Qt::LeftButton); // Zoom in
    // A short name is completed, and a picture typed but not yet shown is shown first.
    form->controls().primaryNameBox->setText("u001");
    QTest::mouseClick(form->controls().storeAsBitmapButton, Qt::LeftButton);
    // The stored file has the size shown on the screen: the 2 x 2 picture at zoom 4 becomes 8 x 8.
    EXPECT_EQ(QImage(QString::fromStdString((folder / "u001RLEi.bmp").string())).size(), QSize(8, 8));
    // The picture in the document keeps its own 2 columns; zoom changes the view and the stored
    // file, not the pixels held. It also shows that u001 has replaced u000 in the primary view.
    EXPECT_EQ(primaryPixels().width(), 2);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(form->statusText(),
              "Stored u001RLEi as " + QString::fromStdString((folder / "u001RLEi.bmp").string()));

    // The name is completed to noneRLEi, which the archive does not hold. The click must neither
    // store the picture still in view under that name nor leave a file under the short one.
    form->controls().primaryNameBox->setText("none");
    QTest::mouseClick(form->controls().storeAsBitmapButton, Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("noneRLEi")) << messages[0].toStdString();
    EXPECT_FALSE(FileExists(folder / "noneRLEi.bmp"));
    EXPECT_FALSE(FileExists(folder / "none.bmp"));
}

TEST_F(BitmapCommandsTest, AFailedStoreIsReported) {
    form->findChild<QAction*>("storeTrueColourBmpAction")->trigger();
    std::filesystem::create_directory(folder / "u000RLEi.bmp"); // both names taken by folders
    std::filesystem::create_directory(folder / "u0002.bmp");
    form->controls().primaryNameBox->setText("u000RLEi");
    QTest::mouseClick(form->controls().storeAsBitmapButton, Qt::LeftButton);
    // One click gives one message, even though neither of the two possible names could be written.
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(BitmapCommandsTest, SaveAllStoresEveryImage) {
    QTest::mouseClick(form->controls().saveAllAsBitmapsButton, Qt::LeftButton);
    EXPECT_TRUE(FileExists(folder / "u000RLEi.bmp"));
    EXPECT_TRUE(FileExists(folder / "u001RLEi.bmp"));
    // The palette is an entry of the archive too, but not a picture, so no file is made for it.
    EXPECT_FALSE(FileExists(folder / "pal0CPal.bmp"));
    EXPECT_EQ(QImage(QString::fromStdString((folder / "u000RLEi.bmp").string())).size(), QSize(4, 3));
    QTest::mouseClick(form->controls().saveAllAsBitmapsButton, Qt::LeftButton); // a second run: the "2" names
    // The fallback name is built for each picture on its own: u000 and a 2, u001 and a 2.
    EXPECT_TRUE(FileExists(folder / "u0002.bmp"));
    EXPECT_TRUE(FileExists(folder / "u0012.bmp"));
}

// The files go in together: one the folder refuses leaves the folder as it was.
TEST_F(BitmapCommandsTest, SaveAllThatTheFolderRefusesStoresNothing) {
    // A folder sits on the name of the second picture. u000 comes first and could have been
    // written by then, so its absence below shows that the files are put in place together or not
    // at all.
    std::filesystem::create_directory(folder / "u001RLEi.bmp");
    QTest::mouseClick(form->controls().saveAllAsBitmapsButton, Qt::LeftButton);
    EXPECT_FALSE(FileExists(folder / "u000RLEi.bmp"));
    ASSERT_EQ(messages.size(), 1u);
    // The message counts what reached the folder, which is 0 although one picture had no trouble
    // of its own, and names the file that stopped the run.
    EXPECT_TRUE(messages[0].startsWith("Stored 0 of 2 pictures") &&
                messages[0].contains("Stopped: u001RLEi.bmp"))
        << messages[0].toStdString();
}

TEST_F(BitmapCommandsTest, SaveAllOverManyImagesAndWithoutAnArchive) {
    ArchiveBuilder many;
    many.palette("pal0", RampPalette());
    for (int i = 0; i < 60; ++i) {
        // Room for the four letters of a name, m000 to m059, and the closing zero.
        char name[5];
        std::snprintf(name, sizeof name, "m%03d", i);
        many.image(name, "pal0", 1, 1, EncodedRows(1, 1, [i](int, int) { return i; }));
    }
    open(many);
    QTest::mouseClick(form->controls().saveAllAsBitmapsButton, Qt::LeftButton);
    int files = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder.path()))
        files += item.path().extension() == ".bmp" ? 1 : 0;
    // One file for each picture: the names differ within their four letters, so no two compete for
    // a file.
    EXPECT_EQ(files, 60);

    TempFolder empty;
    // A window that has had no archive opened: the button must cope with having no entries to go
    // through.
    MainWindow fresh(std::make_unique<EditorSettings>(), prompts); // EntryCount 0
    QTest::mouseClick(fresh.controls().saveAllAsBitmapsButton, Qt::LeftButton);
    EXPECT_TRUE(std::filesystem::is_empty(empty.path()));
}

TEST_F(BitmapCommandsTest, SaveAllSaysSoWhenNoArchiveIsOpenOrItHoldsNoPictures) {
    const auto bitmapsWritten = [this] {
        int files = 0;
        for (const auto& item : std::filesystem::directory_iterator(folder.path()))
            files += item.path().extension() == ".bmp" ? 1 : 0;
        return files;
    };
    ArchiveBuilder palettesOnly;
    palettesOnly.palette("pal0", RampPalette());
    open(palettesOnly);
    // Anything reported while the archive was opened is dropped, so the counts below start at the
    // click.
    messages.clear();
    QTest::mouseClick(form->findChild<QPushButton*>("saveAllAsBitmapsButton"), Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "ART.DAT holds no pictures; nothing was stored.");

    // The new window reports through the same prompts, so its message is added to the one above
    // and the count goes to 2.
    form = std::make_unique<MainWindow>(TestSettings(folder.path()), prompts); // no archive open
    QTest::mouseClick(form->findChild<QPushButton*>("saveAllAsBitmapsButton"), Qt::LeftButton);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].startsWith("No archive is open")) << messages[1].toStdString();
    // Counted once at the end, since neither click may have written a bitmap.
    EXPECT_EQ(bitmapsWritten(), 0);
}

TEST_F(BitmapCommandsTest, SaveAllSkipsAnEmptyPictureAndOneTheViewRefusesAndReportsThemAtTheEnd) {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette());
    archive.image("u000", "pal0", 4, 3, EncodedRows(4, 3, [](int x, int) { return x; }));
    // Two pictures that cannot be stored, each for its own reason: e000 has no pixels at all, and
    // huge has the largest sides allowed but no row data. They stand between two good pictures, so
    // the run has to carry on past them.
    archive.image("e000", "pal0", 0, 0, "");
    archive.image("huge", "pal0", MaxImageSide, MaxImageSide, "");
    archive.image("u001", "pal0", 2, 2, EncodedRows(2, 2, [](int, int) { return 9; }));
    open(archive);
    QTest::mouseClick(form->controls().saveAllAsBitmapsButton, Qt::LeftButton);

    EXPECT_TRUE(FileExists(folder / "u000RLEi.bmp"));
    EXPECT_TRUE(FileExists(folder / "u001RLEi.bmp"));
    EXPECT_FALSE(FileExists(folder / "e000RLEi.bmp"));
    EXPECT_FALSE(FileExists(folder / "hugeRLEi.bmp")); // never the picture shown before it
    // u001 comes right after the refused picture and must still hold its own pixels.
    EXPECT_EQ(QImage(QString::fromStdString((folder / "u001RLEi.bmp").string())).pixel(1, 1), RampColour(9));
    // The skipped pictures share a single message at the end, instead of stopping the run with one
    // dialog each.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("e000RLEi") && messages[0].contains("hugeRLEi"))
        << messages[0].toStdString();
    // The total counts the skipped pictures as well: four in the archive, two stored.
    EXPECT_TRUE(form->statusText().startsWith("Stored 2 of 4 pictures as bitmaps in " +
                                              QString::fromStdString(folder.path().string())))
        << form->statusText().toStdString();
}

TEST_F(BitmapCommandsTest, SaveAllPassesOverPicturesFarLargerThanTheirRowsAndPagingSaysSo) {
    // Each row begins with its own length in bytes, the length included, so {0, 2} is a row that
    // holds nothing else. A picture of 8192 such rows takes 16384 bytes in the archive while its
    // header claims 8192 x 8192, over 67 million pixels.
    const auto emptyRows = [](int height) {
        std::string rows;
        for (int y = 0; y < height; ++y)
            rows += Bytes({0, 2});
        return rows;
    };
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette());
    archive.image("u000", "pal0", 4, 3, EncodedRows(4, 3, [](int x, int) { return x; }));
    archive.image("huge", "pal0", 8192, 8192, emptyRows(8192));
    archive.image("wide", "pal0", 2048, 2048, emptyRows(2048));
    archive.image("u001", "pal0", 2, 2, EncodedRows(2, 2, [](int, int) { return 9; }));
    open(archive);
    QTest::mouseClick(form->controls().saveAllAsBitmapsButton, Qt::LeftButton);

    std::vector<std::string> bitmaps;
    uintmax_t bytes = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder.path()))
        if (item.path().extension() == ".bmp") {
            bitmaps.push_back(item.path().filename().string());
            bytes += item.file_size();
        }
    // A folder is listed in no particular order, so the names are sorted before they are compared.
    std::sort(bitmaps.begin(), bitmaps.end());
    EXPECT_EQ(bitmaps, (std::vector<std::string>{"u000RLEi.bmp", "u001RLEi.bmp"}));
    // The two good pictures are tiny. The bound on the total size catches a file written at the
    // size a header claims, under whatever name.
    EXPECT_LT(bytes, 1000u);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("hugeRLEi claims 8192 x 8192 pixels") &&
                messages[0].contains("wideRLEi claims 2048 x 2048 pixels"))
        << messages[0].toStdString();
    EXPECT_TRUE(form->statusText().startsWith("Stored 2 of 4 pictures")) << form->statusText().toStdString();

    // Paged onto, such a picture is shown as its rows give it, with the reason on the status line.
    form->controls().primaryNameBox->setText("u001RLEi");
    QTest::mouseClick(form->controls().loadImageButton, Qt::LeftButton);
    // The archive's order is u000, huge, wide, u001, so one step back from u001 lands on wide.
    QTest::mouseClick(form->controls().primaryPreviousButton, Qt::LeftButton);
    EXPECT_EQ(form->controls().primaryNameBox->text(), "wideRLEi");
    EXPECT_EQ(form->document().picture(EditorDocument::View::Primary).width(), 2048);
    EXPECT_TRUE(form->statusText().startsWith("wideRLEi claims 2048 x 2048 pixels"))
        << form->statusText().toStdString();
    // Paging adds no dialog: the count is still the one from the save, and the reason appears on
    // the status line alone.
    EXPECT_EQ(messages.size(), 1u);
}

// Each file holds what loading that picture and "Store as Bitmap" would store (the zoom,
// the palette carried over from the picture before, unreached pixels, the "2" name of a
// second picture of one name), and both views are left as they were.
TEST_F(BitmapCommandsTest, SaveAllStoresWhatEachPictureLoadedInTurnWouldAndLeavesBothViewsAlone) {
    // A palette clearly unlike the ramp, so that a picture drawn with the wrong one of the two
    // gives different bytes. Entry 90, for example, is 255 - 90 = 165, 90 / 3 = 30 and 40.
    Palette reversed{};
    for (int c = 0; c < 256; ++c)
        reversed[static_cast<size_t>(c)] = {static_cast<uint8_t>(255 - c), static_cast<uint8_t>(c / 3), 40};
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette());
    archive.palette("pal1", reversed);
    // Rows written out by hand, each beginning with its length in bytes: {0, 4} opens a row of
    // four bytes and {0, 5} one of five.
    archive.image("u000", "pal0", 3, 2, Bytes({0, 4, 2, 5}) + Bytes({0, 5, 131, 7, 8}));
    // The archive has no palette zzzz, so this picture is drawn with the one carried over from the
    // picture before, pal0. u003 below names zzzz too, but follows a picture that uses pal1. The
    // result therefore depends on going through the pictures in order.
    archive.image("u001", "zzzz", 2, 2, EncodedRows(2, 2, [](int x, int y) { return 20 * x + y; }));
    archive.image("u002", "pal1", 2, 3, EncodedRows(2, 3, [](int x, int y) { return 90 + x * y; }));
    archive.image("u003", "zzzz", 1, 1, EncodedRows(1, 1, [](int, int) { return 33; }));
    archive.image("u000", "pal1", 1, 1, EncodedRows(1, 1, [](int, int) { return 1; })); // a second u000
    open(archive);
    form->findChild<QAction*>("storeTrueColourBmpAction")->trigger(); // the file "Save all as bitmaps" writes
    form->setViewZoom(EditorDocument::View::Primary, 3);
    // Reads the folder's bitmaps by name and removes them, so that the next command finds the
    // plain names free again. Left in place, they would push the next files onto the names with a
    // 2.
    const auto takeBitmaps = [this] {
        std::map<std::string, std::string> bitmaps;
        for (const auto& item : std::filesystem::directory_iterator(folder.path()))
            if (item.path().extension() == ".bmp") {
                bitmaps[item.path().filename().string()] = ReadWholeFile(item.path());
                std::filesystem::remove(item.path());
            }
        return bitmaps;
    };
    // The reference: each picture is loaded and stored by hand, in the archive's order. The last
    // name repeats the first, so its file becomes u0002.bmp and the five clicks leave five files.
    for (const char* name : {"u000RLEi", "u001RLEi", "u002RLEi", "u003RLEi", "u000RLEi"}) {
        form->controls().primaryNameBox->setText(name);
        QTest::mouseClick(form->controls().loadImageButton, Qt::LeftButton);
        QTest::mouseClick(form->controls().storeAsBitmapButton, Qt::LeftButton);
    }
    const std::map<std::string, std::string> stored = takeBitmaps();
    ASSERT_EQ(stored.size(), 5u);

    // The views are set to pictures other than the last one saved, and different from each other,
    // so a save that left its own picture, name or palette behind would change the snapshot.
    form->controls().primaryNameBox->setText("u002RLEi");
    QTest::mouseClick(form->controls().loadImageButton, Qt::LeftButton);
    form->controls().secondaryNameBox->setText("u001RLEi");
    QTest::mouseClick(form->controls().loadSecondImageButton, Qt::LeftButton);
    // Takes a snapshot by value of what the user would notice: names, header boxes, both images,
    // the entries shown, the carried palette, the current colour's palette and the zoom. Later
    // changes in the window do not reach it.
    const auto views = [this] {
        const MainWindowControls& c = form->controls();
        QStringList texts{c.primaryNameBox->text(), c.secondaryNameBox->text()};
        for (QLineEdit* box : c.headerBoxes)
            texts << box->text();
        const EditorDocument& document = form->document();
        return std::tuple(texts, c.primaryView->image(), c.secondaryView->image(),
                          document.shownEntry(EditorDocument::View::Primary),
                          document.shownEntry(EditorDocument::View::Secondary), document.carriedPalette(),
                          form->currentColour().palette(), form->zoom());
    };
    const auto before = views();
    QTest::mouseClick(form->controls().saveAllAsBitmapsButton, Qt::LeftButton);
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    EXPECT_TRUE(views() == before);
    // Same names and same bytes as the files stored one at a time. Reading them also empties the
    // folder for the last step.
    EXPECT_TRUE(takeBitmaps() == stored);

    // The next "Store as Bitmap" stores the picture the user chose, not the last one.
    QTest::mouseClick(form->controls().storeAsBitmapButton, Qt::LeftButton);
    // The folder is empty again, so u002 gets its plain name, and the map must hold this one file
    // with the bytes it had before.
    EXPECT_TRUE(takeBitmaps() ==
                (std::map<std::string, std::string>{{"u002RLEi.bmp", stored.at("u002RLEi.bmp")}}));
}

TEST_F(BitmapCommandsTest, ABitmapThatIsNoOrdinaryFileIsRefusedWithoutWaiting) {
    const std::filesystem::path picture = folder / "pic.bmp";
    WriteRampBitmap(picture, 4, 3, [](int, int) { return 40; });
    // An ordinary bitmap is chosen first, so there is an earlier choice that the refused fifo must
    // leave in place.
    openBitmap(picture.string());
    const std::filesystem::path pipe = folder / "pipe.bmp";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    openBitmap(pipe.string()); // reading it would wait for a writer that never comes
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("not an ordinary file")) << messages[0].toStdString();
    EXPECT_EQ(form->bitmapPath, picture);

    const std::string before = ReadWholeFile(archivePath);
    // Setting the path directly goes round the check made when a file is chosen. The replacement
    // must therefore look at the kind of file itself, or it would wait on the fifo.
    form->bitmapPath = pipe; // swapped under the editor after it was chosen
    form->controls().primaryNameBox->setText("u000");
    replace();
    // The second refusal is reported like the first, and the archive is untouched.
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(ReadWholeFile(archivePath), before);
}

} // namespace
} // namespace dat::test
