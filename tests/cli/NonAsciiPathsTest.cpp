// Archives and picture files whose folder and names are not ASCII (UTF-8 on disk).
#include "CliTestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

namespace dat::test {
namespace {

TEST(NonAsciiPaths, InfoExportAndImportWorkInAFolderOfNonAsciiNames) {
    TempFolder temp;
    const std::filesystem::path data = temp / "Données";
    std::filesystem::create_directory(data);
    const std::string archive = (data / "ÄRT ✓.DAT").string();
    SmallArchive().writeTo(archive);

    // A 2 x 2 picture with a palette, for u001 to take its indexes from.
    QImage picture(2, 2, QImage::Format_Indexed8);
    picture.setColorTable(QList<QRgb>(256, qRgb(1, 2, 3)));
    const int indexes[] = {3, 0, 255, 7};
    for (int i = 0; i < 4; ++i)
        picture.setPixel(i % 2, i / 2, static_cast<uint>(indexes[i]));
    const std::filesystem::path newPicture = data / "nouveau ✓.png";
    ASSERT_TRUE(picture.save(QString::fromUtf8(newPicture.string())));

    const std::filesystem::path exported = data / "ü001 ✓.png";
    const std::vector<std::string> commands[] = {
        {"info", archive},
        {"export", archive, "u001", exported.string(), "--indexed"},
        {"import", archive, "u001", newPicture.string(), "--keep-indexes"},
    };
    for (const std::vector<std::string>& command : commands) {
        ToolRun run = RunTool(command);
        EXPECT_EQ(run.exitCode, 0) << command[0] << ": " << run.err;
    }
    const QImage written(QString::fromUtf8(exported.string()));
    ASSERT_EQ(written.size(), QSize(2, 2));
    EXPECT_EQ(written.pixelIndex(0, 1), 10);
    EXPECT_EQ(DecodedIndexes(archive, 4), (std::vector<int>{3, 0, 255, 7}));
}

// A name whose bytes are no UTF-8 (Latin-1 "é"): the file is still the one named, for a
// PNG read through Qt as for the bitmaps the core reads itself.
TEST(NonAsciiPaths, APictureWhoseNameIsNoUtf8IsReadByItsOwnBytes) {
    TempFolder temp;
    const std::string archive = (temp / "ART.DAT").string();
    SmallArchive().writeTo(archive);
    QImage picture(2, 2, QImage::Format_Indexed8);
    picture.setColorTable(QList<QRgb>(256, qRgb(1, 2, 3)));
    const int indexes[] = {9, 8, 7, 6};
    for (int i = 0; i < 4; ++i)
        picture.setPixel(i % 2, i / 2, static_cast<uint>(indexes[i]));
    const std::filesystem::path saved = temp / "plain.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(saved.string())));
    const std::filesystem::path latin1 = temp / std::string("caf\xe9.png");
    std::filesystem::rename(saved, latin1);

    ToolRun run = RunTool({"import", archive, "u001", latin1.string(), "--keep-indexes"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(DecodedIndexes(archive, 4), (std::vector<int>{9, 8, 7, 6}));
}

} // namespace
} // namespace dat::test
