// "Save Image" and "flip image" through the main window's buttons.
#include "EditorFixture.h"

#include "archive/EntryLookup.h"
#include "archive/IndexLoader.h"
#include "host/FileChannel.h"
#include "image/ImageDecoder.h"

namespace dat::test {
namespace {

// Small pictures whose values can be worked out by hand. Coordinates count from 1, so u000 runs
// from 11 at (1, 1) to 54 at (5, 4) with no value twice, and a misplaced pixel shows. The row 1,
// 2, 3 of u001 differs from its mirror image, and u002 comes last, behind the pictures that the
// tests rewrite.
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
    // A channel and document of its own, so the result comes from the file and not from what the
    // window holds in memory.
    FileChannel file;
    file.openExisting(path);
    Document doc;
    LoadIndex(doc, file);
    const int entry = FindFirstEntry(doc, name);
    // 0 means the name wasn't found. It is also the first index, but these archives start with a
    // palette, so no picture has it. EXPECT is used because ASSERT can't be used in a function
    // that returns a value.
    EXPECT_NE(entry, 0) << name;
    return DecodeImage(file, doc.IndexTable[static_cast<size_t>(entry)].offset).pixels;
}

class WritingCommandsTest : public EditorTest {
protected:
    // Runs before each test, so every one starts from a freshly built archive and no edit carries
    // over.
    void SetUp() override { open(WritingArchive()); }
};

TEST_F(WritingCommandsTest, SaveImageWritesTheEditedGridAndShowsThePrimaryImageAgain) {
    // The short and the full name must reach the same entry. The second round works on the file
    // that the first one saved.
    for (const char* target : {"u000", "u000RLEi"}) {
        loadSecondary(target);
        QTest::mouseClick(form->controls().penPointButton, Qt::LeftButton);
        form->controls().colourNumberBox->setText("200");
        // Presses count cells from 0 and the grids from 1: (0, 0) is at(1, 1) and (4, 3) is at(5,
        // 4), the two opposite corners of the picture.
        press(0, 0);
        press(4, 3);
        form->controls().colourNumberBox->setText(" 255"); // index 255 takes escape codes
        press(2, 1);
        // Taken before the save, so the file is compared with what was edited and not with a grid
        // the save may have reloaded.
        const PixelGrid edited = secondaryPixels();
        QTest::mouseClick(form->controls().saveImageButton, Qt::LeftButton);
        EXPECT_TRUE(messages.empty()) << target;
        const PixelGrid saved = ImageOnDisk(archivePath, "u000RLEi");
        for (int y = 1; y <= 4; ++y)
            for (int x = 1; x <= 5; ++x)
                EXPECT_EQ(saved.at(x, y), edited.at(x, y)) << target << " " << x << "," << y;
        // The primary name box still names u000RLEi from the opening: the primary view shows the saved grid.
        EXPECT_EQ(primaryPixels().at(1, 1), 200);
        EXPECT_EQ(primaryPixels().at(3, 2), 255);
        // The later images moved with the index and still decode.
        EXPECT_EQ(ImageOnDisk(archivePath, "u002RLEi").at(2, 2), 9);
    }
}

TEST_F(WritingCommandsTest, AFailedSaveShowsItsMessageAndLeavesTheArchiveAlone) {
    const std::string before = ReadWholeFile(archivePath);
    // Reopened for reading only, which makes the write fail although the name and the picture are
    // good.
    form->document().open(archivePath, Archive::Access::ReadOnly);
    loadSecondary("u000");
    QTest::mouseClick(form->controls().saveImageButton, Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(ReadWholeFile(archivePath), before);

    form->controls().secondaryNameBox->setText("none"); // no such entry: said so, nothing written
    // Writable again, so the unknown name is now the only reason to fail. Messages pile up over
    // the test, so this one is the second, at index 1.
    form->document().open(archivePath);
    QTest::mouseClick(form->controls().saveImageButton, Qt::LeftButton);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].contains("\"noneRLEi\"")) << messages[1].toStdString();
    EXPECT_EQ(ReadWholeFile(archivePath), before);
}

