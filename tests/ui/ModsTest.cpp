// File > "Compare with..." and "Apply mod folder..." through the main window.
#include "MainWindowFixture.h"

#include "support/InProcessTool.h"
#include "ui/widgets/CompareWindow.h"

#include <QListWidget>
#include <QMessageBox>

namespace dat::test {
namespace {

// Each inner list is one picture row of palette indexes, encoded on its own and appended top to
// bottom. The lists must agree with the width and height given to image(): {{5, 5, 5}, {1, 2, 3}}
// goes with 3, 2.
std::string Rows(std::initializer_list<std::vector<uint8_t>> rows) {
    std::string bytes;
    for (const std::vector<uint8_t>& row : rows)
        bytes += EncodeRow(row);
    return bytes;
}

// Differs from the ramp in index 8 alone, so a diff has exactly one colour to name and a test can
// tell the two palettes apart by reading that one colour.
Palette ModdedPalette() {
    Palette colours = RampPalette();
    colours[8] = {1, 2, 3};
    return colours;
}

// Four entries in this order: p000CPal, u000RLEi, u001RLEi, u002RLEi. The tests rely on both the
// count and the order.
ArchiveBuilder OldArchive() {
    return ArchiveBuilder()
        .palette("p000", RampPalette())
        .image("u000", "p000", 3, 2, Rows({{5, 5, 5}, {1, 2, 3}}))
        .image("u001", "p000", 2, 1, Rows({{7, 7}}))
        .image("u002", "p000", 1, 1, Rows({{9}}));
}

// A colour, a pixel, a rename and a new picture.
ArchiveBuilder NewArchive() {
    // Against OldArchive, the pixel in column 2 of row 1 of u000 goes from 5 to 8. u009 holds the
    // same 2 x 1 picture as u001 did, which is what makes it a rename rather than a removal and an
    // addition. u002 stays as it was, so it must not turn up in any list of changes.
    return ArchiveBuilder()
        .palette("p000", ModdedPalette())
        .image("u000", "p000", 3, 2, Rows({{5, 8, 5}, {1, 2, 3}}))
        .image("u009", "p000", 2, 1, Rows({{7, 7}}))
        .image("u002", "p000", 1, 1, Rows({{9}}))
        .image("u003", "p000", 2, 2, Rows({{4, 6}, {6, 4}}));
}

// Starts each test with the old archive open as ART.DAT and with untouched copies of both versions
// beside it. The helpers set the answer to a prompt first and trigger the menu action after, since
// the action asks while it runs.
class ModsTest : public MainWindowTest {
protected:
    // The path members below have their values before this body runs, so they can be used here.
    // OLD.DAT and ART.DAT start with the same content, but only ART.DAT is open and gets edited;
    // OLD.DAT remains the base that a patch is made from.
    ModsTest() {
        OldArchive().writeTo(oldPath);
        NewArchive().writeTo(newPath);
        writeAndOpen(OldArchive());
    }

