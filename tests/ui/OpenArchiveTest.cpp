/*
 * Checks what opening an archive does to the main window, from the file chooser or from a path
 * handed over directly. Archives are built into the test's folder and opened, and the tests then
 * read the document's tables, the lists, name boxes, views, title and status line. An open that
 * succeeds replaces what the views showed; one that is refused or cancelled must leave all of it
 * as it was. Messages pile up over the opens of a test, so a test that counts them for each open
 * clears them first.
 */
#include "MainWindowFixture.h"
#include "support/KillingFileOps.h"

namespace dat::test {
namespace {

// Three entries: pal0CPal, u000RLEi and u001RLEi, the four-letter names getting their type added.
// The pictures differ in size, 3 x 2 and 2 x 2, so the size of a view tells which one it shows.
ArchiveBuilder TwoImageArchive() {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette())
        .image("u000", "pal0", 3, 2, SolidRows(3, 2, 7))
        .image("u001", "pal0", 2, 2, SolidRows(2, 2, 9));
    return archive;
}

// Gives the texts in the order shown, so one comparison covers the number of rows, their order and
// their wording.
QStringList Items(const QListWidget* list) {
    QStringList items;
    for (int row = 0; row < list->count(); ++row)
        items << list->item(row)->text();
    return items;
}

// The name box starts as u000, so finding the full name u000RLEi in it shows that the opening
// itself wrote it.
TEST_F(MainWindowTest, OpeningFillsTheListsAndShowsTheFirstImage) {
    writeAndOpen(TwoImageArchive());
    ASSERT_TRUE(archiveOpen());
    EXPECT_EQ(chooserExtension, ".dat");
    EXPECT_EQ(doc().ArchivePath, (folder / "ART.DAT").string());
    EXPECT_EQ(Items(form->controls().entryList), QStringList({"pal0CPal", "u000RLEi", "u001RLEi"}));
    EXPECT_EQ(Items(form->controls().paletteList), QStringList({"pal0CPal"}));
    EXPECT_EQ(text("primaryNameBox"), "u000RLEi");
    // Paged entries count from 1: the palette is 1, u000RLEi is 2.
    EXPECT_EQ(form->pagedEntry(EditorDocument::View::Primary), 2);
    EXPECT_EQ(form->controls().primaryView->size(), QSize(3, 2));
    EXPECT_EQ(caption("indexNameValue"), "u000RLEi : ");
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindowTest, OpensAnArchiveWhateverItsFileIsCalled) {
    // Upper and lower case, a second extension and no extension at all: the name must not decide
    // whether a file opens. Each open also replaces the archive opened in the round before.
    for (const char* name : {"tileart.dat", "SOUND.DAT", "ART.DAT.bak", "pictures"}) {
        TwoImageArchive().writeTo(folder / name);
        openFromMenu(name);
        EXPECT_TRUE(archiveOpen()) << name;
        EXPECT_EQ(doc().ArchivePath, folder / name);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindowTest, CancelChangesNothing) {
    TwoImageArchive().writeTo(folder / "ART.DAT");
    chooseCancel();
    control<QAction>("openDatFileAction")->trigger();
    // Shows that the chooser did come up, so the unchanged state below is the result of Cancel and
    // not of an action that did nothing.
    EXPECT_EQ(chooserShowings, 1);
    EXPECT_FALSE(archiveOpen());
    EXPECT_EQ(doc().EntryCount, 0);

    openFromMenu("ART.DAT");
    ASSERT_TRUE(archiveOpen());
    // Moves off the first picture, since a reload would go back to u000RLEi and so be noticed.
    setText("primaryNameBox", "u001");
    click("loadImageButton");
    chooseCancel();
    control<QAction>("openDatFileAction")->trigger();
    EXPECT_TRUE(archiveOpen());
    EXPECT_EQ(text("primaryNameBox"), "u001");
    EXPECT_EQ(form->pagedEntry(EditorDocument::View::Primary), 3);
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindowTest, ARefusedOpenKeepsTheOpenArchiveItsTablesAndViews) {
    writeAndOpen(TwoImageArchive());
    // Typed without the type. A successful open would rewrite the box as u001RLEi, so the short
    // form still being there later shows that the refused opens did not touch it.
    setText("secondaryNameBox", "u001");
    click("loadSecondImageButton");
    // One file for each kind of refusal: this one has no index, FRAMES.DAT is a folder, and
    // SPLASH.DAT is deliberately not created.
    WriteWholeFile(folder / "TILEART.DAT", "no index in here at all");
    std::filesystem::create_directory(folder / "FRAMES.DAT");
    const std::string before = ReadWholeFile(folder / "ART.DAT");
    // These copies keep their pixels even if the views are repainted later, and QImage compares by
    // content.
    const QImage primary = form->controls().primaryView->image();
    const QImage secondary = form->controls().secondaryView->image();

    struct Case {
        const char* name;
        const char* reason;
    };
    for (Case c : {Case{"TILEART.DAT", "index"}, Case{"SPLASH.DAT", "does not exist"},
                   Case{"FRAMES.DAT", "not an ordinary file"}}) {
        // Makes the count of one below belong to this file alone.
        messages.clear();
        openFromMenu(c.name);
        ASSERT_EQ(messages.size(), 1u) << c.name;
        EXPECT_TRUE(messages[0].contains(c.name)) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(c.reason)) << messages[0].toStdString();
        EXPECT_TRUE(archiveOpen()) << c.name;
        EXPECT_EQ(doc().ArchivePath, folder / "ART.DAT");
        EXPECT_EQ(doc().EntryCount, 3);
        EXPECT_EQ(form->controls().entryList->count(), 3);
        EXPECT_EQ(text("primaryNameBox"), "u000RLEi");
        EXPECT_EQ(text("secondaryNameBox"), "u001");
        EXPECT_EQ(form->controls().primaryView->image(), primary);
        EXPECT_EQ(form->controls().secondaryView->image(), secondary);
    }
    // Opening must not create the file it failed to find.
    EXPECT_FALSE(std::filesystem::exists(folder / "SPLASH.DAT"));
    // The archive still works: the next command acts on it.
    messages.clear();
    setText("primaryNameBox", "u001");
    click("loadImageButton");
    EXPECT_EQ(form->pagedEntry(EditorDocument::View::Primary), 3);
    EXPECT_EQ(form->controls().primaryView->size(), QSize(2, 2));
    EXPECT_EQ(ReadWholeFile(folder / "ART.DAT"), before);
    EXPECT_TRUE(messages.empty());
}

// After an open both views show pictures of the archive just opened, or nothing, and the
// title names its file.
TEST_F(MainWindowTest, OpeningAnotherArchiveReplacesBothViewsAndNamesItInTheTitle) {
    const QString program = "Veskard dat file editor 4.1 by Tesmorin";
    // The same surface is used through all the opens below; only what it shows changes.
    PictureSurface* secondary = form->controls().secondaryView;
    writeAndOpen(TwoImageArchive());
    EXPECT_EQ(form->windowTitle(), "ART.DAT - " + program);
    setText("secondaryNameBox", "u001");
    click("loadSecondImageButton");

    // OTHER.DAT has a u001 of its own: the secondary view shows that one.
    writeAndOpen(ArchiveBuilder()
                     .palette("pal0", RampPalette())
                     .image("x005", "pal0", 1, 1, SolidRows(1, 1, 2))
                     .image("u001", "pal0", 4, 1, SolidRows(4, 1, 3)),
                 "OTHER.DAT");
    EXPECT_EQ(form->windowTitle(), "OTHER.DAT - " + program);
    EXPECT_EQ(text("secondaryNameBox"), "u001RLEi");
    // Shown entries count from 0, unlike paged ones: pal0CPal is 0, x005RLEi 1 and u001RLEi 2.
    EXPECT_EQ(form->document().shownEntry(EditorDocument::View::Secondary), 2);
    EXPECT_EQ(secondaryPixels().width(), 4);
    // Column 3, counted from 0, lies outside the 2 x 2 picture shown before, so a leftover of it
    // could not pass here.
    EXPECT_EQ(secondary->image().pixel(3, 0), RampColour(3));

    // THIRD.DAT has none: the view and its name box are emptied, and the status line says why.
    writeAndOpen(
        ArchiveBuilder().palette("pal0", RampPalette()).image("u000", "pal0", 1, 1, SolidRows(1, 1, 2)),
        "THIRD.DAT");
    EXPECT_EQ(text("secondaryNameBox"), "");
    EXPECT_FALSE(secondaryPixels().decoded());
    EXPECT_FALSE(secondary->hasIndexedPicture());
    // The pixel that had the ramp's colour 3 a moment ago must be background again: clearing the
    // decoded picture without repainting would fail here.
    EXPECT_EQ(secondary->image().pixel(3, 0), secondary->backgroundColour().rgb());
    EXPECT_EQ(form->statusText(), "Picture Box # 2 is empty: THIRD.DAT has no u001RLEi");

    // A bitmap previewed there is no picture of the next archive either.
    const std::filesystem::path bitmap = folder / "preview.png";
    // A true-colour picture with no palette indexes, which the view holds as a background picture
    // and not as an indexed one.
    QImage preview(2, 2, QImage::Format_RGB32);
    preview.fill(qRgb(1, 2, 3));
    ASSERT_TRUE(preview.save(QString::fromStdString(bitmap.string())));
    form->openBitmap(bitmap);
    // Makes sure there is a bitmap to lose; otherwise its absence after the next open would prove
    // nothing.
    ASSERT_TRUE(secondary->hasBackgroundPicture());
    // Nor does the primary view keep a picture when the archive has none.
    writeAndOpen(ArchiveBuilder().palette("pal0", RampPalette()), "PALETTES.DAT");
    EXPECT_FALSE(secondary->hasBackgroundPicture());
    EXPECT_EQ(secondary->image().pixel(0, 0), secondary->backgroundColour().rgb());
    // No entry name this time, as the view held a bitmap and no picture of an archive that could
    // be looked up by name.
    EXPECT_EQ(form->statusText(), "Picture Box # 2 is empty");
    EXPECT_FALSE(primaryPixels().decoded());
    // Without a picture the primary view shrinks to nothing, while the secondary keeps its surface
    // and shows background.
    EXPECT_EQ(form->controls().primaryView->size(), QSize(0, 0));
    EXPECT_EQ(form->windowTitle(), "PALETTES.DAT - " + program);
    EXPECT_TRUE(messages.empty());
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
    // One bad entry is a warning and not a refusal: the archive opens and its first picture is
    // shown as usual.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(text("primaryNameBox"), "u000RLEi");
}

TEST_F(MainWindowTest, OpeningRollsBackAKilledWriteAndSaysSo) {
    TwoImageArchive().writeTo(folder / "ART.DAT");
    const std::string original = ReadWholeFile(folder / "ART.DAT");
    // Leaves the archive as a process killed in the middle of a write would, with the journal for
    // a change of four bytes at offset 30 but none of them written yet.
    ASSERT_EQ(KillBeforeTheFirstChange(folder / "ART.DAT", {{30, "torn"}}), KillingFileOps::KilledStatus);
    std::string mixed = original;
    // Plays the half-finished write: bytes 30 and 31 have the new "to" of "torn", while 32 and 33
    // are still the old ones. Rolling back has to restore the first two.
    mixed.replace(30, 2, "to");
    WriteWholeFile(folder / "ART.DAT", mixed);
    openFromMenu("ART.DAT");
    EXPECT_TRUE(archiveOpen());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("rolled back")) << messages[0].toStdString();
    // Compared inside EXPECT_TRUE, so a failure does not print two whole binary files.
    EXPECT_TRUE(ReadWholeFile(folder / "ART.DAT") == original);
    EXPECT_FALSE(std::filesystem::exists(folder / "ART.DAT.journal"));
}

TEST_F(MainWindowTest, ArchiveWithoutImagesOpensAndShowsNothing) {
    writeAndOpen(ArchiveBuilder().palette("pal0", RampPalette()).palette("pal1", RampPalette()));
    EXPECT_TRUE(archiveOpen());
    EXPECT_EQ(form->controls().paletteList->count(), 2);
    // Still the box's starting value, because there is no picture whose name could replace it.
    EXPECT_EQ(text("primaryNameBox"), "u000");
    EXPECT_FALSE(primaryPixels().decoded());
}

TEST_F(MainWindowTest, CommandLinePathOfAnyNameOpensAndARefusalIsReported) {
    TwoImageArchive().writeTo(folder / "SOUND.DAT");
    EXPECT_TRUE(form->openArchive((folder / "SOUND.DAT").string()));
    EXPECT_EQ(text("primaryNameBox"), "u000RLEi");
    // The refusal shows both in the return value and as a message. It is the only message of the
    // test, so the open before it raised none.
    EXPECT_FALSE(form->openArchive((folder / "missing.dat").string()));
    EXPECT_EQ(messages.size(), 1u);
}

} // namespace
} // namespace dat::test