TEST_F(WritingCommandsTest, FlipMirrorsTheImageNamedInThePrimaryNameBoxAndSaysWhatItWrote) {
    loadPrimary("u001RLEi");
    QTest::mouseClick(form->controls().flipImageButton, Qt::LeftButton);
    const PixelGrid mirrored = ImageOnDisk(archivePath, "u001RLEi");
    // The row 1, 2, 3 has become 3, 2, 1.
    EXPECT_EQ(mirrored.at(1, 1), 3);
    EXPECT_EQ(mirrored.at(3, 1), 1);
    EXPECT_EQ(primaryPixels(), mirrored);
    EXPECT_EQ(form->statusText(), "Mirrored u001RLEi in " + QString::fromStdString(archivePath.string()));

    // A short name is completed as the name boxes complete it: mirrored back.
    form->controls().primaryNameBox->setText("u001");
    // Mirroring twice gives the first order back, so pixel (1, 1) is 1 again. It also shows that
    // the short name reached the same entry.
    QTest::mouseClick(form->controls().flipImageButton, Qt::LeftButton);
    EXPECT_EQ(ImageOnDisk(archivePath, "u001RLEi").at(1, 1), 1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(WritingCommandsTest, FlipOfANameOfNoPictureOrOfAChunkThatIsNoPictureIsReported) {
    ArchiveBuilder archive = WritingArchive();
    archive.entry("fakeRLEi", 13, 40); // points at the palette chunk
    // Replaces the archive opened by SetUp with one that has the extra entry.
    open(archive);
    const std::string before = ReadWholeFile(archivePath);
    // Three ways to fail: a name without an entry, an entry that isn't a picture, and a picture
    // name whose chunk is something else. The messages are checked by position afterwards, so
    // their order must follow this list.
    for (const char* typed : {"gone", "pal0CPal", "fake"}) {
        form->controls().primaryNameBox->setText(typed);
        QTest::mouseClick(form->controls().flipImageButton, Qt::LeftButton);
    }
    EXPECT_EQ(ReadWholeFile(archivePath), before);
    // One message for each name; asserted, since the lines below index into the list.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_TRUE(messages[0].contains("\"goneRLEi\"")) << messages[0].toStdString();
    EXPECT_TRUE(messages[1].contains("not a picture")) << messages[1].toStdString();
    EXPECT_TRUE(messages[2].contains("fakeRLEi")) << messages[2].toStdString();
}

TEST_F(WritingCommandsTest, SaveImageCompletesTheNameAndNamesWhereItWrote) {
    loadSecondary("u002");
    QTest::mouseClick(form->controls().penPointButton, Qt::LeftButton);
    form->controls().colourNumberBox->setText("4");
    press(0, 0);
    // The short name is typed again after loading, so the save itself has to complete it.
    form->controls().secondaryNameBox->setText("u002");
    QTest::mouseClick(form->controls().saveImageButton, Qt::LeftButton);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(ImageOnDisk(archivePath, "u002RLEi").at(1, 1), 4);
    EXPECT_EQ(form->statusText(), "Saved u002RLEi into " + QString::fromStdString(archivePath.string()));
}

// Edit > Undo takes a save back: the file as it was, the primary view showing it; the menu
// item names the step.
TEST_F(WritingCommandsTest, UndoInTheMenuTakesASaveBackAndRedoWritesItAgain) {
    const std::string original = ReadWholeFile(archivePath);
    loadSecondary("u000");
    QTest::mouseClick(form->controls().penPointButton, Qt::LeftButton);
    form->controls().colourNumberBox->setText("200");
    press(0, 0);
    QTest::mouseClick(form->controls().saveImageButton, Qt::LeftButton);
    const std::string saved = ReadWholeFile(archivePath);
    // If the save had changed nothing, the comparison after the undo would pass without an undo
    // having happened.
    ASSERT_NE(saved, original);
    auto* undoItem = form->findChild<QAction*>("undoAction");
    auto* redoItem = form->findChild<QAction*>("redoAction");
    ASSERT_TRUE(undoItem && redoItem);
    // The item's text is read after the save, when the save is the latest step to undo.
    EXPECT_EQ(undoItem->text(), "Undo Save Image u000RLEi");

    undoItem->trigger();
    EXPECT_EQ(ReadWholeFile(archivePath), original);
    // Back to the value the builder gave, 1 * 10 + 1.
    EXPECT_EQ(primaryPixels().at(1, 1), 11);
    EXPECT_EQ(secondaryPixels().at(1, 1), 200); // the edit itself is still there to undo
    EXPECT_TRUE(form->document().isModified());
    redoItem->trigger();
    // Redo must give the same bytes as the first save, not just a picture that looks the same.
    EXPECT_EQ(ReadWholeFile(archivePath), saved);
    EXPECT_EQ(primaryPixels().at(1, 1), 200);
    EXPECT_TRUE(messages.empty());
}

} // namespace
} // namespace dat::test
