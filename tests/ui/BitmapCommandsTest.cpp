// "Open Bitmap", "Replace Image with bmp", "Store as Bitmap" and "Save all as bitmaps".
#include "EditorFixture.h"

#include "bitmap/BitmapReader.h"
#include "bitmap/BitmapWriter.h"
#include "host/Folders.h"
#include "ui/ChooserState.h"
#include "ui/LoadSave.h"

#include <QImage>

#include <cstdio>

namespace dat::test {
namespace {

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
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(RampColour(index(x, y)));
    WriteBitmap24(path, width, height, pixels.data(), width);
}

int BitsPerPixel(const std::filesystem::path& path) {
    const std::string bytes = ReadWholeFile(path);
    return bytes.size() > 29 ? static_cast<uint8_t>(bytes[28]) + 256 * static_cast<uint8_t>(bytes[29]) : -1;
}

class BitmapCommandsTest : public EditorTest {
protected:
    void SetUp() override {
        ChosenPath.clear();
        open(BitmapArchive());
    }
    ~BitmapCommandsTest() override { Form1::chooserHook = nullptr; }

    // "Open Bitmap" with the chooser answering path.
    void openBitmap(const std::string& path) {
        Form1::chooserHook = [path](LoadSave&) {
            if (!path.empty())
                ChosenPath = path;
        };
        form->open_bitmap_file->trigger();
    }
    void replace() { QTest::mouseClick(form->Command5, Qt::LeftButton); }
};

TEST_F(BitmapCommandsTest, OpenBitmapPreviewsOnlyPathsEndingInBmpOrBMP) {
    const std::filesystem::path picture = folder / "pic.bmp";
    WriteRampBitmap(picture, 3, 2, [](int, int) { return 40; });
    openBitmap(picture.string());
    EXPECT_EQ(form->BitmapPath, picture);
    ASSERT_TRUE(form->Picture2->hasBackgroundPicture());
    EXPECT_EQ(form->Picture2->image().pixel(2, 1), RampColour(40));

    form->Picture2->removeBackgroundPicture();
    const std::filesystem::path mixedCase = folder / "pic.Bmp";
    std::filesystem::copy_file(picture, mixedCase);
    openBitmap(mixedCase.string());
    EXPECT_EQ(form->BitmapPath, mixedCase); // kept for the replacement all the same
    EXPECT_FALSE(form->Picture2->hasBackgroundPicture());

    const std::filesystem::path unreadable = folder / "junk.bmp";
    WriteWholeFile(unreadable, "not a bitmap");
    openBitmap(unreadable.string());
    EXPECT_FALSE(form->Picture2->hasBackgroundPicture());
    EXPECT_TRUE(messages.empty());
}

// Every file of the public BMP suite: the preview shows exactly what Qt's own reader
// makes of it, and nothing where Qt reads nothing; none of them is refused loudly.
TEST_F(BitmapCommandsTest, OpenBitmapPreviewsWhatQtCanReadOfEverySuiteFile) {
    const std::filesystem::path suite = std::filesystem::path(DAT_SHARED_TESTDATA) / "bmpsuite";
    int files = 0;
    for (const char* group : {"g", "q", "b"}) {
        for (const auto& file : std::filesystem::directory_iterator(suite / group)) {
            if (file.path().extension() != ".bmp")
                continue;
            ++files;
            form->Picture2->removeBackgroundPicture();
            openBitmap(file.path().string());
            const QImage qtReads(QString::fromStdString(file.path().string()));
            ASSERT_EQ(form->Picture2->hasBackgroundPicture(), !qtReads.isNull()) << file.path();
            if (!qtReads.isNull()) {
                EXPECT_EQ(form->Picture2->backgroundPicture().size(), qtReads.size()) << file.path();
            }
        }
    }
    EXPECT_GT(files, 50);
    EXPECT_TRUE(messages.empty());
}

TEST_F(BitmapCommandsTest, ReplaceRefusesABitmapOfAnotherDepthWithTheThreeLineMessage) {
    QImage indexed(4, 3, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    indexed.fill(1);
    const std::filesystem::path path = folder / "indexed.bmp";
    ASSERT_TRUE(indexed.save(QString::fromStdString(path.string()), "BMP"));
    ASSERT_NE(BitsPerPixel(path), 24);
    const std::string before = ReadWholeFile(archivePath);

    openBitmap(path.string());
    form->Text1->setText("u000RLEi");
    replace();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "        ERROR\rBitmap files should be\r 24 Bits per pixel.");
    EXPECT_EQ(ReadWholeFile(archivePath), before);
}

TEST_F(BitmapCommandsTest, ReplaceRefusesABitmapOfAnotherSizeAndABitmapNotChosen) {
    const std::string before = ReadWholeFile(archivePath);
    form->Text1->setText("u000RLEi");
    replace(); // no bitmap chosen yet
    ASSERT_EQ(messages.size(), 1u);

    const std::filesystem::path path = folder / "small.bmp";
    WriteRampBitmap(path, 2, 2, [](int, int) { return 3; });
    openBitmap(path.string());
    replace();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_FALSE(messages[1].isEmpty());
    EXPECT_EQ(ReadWholeFile(archivePath), before);
}

TEST_F(BitmapCommandsTest, ReplaceWritesTheBitmapsColoursAsIndexesAndShowsTheNewImage) {
    const std::filesystem::path path = folder / "new.bmp";
    WriteRampBitmap(path, 4, 3, [](int x, int y) { return 100 + x + 10 * y; });
    openBitmap(path.string());
    form->Text1->setText("u000RLEi"); // compared as typed: the full name
    replace();
    EXPECT_TRUE(messages.empty());
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 4; ++x)
            EXPECT_EQ(doc().PrimaryPixels.at(x, y), 100 + (x - 1) + 10 * (y - 1)) << x << "," << y;

