#include "MainWindowFixture.h"

namespace dat::test {
namespace {

ArchiveBuilder TwoImageArchive() {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette())
        .image("u000", "pal0", 3, 2, SolidRows(3, 2, 7))
        .image("u001", "pal0", 2, 2, SolidRows(2, 2, 9));
    return archive;
}

QStringList Items(const QListWidget* list) {
    QStringList items;
    for (int row = 0; row < list->count(); ++row)
        items << list->item(row)->text();
    return items;
}

TEST_F(MainWindowTest, OpeningFillsTheListsAndShowsTheFirstImage) {
    writeAndOpen(TwoImageArchive());
    ASSERT_TRUE(archiveOpen());
    EXPECT_EQ(FileFilterExt, ".dat");
    EXPECT_EQ(doc().ArchivePath, (folder / "ART.DAT").string());
    EXPECT_EQ(Items(form->List2), QStringList({"pal0CPal", "u000RLEi", "u001RLEi"}));
    EXPECT_EQ(Items(form->List1), QStringList({"pal0CPal"}));
    EXPECT_EQ(text("Text1"), "u000RLEi");
    EXPECT_EQ(doc().PrimaryEntry, 2);
    EXPECT_EQ(form->Picture1->size(), QSize(3, 2));
    EXPECT_EQ(caption("Label12_0"), "u000RLEi : ");
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindowTest, AcceptsArchiveNamesByTheirEndingOnly) {
    struct Case {
        const char* name;
        bool accepted;
    };
    for (Case c : {Case{"tileart.dat", true}, Case{"MYART.DAT", true}, Case{"Splash.Dat", true},
                   Case{"FRAMES.DAT", true}, Case{"SOUND.DAT", false}, Case{"ART.DAT.bak", false},
                   Case{"Text1", false}}) {
        TwoImageArchive().writeTo(folder / c.name);
        openFromMenu(c.name);
        EXPECT_EQ(archiveOpen(), c.accepted) << c.name;
    }
    EXPECT_TRUE(messages.empty()); // a refused name ends the command silently
}

TEST_F(MainWindowTest, CancelOpensNothingBeforeAnyLoadAndTheEarlierPathAfterOne) {
    TwoImageArchive().writeTo(folder / "ART.DAT");
    chooseCancel();
    control<QAction>("open_dat_file")->trigger();
    EXPECT_EQ(chooserShowings, 1);
    EXPECT_FALSE(archiveOpen());
    EXPECT_EQ(doc().EntryCount, 0);

    openFromMenu("ART.DAT");
    ASSERT_TRUE(archiveOpen());
    setText("Text1", "u001");
    click("Command1");
    chooseCancel();
    control<QAction>("open_dat_file")->trigger();
    // The earlier choice is opened again and its first image shown.
    EXPECT_TRUE(archiveOpen());
    EXPECT_EQ(text("Text1"), "u000RLEi");
}

TEST_F(MainWindowTest, RefusedArchiveLeavesTheEarlierTablesAndClosesTheChannel) {
    writeAndOpen(TwoImageArchive());
    ASSERT_EQ(doc().EntryCount, 3);
    WriteWholeFile(folder / "TILEART.DAT", "no index in here at all");
    openFromMenu("TILEART.DAT");

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("TILEART.DAT")) << messages[0].toStdString();
    EXPECT_FALSE(archiveOpen());
    EXPECT_EQ(doc().EntryCount, 3);
    EXPECT_EQ(doc().EntryNames[2], "u000RLEi");
    EXPECT_EQ(form->List2->count(), 3);
    EXPECT_EQ(form->Picture1->size(), QSize(3, 2));
    // Stepping still walks the earlier index, but nothing is decoded.
    click("Command4");
    EXPECT_EQ(text("Text1"), "u001RLEi");
    EXPECT_EQ(form->Picture1->size(), QSize(3, 2));
}

TEST_F(MainWindowTest, MissingArchiveIsReportedAndNotCreated) {
    openFromMenu("ART.DAT");
    EXPECT_FALSE(std::filesystem::exists(folder / "ART.DAT"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("does not exist"));
    EXPECT_FALSE(archiveOpen());
}

TEST_F(MainWindowTest, DamagedArchiveOpensWithOneWarning) {
    ArchiveBuilder archive = TwoImageArchive();
    archive.entry("goneRLEi", 90000, 500); // runs past the end of the file
    writeAndOpen(archive);
    EXPECT_TRUE(archiveOpen());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(text("Text1"), "u000RLEi");
}

TEST_F(MainWindowTest, ArchiveWithoutImagesOpensAndShowsNothing) {
    writeAndOpen(ArchiveBuilder().palette("pal0", RampPalette()).palette("pal1", RampPalette()));
    EXPECT_TRUE(archiveOpen());
    EXPECT_EQ(form->List1->count(), 2);
    EXPECT_EQ(text("Text1"), "u000");
    EXPECT_FALSE(doc().PrimaryPixels.decoded());
}

TEST_F(MainWindowTest, CommandLinePathMustBeAnArchiveName) {
    TwoImageArchive().writeTo(folder / "SOUND.DAT");
    EXPECT_FALSE(form->OpenArchive((folder / "SOUND.DAT").string(), true));
    EXPECT_EQ(messages.size(), 1u);
    TwoImageArchive().writeTo(folder / "ART.DAT");
    EXPECT_TRUE(form->OpenArchive((folder / "ART.DAT").string(), true));
    EXPECT_EQ(text("Text1"), "u000RLEi");
}

} // namespace
} // namespace dat::test
