/*
 * Drives the file chooser with key and mouse events over files in a temporary folder. Most tests
 * write their files, build a FileChooser from an extension list and a start folder, act on its
 * widgets, and read the outcome from result() and chosenPath(). The last test goes through the
 * main window's menu actions instead: the fixture hands each dialog to the chooser callback, which
 * records what it shows and answers it. There, two windows in turn use one settings file, which
 * carries the folder and size from one run to the next.
 */
#include "MainWindowFixture.h"

#include "ui/EditorSettings.h"

#include <QAction>
#include <QComboBox>
#include <QDir>

#include <algorithm>

namespace dat::test {
namespace {

// Keeps the order of the rows, so comparing the result checks the sorting as well, unless the
// caller sorts it first.
QStringList Items(const QListWidget* list) {
    QStringList items;
    for (int row = 0; row < list->count(); ++row)
        items << list->item(row)->text();
    return items;
}

// Gives null when no row has exactly this text, so callers assert before using the item. The item
// belongs to the list.
QListWidgetItem* ItemNamed(QListWidget* list, const QString& text) {
    auto found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.front();
}

// The chooser on its own, in the program folder, as the callers show it.
class FileChooserTest : public ::testing::Test {
protected:
    // Qt needs its application object before the first widget is built, so this runs ahead of
    // every dialog in the tests.
    FileChooserTest() { TestApplication(); }
    void writeFile(const std::filesystem::path& path) { WriteWholeFile(path, "x"); }

