// "Save Image" and "flip image" through the main window's buttons.
#include "EditorFixture.h"

#include "archive/EntryLookup.h"
#include "archive/IndexLoader.h"
#include "host/FileChannel.h"
#include "image/ImageDecoder.h"

namespace dat::test {
namespace {

ArchiveBuilder WritingArchive() {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette());
    archive.image("u000", "pal0", 5, 4, EncodedRows(5, 4, [](int x, int y) { return x * 10 + y; }));
    archive.image("u001", "pal0", 3, 1, EncodedRows(3, 1, [](int x, int) { return x; }));
    archive.image("u002", "pal0", 2, 2, EncodedRows(2, 2, [](int, int) { return 9; }));
    return archive;
}

// The image the archive file holds under name, read afresh from the disk.
PixelGrid ImageOnDisk(const std::filesystem::path& path, const std::string& name) {
    FileChannel file;
    file.openExisting(path);
    Document doc;
    LoadIndex(doc, file);
    const int entry = FindFirstEntry(doc, name);
    EXPECT_NE(entry, 0) << name;
    return DecodeImage(file, doc.IndexTable[static_cast<size_t>(entry)].offset).pixels;
}

class WritingCommandsTest : public EditorTest {
protected:
    void SetUp() override { open(WritingArchive()); }
};

TEST_F(WritingCommandsTest, SaveImageWritesTheEditedGridAndShowsThePrimaryImageAgain) {
    for (const char* target : {"u000", "u000RLEi"}) {
        loadSecondary(target);
        QTest::mouseClick(form->Command11, Qt::LeftButton);
        form->Text3->setText("200");
        press(0, 0);
        press(4, 3);
        form->Text3->setText(" 255"); // index 255 takes escape codes
        press(2, 1);
        const PixelGrid edited = doc().SecondaryPixels;
        QTest::mouseClick(form->Command13, Qt::LeftButton);
        EXPECT_TRUE(messages.empty()) << target;
        const PixelGrid saved = ImageOnDisk(archivePath, "u000RLEi");
        for (int y = 1; y <= 4; ++y)
            for (int x = 1; x <= 5; ++x)
                EXPECT_EQ(saved.at(x, y), edited.at(x, y)) << target << " " << x << "," << y;
        // Text1 still names u000RLEi from the opening: the primary view shows the saved grid.
        EXPECT_EQ(doc().PrimaryPixels.at(1, 1), 200);
        EXPECT_EQ(doc().PrimaryPixels.at(3, 2), 255);
        // The later images moved with the index and still decode.
        EXPECT_EQ(ImageOnDisk(archivePath, "u002RLEi").at(2, 2), 9);
    }
}

TEST_F(WritingCommandsTest, AFailedSaveShowsItsMessageAndLeavesTheArchiveAlone) {
    loadSecondary("u000");
    const std::string before = ReadWholeFile(archivePath);
    form->channels()[FileChannels::ArchiveChannel].openExisting(archivePath); // read only
    QTest::mouseClick(form->Command13, Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(ReadWholeFile(archivePath), before);

    form->Text2->setText("none"); // no such entry: nothing happens
    form->channels()[FileChannels::ArchiveChannel].open(archivePath);
    QTest::mouseClick(form->Command13, Qt::LeftButton);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(ReadWholeFile(archivePath), before);
}

TEST_F(WritingCommandsTest, FlipMirrorsTheImageNamedExactlyInText1) {
    loadPrimary("u001RLEi");
    QTest::mouseClick(form->Command6, Qt::LeftButton);
    const PixelGrid mirrored = ImageOnDisk(archivePath, "u001RLEi");
    EXPECT_EQ(mirrored.at(1, 1), 3);
    EXPECT_EQ(mirrored.at(3, 1), 1);
    EXPECT_EQ(doc().PrimaryPixels, mirrored);

    // A four-letter name matches no index name: nothing changes, the view is shown again.
    const std::string before = ReadWholeFile(archivePath);
    form->Text1->setText("u001");
    QTest::mouseClick(form->Command6, Qt::LeftButton);
    EXPECT_EQ(ReadWholeFile(archivePath), before);
    EXPECT_EQ(doc().PrimaryPixels, mirrored);
    EXPECT_TRUE(messages.empty());
}

} // namespace
} // namespace dat::test