    // A four-letter name is not completed here: nothing matches, nothing changes.
    const std::string before = ReadWholeFile(archivePath);
    form->Text1->setText("u001");
    replace();
    EXPECT_EQ(ReadWholeFile(archivePath), before);
}

TEST_F(BitmapCommandsTest, StoreAsBitmapNamesTheFileAfterText1AndThenItsFirstFourLetters) {
    loadPrimary("u000RLEi");
    for (int time = 0; time < 3; ++time)
        QTest::mouseClick(form->Command15, Qt::LeftButton);
    EXPECT_TRUE(FileExists(folder / "u000RLEi.bmp"));
    EXPECT_TRUE(FileExists(folder / "u0002.bmp"));
    EXPECT_EQ(BitsPerPixel(folder / "u0002.bmp"), 24);
    QImage stored(QString::fromStdString((folder / "u000RLEi.bmp").string()));
    ASSERT_EQ(stored.size(), QSize(4, 3));
    EXPECT_EQ(stored.pixel(1, 2), RampColour(2 + 4 * 3));

    QTest::mouseClick(form->Command7, Qt::LeftButton); // Zoom in
    form->Text1->setText("zoom");
    QTest::mouseClick(form->Command15, Qt::LeftButton);
    EXPECT_EQ(QImage(QString::fromStdString((folder / "zoom.bmp").string())).size(), QSize(16, 12));
    EXPECT_TRUE(messages.empty());
}

TEST_F(BitmapCommandsTest, AFailedStoreIsReported) {
    std::filesystem::create_directory(folder / "u000RLEi.bmp"); // both names taken by folders
    std::filesystem::create_directory(folder / "u0002.bmp");
    form->Text1->setText("u000RLEi");
    QTest::mouseClick(form->Command15, Qt::LeftButton);
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(BitmapCommandsTest, SaveAllStoresEveryImageAndEndsOnTheLast) {
    QTest::mouseClick(form->Command17, Qt::LeftButton);
    EXPECT_TRUE(FileExists(folder / "u000RLEi.bmp"));
    EXPECT_TRUE(FileExists(folder / "u001RLEi.bmp"));
    EXPECT_FALSE(FileExists(folder / "pal0CPal.bmp"));
    EXPECT_EQ(form->Text1->text(), "u001RLEi");
    EXPECT_EQ(QImage(QString::fromStdString((folder / "u000RLEi.bmp").string())).size(), QSize(4, 3));
    QTest::mouseClick(form->Command17, Qt::LeftButton); // a second run: the "2" names
    EXPECT_TRUE(FileExists(folder / "u0002.bmp"));
    EXPECT_TRUE(FileExists(folder / "u0012.bmp"));
}

TEST_F(BitmapCommandsTest, SaveAllOverManyImagesAndWithoutAnArchive) {
    ArchiveBuilder many;
    many.palette("pal0", RampPalette());
    for (int i = 0; i < 60; ++i) {
        char name[5];
        std::snprintf(name, sizeof name, "m%03d", i);
        many.image(name, "pal0", 1, 1, EncodedRows(1, 1, [i](int, int) { return i; }));
    }
    open(many);
    QTest::mouseClick(form->Command17, Qt::LeftButton);
    int files = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder.path()))
        files += item.path().extension() == ".bmp" ? 1 : 0;
    EXPECT_EQ(files, 60);
    EXPECT_EQ(form->Text1->text(), "m059RLEi");

    TempFolder empty;
    Form1 fresh; // EntryCount 0
    QTest::mouseClick(fresh.Command17, Qt::LeftButton);
    EXPECT_TRUE(std::filesystem::is_empty(empty.path()));
}

} // namespace
} // namespace dat::test
