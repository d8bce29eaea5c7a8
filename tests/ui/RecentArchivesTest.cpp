// What the window remembers between runs: File > "Open Recent" and its own place.
#include "MainWindowFixture.h"

#include <QAction>
#include <QMenu>

namespace dat::test {
namespace {

// Each test works in one window and then calls nextRun for a second over the same settings file,
// so what the second remembers has to come from there. nextRun builds the new window before the
// assignment destroys the old one; pointers to the old window's menus must not be used afterwards.
class RecentArchivesTest : public MainWindowTest {
protected:
    // A new run of the editor over the same settings file.
    void nextRun() { form = std::make_unique<MainWindow>(TestSettings(folder.path()), prompts); }
    // Takes the path from each action's data in menu order, so comparing the whole list also
    // catches a stray or doubled entry.
    QStringList recentPaths() const {
        QStringList paths;
        for (QAction* action : control<QMenu>("recentMenu")->actions())
            paths << action->data().toString();
        return paths;
    }
    QString path(const char* name) const { return QString::fromStdString((folder / name).string()); }
};

TEST_F(RecentArchivesTest, OpenRecentListsTheArchivesOfEarlierRunsNewestFirstAndOpensThem) {
    auto* recent = control<QMenu>("recentMenu");
    EXPECT_EQ(recent->title(), "Open Recent");
    EXPECT_TRUE(control<QMenu>("fileMenu")->actions().contains(recent->menuAction()));
    EXPECT_FALSE(recent->isEnabled()) << "nothing opened yet";

    const ArchiveBuilder archive = ArchiveBuilder().image("u000", "pal0", 2, 2, SolidRows(2, 2, 1));
    for (const char* name : {"A.DAT", "B.DAT", "C.DAT"})
        archive.writeTo(folder / name);
    openFromMenu("A.DAT");
    openFromMenu("B.DAT");
    ASSERT_TRUE(form->openArchive((folder / "C.DAT").string())); // as from the command line
    openFromMenu("A.DAT");
    // Opened in the order A, B, C, A: the second opening moves A to the front instead of listing
    // it twice.
    EXPECT_EQ(recentPaths(), QStringList({path("A.DAT"), path("C.DAT"), path("B.DAT")}));

    nextRun();
    std::filesystem::remove(folder / "B.DAT");
    // Looked up again because recent went with the old window. B.DAT was deleted after this window
    // was built, so the list has to be checked when the menu opens.
    emit control<QMenu>("recentMenu")->aboutToShow();
    EXPECT_EQ(recentPaths(), QStringList({path("A.DAT"), path("C.DAT")})) << "one that is gone is left out";
    auto* second = control<QAction>("recentArchiveAction2");
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->text().startsWith("&2 ")) << second->text().toStdString();
    const int showings = chooserShowings;
    second->trigger();
    ASSERT_TRUE(archiveOpen());
    EXPECT_EQ(doc().ArchivePath, folder / "C.DAT");
    EXPECT_EQ(recentPaths().front(), path("C.DAT"));
    EXPECT_EQ(chooserShowings, showings) << "no chooser on the way";
    EXPECT_TRUE(messages.empty());
}

TEST_F(RecentArchivesTest, TheWindowComesBackWhereItWasClosed) {
    form->move(123, 77);
    // Closed before nextRun, as the old window's destructor runs only after the new window's
    // constructor.
    form->close();
    nextRun();
    form->show();
    EXPECT_EQ(form->pos(), QPoint(123, 77));
}

} // namespace
} // namespace dat::test