    TempFolder folder;
};

TEST_F(FileChooserTest, ListsOnlyTheFilesOfTheExtensionAndHidesSave) {
    writeFile(folder / "ART.DAT");
    writeFile(folder / "splash.dat");
    writeFile(folder / "notes.txt");
    std::filesystem::create_directory(folder / "folder.dat"); // a folder is no file
    FileChooser dialog(".dat", folder.path());
    dialog.show();

    EXPECT_EQ(dialog.windowTitle(), "Open archive");
    EXPECT_EQ(dialog.size(), QSize(312, 213));
    QStringList files = Items(dialog.fileList);
    // Sorted here so that this test depends only on which files are listed; their order has a test
    // of its own.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, QStringList({"ART.DAT", "splash.dat"}));
    EXPECT_FALSE(dialog.saveButton->isVisible());
    EXPECT_EQ(dialog.saveButton->text(), "Save");
    EXPECT_EQ(dialog.folder(), folder.path());
}

// The name box starts empty, with the focus, so that a name is typed at once; Load
// with nothing typed chooses nothing and waits for a name.
TEST_F(FileChooserTest, TheNameBoxStartsEmptyWithTheFocusAndLoadWaitsForAName) {
    writeFile(folder / "ART.DAT");
    FileChooser dialog(".dat", folder.path());
    dialog.show();
    // A widget reports focus only while its window is active, so the check below has to wait for
    // that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(dialog.fileNameBox->text(), "");
    EXPECT_TRUE(dialog.fileNameBox->hasFocus());
    QTest::keyClick(dialog.fileNameBox, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.chosenPath().empty());
    // The keys go to whatever has the focus, not to the box by name, which shows that the refused
    // Load left the focus where typing continues.
    QTest::keyClicks(QApplication::focusWidget(), "ART.DAT");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.chosenPath(), folder.path().string() + "/ART.DAT");
}

TEST_F(FileChooserTest, ClickedNameIsLoadedFromTheFolderShown) {
    writeFile(folder / "ART.DAT");
    FileChooser dialog(".dat", folder.path());
    dialog.show();
    auto* item = ItemNamed(dialog.fileList, "ART.DAT");
    ASSERT_NE(item, nullptr);
    // Item rectangles are in the viewport's coordinates, and the viewport is the widget that takes
    // the list's mouse events.
    QTest::mouseClick(dialog.fileList->viewport(), Qt::LeftButton, {},
                      dialog.fileList->visualItemRect(item).center());
    // The click only fills the name box; the dialog is accepted by the Load that follows.
    EXPECT_EQ(dialog.fileNameBox->text(), "ART.DAT");
    QTest::mouseClick(dialog.loadButton, Qt::LeftButton);
    EXPECT_EQ(dialog.chosenPath(), folder.path().string() + "/ART.DAT");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(FileChooserTest, OpeningASubfolderListsItsFilesAndLoadsFromIt) {
    std::filesystem::create_directory(folder / "mods");
    writeFile(folder / "mods" / "FRAMES.DAT");
    writeFile(folder / "TOP.DAT");
    FileChooser dialog(".dat", folder.path());
    dialog.show();
    auto* mods = ItemNamed(dialog.folderList, "mods");
    ASSERT_NE(mods, nullptr);
    // The rectangle can serve both clicks because the first one leaves the list as it is.
    QRect place = dialog.folderList->visualItemRect(mods);
    // A double click is a press and release followed by the double-click event.
    QTest::mouseClick(dialog.folderList->viewport(), Qt::LeftButton, {}, place.center());
    EXPECT_EQ(dialog.folder(), folder.path()); // merely selecting a folder does not open it
    QTest::mouseDClick(dialog.folderList->viewport(), Qt::LeftButton, {}, place.center());

    EXPECT_EQ(dialog.folder(), folder / "mods");
    EXPECT_EQ(Items(dialog.fileList), QStringList({"FRAMES.DAT"}));
    ASSERT_NE(ItemNamed(dialog.folderList, ".."), nullptr);
    dialog.fileNameBox->setText("typed.dat"); // a name not listed is taken as typed
    QTest::mouseClick(dialog.loadButton, Qt::LeftButton);
    EXPECT_EQ(dialog.chosenPath(), (folder / "mods").string() + "/typed.dat");

    // And ".." leads back up.
    FileChooser again(".dat", folder.path());
    again.show();
    again.openFolder(folder / "mods");
    // Emitting the signal stands in for the double click already exercised above, and tests only
    // what activation leads to.
    emit again.folderList->itemActivated(ItemNamed(again.folderList, ".."));
    EXPECT_EQ(again.folder(), folder.path());
}

TEST_F(FileChooserTest, ChoosingADriveChangesNothingElse) {
    writeFile(folder / "ART.DAT");
    FileChooser dialog(".dat", folder.path());
    dialog.show();
    // Keeps count() - 1 below from being -1, which would clear the selection instead of choosing a
    // drive.
    ASSERT_GT(dialog.driveBox->count(), 0);
    QStringList before = Items(dialog.fileList);
    dialog.driveBox->setCurrentIndex(dialog.driveBox->count() - 1);
    EXPECT_EQ(Items(dialog.fileList), before);
    EXPECT_EQ(dialog.folder(), folder.path());
}

TEST_F(FileChooserTest, CancelAndTitleBarCloseChooseNothing) {
    writeFile(folder / "ART.DAT");
    FileChooser first(".dat", folder.path());
    first.show();
    first.fileNameBox->setText("ART.DAT"); // typed, but not loaded
    QTest::mouseClick(first.cancelButton, Qt::LeftButton);
    EXPECT_EQ(first.result(), QDialog::Rejected);
    EXPECT_TRUE(first.chosenPath().empty());

    FileChooser second(".dat", folder.path());
    second.show();
    // close() takes the way of the title bar's button, through the close event, not that of the
    // Cancel button.
    second.close();
    EXPECT_EQ(second.result(), QDialog::Rejected);
    EXPECT_TRUE(second.chosenPath().empty());
}

TEST_F(FileChooserTest, StartsInTheFolderItIsGivenWhateverTheWorkingFolder) {
    std::filesystem::create_directory(folder / "elsewhere");
    writeFile(folder / "elsewhere" / "ART.DAT");
    writeFile(folder / "pic.bmp");
    FileChooser dialog(".bmp", folder / "elsewhere");
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Open picture");
    EXPECT_EQ(dialog.folder(), folder / "elsewhere");
    // Empty for two reasons at once: ART.DAT is in this folder but has the wrong ending, and
    // pic.bmp has the right one but lies in the parent.
    EXPECT_TRUE(Items(dialog.fileList).isEmpty()); // only files ending in .bmp are listed
}

TEST_F(FileChooserTest, ListsNamesSortedWhateverTheirCase) {
    // Plain character order would put the capitals first: ART.DAT, SPLASH.DAT, Zed.dat, then
    // a2.dat. Ignoring case, a2.dat leads because 2 comes before r. ART.DAT and art.dat differ
    // only in case, so the test needs a file system that keeps them apart.
    for (const char* name : {"b.dat", "SPLASH.DAT", "a2.dat", "ART.DAT", "Zed.dat", "art.dat"})
        writeFile(folder / name);
    FileChooser dialog(".dat", folder.path());
    dialog.show();
    EXPECT_EQ(Items(dialog.fileList),
              QStringList({"a2.dat", "ART.DAT", "art.dat", "b.dat", "SPLASH.DAT", "Zed.dat"}));
}

TEST_F(FileChooserTest, SeveralEndingsListEachKindOnce) {
    for (const char* name : {"b.png", "a.bmp", "c.GIF", "d.dat", "e.txt"})
        writeFile(folder / name);
    // Endings are separated by semicolons and matched without regard to case, so .gif lists c.GIF;
    // d.dat and e.txt match none of the three.
    FileChooser dialog(".bmp;.png;.gif", folder.path());
    dialog.show();
    EXPECT_EQ(Items(dialog.fileList), QStringList({"a.bmp", "b.png", "c.GIF"}));
}

TEST_F(FileChooserTest, TakesAFullPathOrANameInTheFolderShown) {
    struct Case {
        std::string typed;
        std::string chosen;
    };
    const std::string full = (folder / "elsewhere" / "FRAMES.DAT").string();
    // None of these files is created, so a typed name is accepted without having to exist. A full
    // path is kept as typed, while mods/ART.DAT and ART.DAT are joined to the folder shown.
    for (const Case& c : {Case{full, full}, Case{"mods/ART.DAT", folder.path().string() + "/mods/ART.DAT"},
                          Case{"ART.DAT", folder.path().string() + "/ART.DAT"}}) {
        // Each case needs a new dialog, since accepting closes it and leaves its result and path
        // set.
        FileChooser dialog(".dat", folder.path());
        dialog.show();
        dialog.fileNameBox->setText(QString::fromStdString(c.typed));
        QTest::keyClick(dialog.fileNameBox, Qt::Key_Return); // Enter loads, as the button does
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.typed;
        EXPECT_EQ(dialog.chosenPath(), c.chosen) << c.typed;
    }
}

TEST_F(FileChooserTest, GrowsItsListsWhenMadeLargerAndGoesNoSmallerThanItsLayout) {
    FileChooser dialog(".dat", folder.path());
    dialog.show();
    // Measured after show(), once the layout has placed the widgets.
    const QRect files = dialog.fileList->geometry();
    const QRect folders = dialog.folderList->geometry();
    const QRect load = dialog.loadButton->geometry();
    dialog.resize(dialog.width() + 200, dialog.height() + 100);
    // The 200 extra pixels of width are shared equally, 100 to each list, while both lists take
    // the full 100 of height. Load keeps its size and height and moves right by the whole 200.
    EXPECT_EQ(dialog.fileList->width(), files.width() + 100);
    EXPECT_EQ(dialog.fileList->height(), files.height() + 100);
    EXPECT_EQ(dialog.folderList->size(), folders.size() + QSize(100, 100));
    EXPECT_EQ(dialog.loadButton->geometry(), load.translated(200, 0));
    EXPECT_GE(dialog.fileList->x(), dialog.folderList->geometry().right());

    dialog.resize(100, 100);
    // A request for 100 by 100 stops at the layout's minimum, which is also the size the dialog
    // opens with, so the lists return to where they began.
    EXPECT_EQ(dialog.size(), QSize(312, 213));
    EXPECT_EQ(dialog.fileList->geometry(), files);
}

// The chooser as the main window shows it: where it starts, and what it remembers.
TEST_F(MainWindowTest, TheChooserStartsBesideTheArchiveElseWhereItWasLastElseInTheWorkingFolder) {
    // Copied out by the callback, because the dialog itself is not at hand after the trigger.
    std::filesystem::path shownIn;
    QSize shownAt;
    QString shownTitle;
    chooser = [&](FileChooser& dialog) {
        shownIn = dialog.folder();
        shownAt = dialog.size();
        shownTitle = dialog.windowTitle();
        dialog.resize(500, 400); // the user makes it larger
        QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);
    };
    // Nothing has been written under this name yet, so the first window has no last folder or size
    // to recall. The second window is given the same file.
    const QString settingsFile = QString::fromStdString((folder / "fresh.ini").string());
    form = std::make_unique<MainWindow>(std::make_unique<EditorSettings>(settingsFile), prompts);
    control<QAction>("openDatFileAction")->trigger();
    EXPECT_EQ(shownIn, QDir::currentPath().toStdString());
    EXPECT_EQ(shownAt, QSize(312, 213));
    EXPECT_EQ(shownTitle, "Open archive");
    control<QAction>("openDatFileAction")->trigger();
    // The first showing was cancelled, so the size is remembered without a Load.
    EXPECT_EQ(shownAt, QSize(500, 400)) << "the size is kept";

    // A Load remembers the folder it was in, for this run and the next.
    std::filesystem::create_directories(folder / "mods" / "more");
    ArchiveBuilder().image("u000", "pal0", 2, 2, SolidRows(2, 2, 1)).writeTo(folder / "mods" / "ART.DAT");
    // pic.bmp is never written: the folder is remembered from the choice, whether or not the
    // picture can be read.
    chooser = [&](FileChooser& dialog) { dialog.choose(folder / "mods" / "more" / "pic.bmp"); };
    control<QAction>("openBitmapAction")->trigger();
    form = std::make_unique<MainWindow>(std::make_unique<EditorSettings>(settingsFile), prompts);
    chooser = [&](FileChooser& dialog) {
        shownIn = dialog.folder();
        shownAt = dialog.size();
        shownTitle = dialog.windowTitle();
        dialog.choose(folder / "mods" / "ART.DAT");
    };
    control<QAction>("openDatFileAction")->trigger();
    // Chosen while opening a picture, yet offered for an archive: both choosers share one last
    // folder.
    EXPECT_EQ(shownIn, folder / "mods" / "more");
    EXPECT_EQ(shownAt, QSize(500, 400));
    ASSERT_TRUE(archiveOpen());

    // With an archive open, its folder comes first.
    control<QAction>("openBitmapAction")->trigger();
    EXPECT_EQ(shownIn, folder / "mods");
    EXPECT_EQ(shownTitle, "Open picture");
}

} // namespace
} // namespace dat::test
