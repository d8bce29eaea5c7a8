// Where "Store as Bitmap", "Save all as bitmaps" and the collage's "Save" write: beside the
// open archive, or into the folder chosen with File > "Export folder...", remembered until
// File > "Export Beside the Archive".
#include "EditorFixture.h"

#include "host/Folders.h"
#include "ui/MainWindowFiles.h"
#include "ui/widgets/CollageWindow.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

namespace dat::test {
namespace {

// Goes through std::string so that a path can be joined to the status bar texts the tests expect.
QString Text(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// Looks at the folder's direct entries only, not into subfolders, so bitmaps in mods/ do not count
// for the program's folder around it. The folder must exist: directory_iterator throws otherwise.
// The extension is compared with its case.
bool HasBitmaps(const std::filesystem::path& folder) {
    for (const auto& item : std::filesystem::directory_iterator(folder))
        if (item.path().extension() == ".bmp")
            return true;
    return false;
}

// The archive lives in mods/, away from the program's folder.
class ExportFolderTest : public EditorTest {
protected:
    // mods/ has to exist before the archive is written into it, and the archive before the window
    // opens it. The window is built on TestSettings for the same folder that later windows in
    // these tests use, which is how a choice reaches the next run.
    ExportFolderTest() {
        std::filesystem::create_directory(mods);
        ArchiveBuilder archive;
        archive.palette("pal0", RampPalette());
        archive.image("u000", "pal0", 4, 3, EncodedRows(4, 3, [](int x, int y) { return x + y; }));
        archive.writeTo(mods / "ART.DAT");
        form = std::make_unique<MainWindow>(TestSettings(folder.path()), prompts);
        EXPECT_TRUE(form->openArchive((mods / "ART.DAT").string()));
        form->findChild<QAction*>("storeTrueColourBmpAction")->trigger(); // the .bmp files looked for
    }

    // File > "Export folder..." answered with chosen ("" cancels); the folder it offered.
    QString chooseExportFolder(const std::filesystem::path& chosen) {
        // The callback refers to this local and to the parameter chosen, so it is good only while
        // this call runs; the trigger below has to ask and get its answer before returning.
        QString offered;
        prompts.folder = [&](const QString& shownFirst) {
            offered = shownFirst;
            return chosen.empty() ? QString() : Text(chosen);
        };
        form->findChild<QAction*>("exportFolderAction")->trigger();
        return offered;
    }
    QAction* besideArchiveAction() const { return form->findChild<QAction*>("exportBesideArchiveAction"); }
    void store() { QTest::mouseClick(form->controls().storeAsBitmapButton, Qt::LeftButton); }
    // Appending the picture comes first, since the window holding the Save label is expected only
    // after it. The assertion guards the next line's use of collageWindow; on failure it leaves
    // this helper, not the test that called it.
    void saveCollage() {
        QTest::mouseClick(form->controls().appendToCollageButton, Qt::LeftButton);
        ASSERT_TRUE(form->collageWindow);
        QTest::mouseClick(form->collageWindow->findChild<QLabel*>("saveLabel"), Qt::LeftButton);
    }

    // Built from the base class's folder, which exists by then, and ready before the constructor
    // body uses it.
    std::filesystem::path mods = folder / "mods";
};

TEST_F(ExportFolderTest, ExportsGoBesideTheArchiveAndTheStatusBarNamesEachFile) {
    store();
    EXPECT_TRUE(FileExists(mods / "u000RLEi.bmp"));
    EXPECT_EQ(form->statusText(), "Stored u000RLEi as " + Text(mods / "u000RLEi.bmp"));

    QTest::mouseClick(form->controls().saveAllAsBitmapsButton, Qt::LeftButton);
    // The store above has already taken u000RLEi.bmp, so the same picture now goes to the next
    // name, u0002.bmp.
    EXPECT_TRUE(FileExists(mods / "u0002.bmp"));
    EXPECT_EQ(form->statusText(), "Stored 1 of 1 pictures as bitmaps in " + Text(mods));

    saveCollage();
    EXPECT_TRUE(FileExists(mods / "collage.bmp"));
    EXPECT_EQ(form->statusText(), "Saved the collage as " + Text(mods / "collage.bmp"));
    EXPECT_FALSE(HasBitmaps(folder.path())) << "nothing goes into the program's folder";
    EXPECT_TRUE(messages.empty());
}

TEST_F(ExportFolderTest, AChosenFolderTakesTheExportsAndIsRememberedCancelKeepsIt) {
    const std::filesystem::path exports = folder / "exports";
    std::filesystem::create_directory(exports);
    EXPECT_EQ(chooseExportFolder(exports), Text(mods)) << "the dialog starts where exports go now";
    EXPECT_EQ(form->statusText(), "Bitmaps and the collage are written into " + Text(exports));
    // An empty path cancels. The dialog now offers exports, where the first call was offered mods,
    // and the cancel leaves that choice in force.
    EXPECT_EQ(chooseExportFolder({}), Text(exports));
    EXPECT_EQ(form->exportFolder(), exports);

    store();
    saveCollage();
    EXPECT_TRUE(FileExists(exports / "u000RLEi.bmp"));
    EXPECT_TRUE(FileExists(exports / "collage.bmp"));
    EXPECT_FALSE(HasBitmaps(mods));

    // The next run remembers it; the program's folder is used once the user picks it.
    form = std::make_unique<MainWindow>(TestSettings(folder.path()), prompts);
    // The assignment builds the new window before it destroys the old one, so the choice must
    // reach the settings when it is made, not when the window closes.
    EXPECT_EQ(form->exportFolder(), exports);
    ASSERT_TRUE(form->openArchive((mods / "ART.DAT").string()));
    // A folder picked by hand counts even when it is the program's own; only the choice sends
    // files there, as an archive in mods/ would otherwise draw them to itself.
    chooseExportFolder(ProgramFolder());
    store();
    EXPECT_TRUE(FileExists(folder / "u000RLEi.bmp"));
}

TEST_F(ExportFolderTest, ExportBesideTheArchiveForgetsTheChosenFolder) {
    const QList<QAction*> fileItems = form->controls().fileMenu->actions();
    ASSERT_TRUE(besideArchiveAction());
    // The item must directly follow "Export folder...". indexOf gives -1 for an action outside the
    // menu, while the right side is at least 0, so a missing item fails too.
    EXPECT_EQ(fileItems.indexOf(besideArchiveAction()),
              fileItems.indexOf(form->findChild<QAction*>("exportFolderAction")) + 1);
    EXPECT_FALSE(besideArchiveAction()->isEnabled()) << "nothing chosen yet";

    const std::filesystem::path exports = folder / "exports";
    std::filesystem::create_directory(exports);
    chooseExportFolder(exports);
    EXPECT_TRUE(besideArchiveAction()->isEnabled());
    store();
    EXPECT_TRUE(FileExists(exports / "u000RLEi.bmp"));

    besideArchiveAction()->trigger();
    EXPECT_EQ(form->statusText(),
              "Bitmaps and the collage are written beside the archive, into " + Text(mods));
    EXPECT_FALSE(besideArchiveAction()->isEnabled());
    store();
    // The name has no number added although exports holds a u000RLEi.bmp: names are taken per
    // folder, and mods has none yet.
    EXPECT_TRUE(FileExists(mods / "u000RLEi.bmp"));

    // Forgotten: the next run starts beside the archive, with nothing to go back from.
    form = std::make_unique<MainWindow>(TestSettings(folder.path()), prompts);
    // Checked before an archive is opened, so the disabled item follows from the empty setting
    // alone.
    EXPECT_TRUE(form->settings().chosenExportFolder().isEmpty());
    EXPECT_FALSE(besideArchiveAction()->isEnabled());
    ASSERT_TRUE(form->openArchive((mods / "ART.DAT").string()));
    EXPECT_EQ(form->exportFolder(), mods);

    // With no archive open the status bar says so.
    form = std::make_unique<MainWindow>(TestSettings(folder.path()), prompts);
    // A folder has to be chosen first, because triggering a disabled action does nothing.
    chooseExportFolder(exports);
    besideArchiveAction()->trigger();
    EXPECT_TRUE(
        form->statusText().startsWith("Bitmaps and the collage are written beside the archive; none is open"))
        << form->statusText().toStdString();
    EXPECT_TRUE(messages.empty());
}

TEST_F(ExportFolderTest, ExportBesideTheArchiveIsOfferedOnlyWhileTheChosenFolderExists) {
    const std::filesystem::path exports = folder / "exports";
    std::filesystem::create_directory(exports);
    chooseExportFolder(exports);
    // remove deletes a directory only when it is empty, so nothing may be stored into exports
    // before this.
    std::filesystem::remove(exports);
    QMenu* fileMenu = form->controls().fileMenu;
    // popup returns at once, unlike exec, so the test can close the menu itself.
    fileMenu->popup(QPoint(0, 0)); // the menu looks again as it opens
    fileMenu->close();
    EXPECT_FALSE(besideArchiveAction()->isEnabled());
    // The choice is kept while its folder is missing; exports merely fall back to the archive's
    // folder, which is why the item comes back below without choosing again.
    EXPECT_EQ(form->exportFolder(), mods);

    std::filesystem::create_directory(exports); // back again: the chosen folder is in force
    fileMenu->popup(QPoint(0, 0));
    fileMenu->close();
    EXPECT_TRUE(besideArchiveAction()->isEnabled());
}

} // namespace
} // namespace dat::test
