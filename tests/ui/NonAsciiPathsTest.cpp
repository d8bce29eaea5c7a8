// An archive in a folder whose names are not ASCII (UTF-8 on disk): opened, written back,
// exported beside itself and opened again from the recent list.
#include "EditorFixture.h"

#include "archive/EntryLookup.h"
#include "archive/IndexLoader.h"
#include "host/FileChannel.h"
#include "host/Folders.h"
#include "image/ImageDecoder.h"

#include <QAction>
#include <QMenu>

namespace dat::test {
namespace {

TEST_F(EditorTest, AnArchiveUnderANonAsciiNameOpensSavesAndExports) {
    const std::filesystem::path data = folder / "Données";
    std::filesystem::create_directory(data);
    archivePath = data / "ÄRT ✓.DAT";
    ArchiveBuilder()
        .palette("pal0", RampPalette())
        .image("u000", "pal0", 3, 2, EncodedRows(3, 2, [](int x, int y) { return x + y; }))
        .writeTo(archivePath);
    form = std::make_unique<MainWindow>(TestSettings(folder.path()), prompts);
    ASSERT_TRUE(form->openArchive(archivePath.string())); // as the command line hands it over
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(primaryPixels().at(3, 2), 5);
    const std::string shownPath = (folder.path() / "Données" / "ÄRT ✓.DAT").string();

    loadSecondary("u000");
    QTest::mouseClick(form->controls().penPointButton, Qt::LeftButton);
    form->controls().colourNumberBox->setText("200");
    press(1, 0);
    QTest::mouseClick(form->controls().saveImageButton, Qt::LeftButton);
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    EXPECT_EQ(form->statusText().toStdString(), "Saved u000RLEi into " + shownPath);
    {
        FileChannel file;
        file.openExisting(archivePath);
        Document onDisk;
        LoadIndex(onDisk, file);
        const PixelGrid saved =
            DecodeImage(file,
                        onDisk.IndexTable[static_cast<size_t>(FindFirstEntry(onDisk, "u000RLEi"))].offset)
                .pixels;
        EXPECT_EQ(saved.at(2, 1), 200);
        EXPECT_EQ(saved.at(3, 2), 5);
    }

    form->findChild<QAction*>("storeTrueColourBmpAction")->trigger();
    QTest::mouseClick(form->controls().storeAsBitmapButton, Qt::LeftButton);
    EXPECT_TRUE(FileExists(data / "u000RLEi.bmp")) << form->statusText().toStdString();

    // The recent list keeps the path as text and hands it back to the opening.
    form = std::make_unique<MainWindow>(TestSettings(folder.path()), prompts);
    emit form->findChild<QMenu*>("recentMenu")->aboutToShow();
    auto* recent = form->findChild<QAction*>("recentArchiveAction1");
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->data().toString().toStdString(), shownPath);
    recent->trigger();
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    EXPECT_EQ(form->document().archivePath(), archivePath);
    EXPECT_EQ(primaryPixels().at(2, 1), 200);
}

} // namespace
} // namespace dat::test
