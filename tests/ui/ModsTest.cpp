// File > "Compare with..." and "Apply mod folder..." through the main window.
#include "MainWindowFixture.h"

#include "cli/DatTool.h"
#include "ui/widgets/CompareWindow.h"

#include <QListWidget>

#include <sstream>

namespace dat::test {
namespace {

std::string Rows(std::initializer_list<std::vector<uint8_t>> rows) {
    std::string bytes;
    for (const std::vector<uint8_t>& row : rows)
        bytes += EncodeRow(row);
    return bytes;
}

Palette ModdedPalette() {
    Palette colours = RampPalette();
    colours[8] = {1, 2, 3};
    return colours;
}

ArchiveBuilder OldArchive() {
    return ArchiveBuilder()
        .palette("p000", RampPalette())
        .image("u000", "p000", 3, 2, Rows({{5, 5, 5}, {1, 2, 3}}))
        .image("u001", "p000", 2, 1, Rows({{7, 7}}))
        .image("u002", "p000", 1, 1, Rows({{9}}));
}

// A colour, a pixel, a rename and a new picture.
ArchiveBuilder NewArchive() {
    return ArchiveBuilder()
        .palette("p000", ModdedPalette())
        .image("u000", "p000", 3, 2, Rows({{5, 8, 5}, {1, 2, 3}}))
        .image("u009", "p000", 2, 1, Rows({{7, 7}}))
        .image("u002", "p000", 1, 1, Rows({{9}}))
        .image("u003", "p000", 2, 2, Rows({{4, 6}, {6, 4}}));
}

struct ToolRun {
    int exitCode = 0;
    std::string out;
    std::string err;
};

ToolRun RunTool(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunDatTool(args, out, err);
    return {code, out.str(), err.str()};
}

class ModsTest : public MainWindowTest {
protected:
    ModsTest() {
        OldArchive().writeTo(oldPath);
        NewArchive().writeTo(newPath);
        writeAndOpen(OldArchive());
    }

    // File > "Compare with..." answered with path.
    void compareWith(const std::filesystem::path& path) {
        prompts.file = [path](const QString&, const QString&) {
            return QString::fromStdString(path.string());
        };
        control<QAction>("compareWithAction")->trigger();
    }
    QListWidget* compareList() const { return control<QListWidget>("compareList"); }
    std::vector<std::string> listedRows() const {
        std::vector<std::string> rows;
        for (int row = 0; row < compareList()->count(); ++row)
            rows.push_back(compareList()->item(row)->text().toStdString());
        return rows;
    }
    int rowOf(const std::string& text) const {
        const std::vector<std::string> rows = listedRows();
        const auto found = std::find(rows.begin(), rows.end(), text);
        return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
    }
    // dat-tool diff of the archive open and path, a line each.
    static std::vector<std::string> DiffLines(const std::filesystem::path& before,
                                              const std::filesystem::path& after) {
        const ToolRun diff = RunTool({"diff", before.string(), after.string()});
        std::vector<std::string> lines;
        std::istringstream text(diff.out);
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }

    std::filesystem::path archivePath = folder / "ART.DAT";
    std::filesystem::path oldPath = folder / "OLD.DAT";
    std::filesystem::path newPath = folder / "NEW.DAT";
};

TEST_F(ModsTest, CompareListsEveryChangeInTheWordsOfDatToolDiff) {
    compareWith(newPath);
    ASSERT_TRUE(control<CompareWindow>("compareWindow")->isVisible());
    const std::vector<std::string> expected = {"changed p000CPal: colours 8",
                                               "changed u000RLEi: 1 pixel within 1 x 1 at (2, 1)",
                                               "renamed u001RLEi -> u009RLEi", "added u003RLEi (36 bytes)"};
    EXPECT_EQ(listedRows(), expected);
    EXPECT_EQ(listedRows(), DiffLines(archivePath, newPath));
    EXPECT_TRUE(messages.empty());

    compareWith(oldPath); // the same again: an empty list, said so
    EXPECT_EQ(compareList()->count(), 0);
    EXPECT_TRUE(control<QLabel>("compareSummary")->text().contains("hold the same"));

    compareWith(folder / "NONE.DAT"); // refused: a message, the comparison before stays
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("NONE.DAT")) << messages[0].toStdString();
    EXPECT_TRUE(control<QLabel>("compareSummary")->text().contains("hold the same"));
}

TEST_F(ModsTest, AChangedPictureShowsTheOtherVersionAndSaveImageTakesItIn) {
    compareWith(newPath);
    const std::string changedRow = "changed u000RLEi: 1 pixel within 1 x 1 at (2, 1)";
    compareList()->setCurrentRow(rowOf(changedRow));
    ASSERT_EQ(secondaryPixels().width(), 3);
    EXPECT_EQ(secondaryPixels().at(2, 1), 8);
    EXPECT_EQ(secondaryPixels().at(3, 2), 3);
    // In the other archive's colours, while the open one's index 8 is the ramp's.
    const QImage& shown = control<PictureCanvas>("secondaryView")->indexedPicture();
    EXPECT_EQ(shown.color(8), qRgb(1, 2, 3));
    EXPECT_EQ(text("secondaryNameBox"), "u000RLEi");
    EXPECT_EQ(ReadWholeFile(archivePath), OldArchive().build()) << "a preview writes nothing";

    click("saveImageButton");
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    EXPECT_EQ(rowOf(changedRow), -1) << "the list follows the archive";
    const std::vector<std::string> after = DiffLines(archivePath, newPath);
    EXPECT_EQ(std::count(after.begin(), after.end(), changedRow), 0);
    EXPECT_EQ(after.size(), 3u);

    // An added picture is shown too; a rename only listed.
    compareList()->setCurrentRow(rowOf("added u003RLEi (36 bytes)"));
    EXPECT_EQ(secondaryPixels().width(), 2);
    EXPECT_EQ(secondaryPixels().at(1, 2), 6);
    compareList()->setCurrentRow(rowOf("renamed u001RLEi -> u009RLEi"));
    EXPECT_EQ(secondaryPixels().width(), 2);
    EXPECT_EQ(secondaryPixels().at(1, 2), 6);
}

} // namespace
} // namespace dat::test