    // File > "Compare with..." answered with path.
    void compareWith(const std::filesystem::path& path) {
        // The path is captured by copy because the answer stays in prompts after this call has
        // returned, when the reference may no longer be valid.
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
    // Gives -1 for a text that is not listed. Tests use that to show a row has gone; passed to
    // setCurrentRow it would select nothing.
    int rowOf(const std::string& text) const {
        const std::vector<std::string> rows = listedRows();
        const auto found = std::find(rows.begin(), rows.end(), text);
        return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
    }
    // dat-tool diff of the archive open and path, a line each.
    static std::vector<std::string> DiffLines(const std::filesystem::path& before,
                                              const std::filesystem::path& after) {
        // getline drops the line ends, so the lines compare directly with the texts of the list's
        // rows, and the newline after the last line adds no empty one.
        const ToolRun diff = RunTool({"diff", before.string(), after.string()});
        std::vector<std::string> lines;
        std::istringstream text(diff.out);
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }

    // patch-export OLD NEW into the folder mod, as dat-tool makes it.
    std::filesystem::path exportMod() {
        // A check that returns early, such as ASSERT_EQ, cannot stand in a function that returns a
        // value, so a failed export is recorded here and the test goes on.
        const std::filesystem::path mod = folder / "mod";
        const ToolRun made = RunTool({"patch-export", oldPath.string(), newPath.string(), mod.string()});
        EXPECT_EQ(made.exitCode, 0) << made.err;
        return mod;
    }
    // File > "Apply mod folder..." answered with mod.
    void applyModFolder(const std::filesystem::path& mod) {
        prompts.folder = [mod](const QString&) { return QString::fromStdString(mod.string()); };
        control<QAction>("applyModFolderAction")->trigger();
    }
    // The question about entries that differ from the patch's base: its text kept, answered
    // with "Apply anyway" or Cancel.
    void answerDifferingBase(bool applyAnyway) {
        // Stays in place for later dialogs until it is set again, while questions keeps growing
        // over all of them. The lambda returns a value, so it cannot use ASSERT_NE; the plain ifs
        // keep a null box or button from being used after the failure is recorded.
        prompts.ownDialog = [this, applyAnyway](QDialog& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            EXPECT_NE(box, nullptr);
            if (!box)
                return int(QDialog::Rejected);
            questions.push_back(box->text());
            QAbstractButton* answer =
                applyAnyway ? static_cast<QAbstractButton*>(box->findChild<QPushButton*>("applyAnywayButton"))
                            : box->button(QMessageBox::Cancel);
            EXPECT_NE(answer, nullptr);
            // Clicking the real button lets the box set its own result, which is then handed back
            // as if the user had answered.
            if (answer)
                answer->click();
            return box->result();
        };
    }

    // Built from the base fixture's folder, which exists before these members do.
    std::filesystem::path archivePath = folder / "ART.DAT";
    std::filesystem::path oldPath = folder / "OLD.DAT";
    std::filesystem::path newPath = folder / "NEW.DAT";
};

TEST_F(ModsTest, CompareListsEveryChangeInTheWordsOfDatToolDiff) {
    compareWith(newPath);
    ASSERT_TRUE(control<CompareWindow>("compareWindow")->isVisible());
    // Positions count from 1, column first: (2, 1) is the 8 in {5, 8, 5}. The new palette colour
    // is listed once, under the palette, and not again for the pictures that use it.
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
    // Selecting the row is enough to fill the secondary view. The test stops here if nothing was
    // decoded, as the pixel reads below need a picture.
    ASSERT_EQ(secondaryPixels().width(), 3);
    EXPECT_EQ(secondaryPixels().at(2, 1), 8);
    EXPECT_EQ(secondaryPixels().at(3, 2), 3);
    // In the other archive's colours, while the open one's index 8 is the ramp's.
    const QImage& shown = control<PictureCanvas>("secondaryView")->indexedPicture();
    EXPECT_EQ(shown.color(8), qRgb(1, 2, 3));
    EXPECT_EQ(text("secondaryNameBox"), "u000RLEi");
    EXPECT_EQ(ReadWholeFile(archivePath), OldArchive().build()) << "a preview writes nothing";

    click("saveImageButton");
    // The text after << is evaluated only when the check fails, that is when messages has an
    // entry, so front() is not called on an empty list.
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    EXPECT_EQ(rowOf(changedRow), -1) << "the list follows the archive";
    const std::vector<std::string> after = DiffLines(archivePath, newPath);
    EXPECT_EQ(std::count(after.begin(), after.end(), changedRow), 0);
    // Four differences less the picture just saved leaves the palette, the rename and the
    // addition.
    EXPECT_EQ(after.size(), 3u);

    // An added picture is shown too; a rename only listed.
    compareList()->setCurrentRow(rowOf("added u003RLEi (36 bytes)"));
    EXPECT_EQ(secondaryPixels().width(), 2);
    // Column 1 of row 2 in {{4, 6}, {6, 4}}.
    EXPECT_EQ(secondaryPixels().at(1, 2), 6);
    compareList()->setCurrentRow(rowOf("renamed u001RLEi -> u009RLEi"));
    // The renamed picture is 2 wide as well, so the width alone would not show that the view was
    // left alone. It has only one row, of 7s, so the 6 in row 2 can only be u003's.
    EXPECT_EQ(secondaryPixels().width(), 2);
    EXPECT_EQ(secondaryPixels().at(1, 2), 6);
}

TEST_F(ModsTest, ApplyingAModFolderGivesTheNewArchiveInOneUndoStep) {
    const std::filesystem::path mod = exportMod();
    // Both views show a picture of the palette the patch gives new colours.
    setText("primaryNameBox", "u002");
    // u002 has the same pixels in both archives, so whatever changes in its views must come from
    // the palette.
    click("loadImageButton");
    setText("secondaryNameBox", "u002");
    click("loadSecondImageButton");
    // Reads the colour table, not a pixel: the only pixel of u002 has index 9, yet entry 8 of its
    // palette still shows whether the view took the new colours.
    const auto shownColour8 = [this](const char* view) {
        return control<PictureCanvas>(view)->indexedPicture().color(8);
    };
    const QRgb rampColour8 = shownColour8("primaryView");
    // Without this difference the colour checks after the patch would pass even if nothing had
    // been applied.
    ASSERT_NE(rampColour8, qRgb(1, 2, 3));
    const int stepsBefore = form->document().undoStack().count();
    applyModFolder(mod);
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    EXPECT_EQ(shownColour8("primaryView"), qRgb(1, 2, 3));
    EXPECT_EQ(shownColour8("secondaryView"), qRgb(1, 2, 3));
    EXPECT_EQ(RunTool({"diff", archivePath.string(), newPath.string()}).exitCode, 0)
        << RunTool({"diff", archivePath.string(), newPath.string()}).out;
    // Counted from 0, this is the entry after p000CPal and u000RLEi: the rename keeps u001's place
    // in the index.
    EXPECT_EQ(doc().EntryNames[2], "u009RLEi") << "the editor's tables follow the file";
    // A colour, a pixel, a rename and an addition together make one step, so a single undo must
    // take back all four.
    EXPECT_EQ(form->document().undoStack().count(), stepsBefore + 1);
    EXPECT_TRUE(form->statusText().contains("renamed u001RLEi -> u009RLEi"))
        << form->statusText().toStdString();

    const std::string applied = ReadWholeFile(archivePath);
    applyModFolder(mod); // twice: said so, nothing written, no step
    EXPECT_TRUE(form->statusText().contains("applied already")) << form->statusText().toStdString();
    EXPECT_EQ(ReadWholeFile(archivePath), applied);
    EXPECT_EQ(form->document().undoStack().count(), stepsBefore + 1);

    control<QAction>("undoAction")->trigger();
    EXPECT_EQ(ReadWholeFile(archivePath), OldArchive().build());
    // Five entries after the patch, four again once u003 is taken out.
    EXPECT_EQ(doc().EntryCount, 4);
    EXPECT_EQ(shownColour8("secondaryView"), rampColour8);
    control<QAction>("redoAction")->trigger();
    EXPECT_EQ(ReadWholeFile(archivePath), applied);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ModsTest, ABaseThatDiffersIsRefusedUnlessAppliedAnyway) {
    const std::filesystem::path mod = exportMod();
    // Only the first row of u000 departs from OldArchive, 6 6 6 for 5 5 5, so exactly one entry
    // should be asked about.
    const ArchiveBuilder differing = ArchiveBuilder()
                                         .palette("p000", RampPalette())
                                         .image("u000", "p000", 3, 2, Rows({{6, 6, 6}, {1, 2, 3}}))
                                         .image("u001", "p000", 2, 1, Rows({{7, 7}}))
                                         .image("u002", "p000", 1, 1, Rows({{9}}));
    // Takes the place of ART.DAT as the open archive, so the patch is aimed at BASE.DAT from here
    // on.
    writeAndOpen(differing, "BASE.DAT");
    const std::filesystem::path base = folder / "BASE.DAT";

    answerDifferingBase(false);
    applyModFolder(mod);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions[0].contains("u000RLEi is not as the patch's base had it"))
        << questions[0].toStdString();
    EXPECT_FALSE(questions[0].contains("u001RLEi")) << "only the entries that differ";
    EXPECT_EQ(ReadWholeFile(base), differing.build());
    // Cancel must leave no undo step as well as no changed byte.
    EXPECT_FALSE(form->document().undoStack().canUndo());

    answerDifferingBase(true);
    applyModFolder(mod);
    EXPECT_EQ(questions.size(), 2u);
    // The whole picture comes from the patch. Had only the changed pixel been put in, the first
    // row would be 6 8 6 and still differ from the new archive's 5 8 5.
    EXPECT_EQ(RunTool({"diff", base.string(), newPath.string()}).exitCode, 0);
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
}

TEST_F(ModsTest, AModFolderWithoutAPatchIsAMessage) {
    // The folder exists but is empty, so the message has to be about the patch file looked for
    // inside it.
    std::filesystem::create_directory(folder / "empty");
    applyModFolder(folder / "empty");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("patch.json")) << messages[0].toStdString();
    EXPECT_EQ(ReadWholeFile(archivePath), OldArchive().build());
}

} // namespace
} // namespace dat::test
