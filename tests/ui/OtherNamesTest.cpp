// An archive with a hard link: the status line says when a write gave the path a new file
// and the other name kept the old one.
#include "EditorFixture.h"

#include <QCoreApplication>

namespace dat::test {
namespace {

class OtherNamesTest : public EditorTest {
protected:
    void SetUp() override {
        ArchiveBuilder archive;
        archive.palette("pal0", RampPalette());
        archive.image("u000", "pal0", 3, 1, EncodedRows(3, 1, [](int x, int) { return x; }));
        open(archive);
        std::filesystem::create_hard_link(archivePath, folder / "LINK.DAT");
    }
};

TEST_F(OtherNamesTest, ARewriteSaysTheOtherNameKeepsTheOldBytesAWriteInPlaceDoesNot) {
    const std::string original = ReadWholeFile(archivePath);
    loadPrimary("u000");
    QTest::mouseClick(form->controls().flipImageButton, Qt::LeftButton); // mirrored in place
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(form->statusText().contains("other name")) << form->statusText().toStdString();
    const std::string flipped = ReadWholeFile(archivePath);
    EXPECT_NE(flipped, original);
    EXPECT_EQ(ReadWholeFile(folder / "LINK.DAT"), flipped);

    loadSecondary("u000");
    // One run in place of three different pixels: the coding gets shorter, so a rewrite.
    form->document().paintCells({{2, 1, 2, 3}, {3, 1, 1, 3}}, "Pen point"); // 3 2 1 since the mirror
    QTest::mouseClick(form->controls().saveImageButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(form->statusText().startsWith("Saved u000RLEi into ")) << form->statusText().toStdString();
    EXPECT_TRUE(form->statusText().endsWith(
        "; ART.DAT was written as a new file; its 1 other name (hard link) keeps the old bytes"))
        << form->statusText().toStdString();
    EXPECT_EQ(ReadWholeFile(folder / "LINK.DAT"), flipped);
}

} // namespace
} // namespace dat::test
