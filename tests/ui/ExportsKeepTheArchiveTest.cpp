// The editor's exports never write over the archive they are drawn from, whether a
// target bears its name or is another name (a hard link) of the same file.
#include "EditorFixture.h"

#include "ui/widgets/CollageWindow.h"

#include <QAction>
#include <QLabel>

#include <sys/stat.h>

namespace dat::test {
namespace {

class ExportsKeepTheArchiveTest : public EditorTest {
protected:
    void SetUp() override {
        ArchiveBuilder archive;
        archive.palette("pal0", RampPalette());
        archive.image("u000", "pal0", 4, 3, EncodedRows(4, 3, [](int x, int y) { return x + 4 * y; }));
        open(archive);
        form->findChild<QAction*>("storeTrueColourBmpAction")->trigger(); // the .bmp names the links take
        loadPrimary("u000");
        before = ReadWholeFile(archivePath);
    }

    // Another name of the archive in the export folder.
    std::filesystem::path linkNamed(const std::string& name) {
        std::filesystem::create_hard_link(archivePath, folder / name);
        return folder / name;
    }
    // One message naming the archive, and the archive as it was under both names.
    void expectRefused(const std::filesystem::path& link, const char* what) {
        ASSERT_EQ(messages.size(), 1u) << what;
        EXPECT_TRUE(messages[0].contains("that is the archive ART.DAT")) << messages[0].toStdString();
        EXPECT_TRUE(ReadWholeFile(archivePath) == before) << what;
        struct stat archiveInfo {
        }, linkInfo{};
        ASSERT_EQ(::stat(archivePath.c_str(), &archiveInfo), 0);
        ASSERT_EQ(::stat(link.c_str(), &linkInfo), 0);
        EXPECT_EQ(archiveInfo.st_ino, linkInfo.st_ino) << what << ": the link was replaced";
        messages.clear();
    }

    std::string before;
};

TEST_F(ExportsKeepTheArchiveTest, StoreAndSaveAllRefuseABitmapThatIsTheArchive) {
    WriteWholeFile(folder / "u000RLEi.bmp", "taken"); // so the store goes to u0002.bmp
    const std::filesystem::path link = linkNamed("u0002.bmp");
    QTest::mouseClick(form->controls().storeAsBitmapButton, Qt::LeftButton);
    expectRefused(link, "Store as Bitmap");
    QTest::mouseClick(form->controls().saveAllAsBitmapsButton, Qt::LeftButton);
    expectRefused(link, "Save all as bitmaps");
}

// An archive named as a bitmap's scratch file would be is no leftover to remove.
TEST_F(ExportsKeepTheArchiveTest, StoreKeepsAnArchiveNamedLikeItsScratchFile) {
    const std::filesystem::path named = folder / "u000RLEi.bmp.saving-0.out";
    std::filesystem::copy_file(archivePath, named);
    ASSERT_TRUE(form->openArchive(named.string()));
    loadPrimary("u000");
    QTest::mouseClick(form->controls().storeAsBitmapButton, Qt::LeftButton);
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    EXPECT_TRUE(std::filesystem::exists(folder / "u000RLEi.bmp"));
    ASSERT_TRUE(std::filesystem::exists(named));
    EXPECT_TRUE(ReadWholeFile(named) == before);
}

TEST_F(ExportsKeepTheArchiveTest, CollageSaveRefusesACollageFileThatIsTheArchive) {
    const std::filesystem::path link = linkNamed("collage.bmp");
    QTest::mouseClick(form->controls().appendToCollageButton, Qt::LeftButton);
    auto* window = form->findChild<CollageWindow*>();
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(window->findChild<QLabel*>("saveLabel"), Qt::LeftButton);
    expectRefused(link, "collage Save");
}

TEST_F(ExportsKeepTheArchiveTest, ExportPaletteRefusesAPaletteFileThatIsTheArchive) {
    const std::filesystem::path link = linkNamed("pal0.gpl");
    prompts.file = [link](const QString&, const QString&) { return QString::fromStdString(link.string()); };
    form->controls().exportPaletteAction->trigger();
    expectRefused(link, "Export palette...");
}

} // namespace
} // namespace dat::test
