/*
 * Drives the LoadSave dialog, which takes its input and leaves its result in shared variables
 * instead of members. FileFilterExt has to be set and the working folder changed before a dialog
 * is built; after a load the full path is in ChosenPath. The tests go through the widgets with
 * clicks and typed names, and check that leaving without loading does not touch ChosenPath.
 */
#include "MainWindowFixture.h"

#include <QComboBox>

#include <algorithm>

namespace dat::test {
namespace {

// Keeps the order of the rows; a test that does not care about it sorts the result.
QStringList Items(const QListWidget* list) {
    QStringList items;
    for (int row = 0; row < list->count(); ++row)
        items << list->item(row)->text();
    return items;
}

// Null means that no row has this text.
QListWidgetItem* ItemNamed(QListWidget* list, const QString& text) {
    auto found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.front();
}

// The chooser on its own, in the program folder, as the callers show it.
class LoadSaveTest : public ::testing::Test {
protected:
    // ChosenPath and FileFilterExt outlive a test, so both are set afresh here, or one test's
    // choice would show up in the next.
    LoadSaveTest() {
        TestApplication();
        ChosenPath.clear();
        FileFilterExt = ".dat";
        // LoadSave is given no folder and starts in the working folder, which belongs to the whole
        // process. This has to come before the dialog is built.
        std::filesystem::current_path(folder.path());
    }
    void writeFile(const std::filesystem::path& path) { WriteWholeFile(path, "x"); }

    TempFolder folder;
};

TEST_F(LoadSaveTest, ListsOnlyTheFilesOfTheExtensionAndHidesSave) {
    writeFile(folder / "ART.DAT");
    writeFile(folder / "splash.dat");
    writeFile(folder / "notes.txt");
    std::filesystem::create_directory(folder / "folder.dat"); // a folder is no file
    LoadSave dialog;
    dialog.show();

    EXPECT_EQ(dialog.windowTitle(), "Save / Load Game ");
    EXPECT_EQ(dialog.size(), QSize(312, 213));
    // Sorted here because this test asks which files are listed and not in what order.
    QStringList files = Items(dialog.List1);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, QStringList({"ART.DAT", "splash.dat"}));
    EXPECT_FALSE(dialog.Command2->isVisible());
    EXPECT_EQ(dialog.Command2->text(), "Save");
    EXPECT_EQ(dialog.Text1->text(), "Text1");
    EXPECT_EQ(dialog.folder(), folder.path());
}

TEST_F(LoadSaveTest, ClickedNameIsLoadedFromTheFolderShown) {
    writeFile(folder / "ART.DAT");
    LoadSave dialog;
    dialog.show();
    auto* item = ItemNamed(dialog.List1, "ART.DAT");
    ASSERT_NE(item, nullptr);
    // Positions from visualItemRect() are relative to the viewport, so the click is sent there.
    QTest::mouseClick(dialog.List1->viewport(), Qt::LeftButton, {},
                      dialog.List1->visualItemRect(item).center());
    EXPECT_EQ(dialog.Text1->text(), "ART.DAT");
    QTest::mouseClick(dialog.Command1, Qt::LeftButton);
    // The click on the name filled the text box only; the path is written to ChosenPath when
    // Command1 is clicked.
    EXPECT_EQ(ChosenPath, folder.path().string() + "/ART.DAT");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(LoadSaveTest, OpeningASubfolderListsItsFilesAndLoadsFromIt) {
    std::filesystem::create_directory(folder / "mods");
    writeFile(folder / "mods" / "FRAMES.DAT");
    writeFile(folder / "TOP.DAT");
    LoadSave dialog;
    dialog.show();
    auto* mods = ItemNamed(dialog.Dir1, "mods");
    ASSERT_NE(mods, nullptr);
    QRect place = dialog.Dir1->visualItemRect(mods);
    // A double click is a press and release followed by the double-click event.
    QTest::mouseClick(dialog.Dir1->viewport(), Qt::LeftButton, {}, place.center());
    EXPECT_EQ(dialog.folder(), folder.path()); // merely selecting a folder does not open it
    QTest::mouseDClick(dialog.Dir1->viewport(), Qt::LeftButton, {}, place.center());

    EXPECT_EQ(dialog.folder(), folder / "mods");
    EXPECT_EQ(Items(dialog.List1), QStringList({"FRAMES.DAT"}));
    ASSERT_NE(ItemNamed(dialog.Dir1, ".."), nullptr);
    dialog.Text1->setText("typed.dat"); // a name not listed is taken as typed
    QTest::mouseClick(dialog.Command1, Qt::LeftButton);
    // The typed file does not exist; its name is simply joined to the folder shown.
    EXPECT_EQ(ChosenPath, (folder / "mods").string() + "/typed.dat");

    // And ".." leads back up.
    LoadSave again;
    again.show();
    // The new dialog has started in the working folder again, so it is moved into mods first to
    // have a way up.
    again.openFolder(folder / "mods");
    emit again.Dir1->itemActivated(ItemNamed(again.Dir1, ".."));
    EXPECT_EQ(again.folder(), folder.path());
}

TEST_F(LoadSaveTest, ChoosingADriveChangesNothingElse) {
    writeFile(folder / "ART.DAT");
    LoadSave dialog;
    dialog.show();
    ASSERT_GT(dialog.Drive1->count(), 0);
    QStringList before = Items(dialog.List1);
    // Picks the last drive. The check above keeps the index from becoming -1.
    dialog.Drive1->setCurrentIndex(dialog.Drive1->count() - 1);
    EXPECT_EQ(Items(dialog.List1), before);
    EXPECT_EQ(dialog.folder(), folder.path());
}

TEST_F(LoadSaveTest, CancelAndTitleBarCloseLeaveTheEarlierChoice) {
    LoadSave first;
    first.show();
    QTest::mouseClick(first.Command3, Qt::LeftButton);
    // The constructor cleared ChosenPath, so an empty string shows that cancelling wrote nothing.
    EXPECT_EQ(ChosenPath, "");

    // A value that no dialog here could produce. It must survive both the opening and the leaving
    // of a dialog, so callers cannot tell a cancel from the path alone unless they clear it first.
    ChosenPath = "/earlier/ART.DAT";
    LoadSave second;
    second.show();
    QTest::mouseClick(second.Command3, Qt::LeftButton);
    EXPECT_EQ(ChosenPath, "/earlier/ART.DAT");
    LoadSave third;
    third.show();
    // Closing from the title bar has to act like Command3 and leave the path as it was.
    third.close();
    EXPECT_EQ(ChosenPath, "/earlier/ART.DAT");
}

} // namespace
} // namespace dat::test
