// The entry list's context menu: the entry actions on its current row ("Add picture...",
// "Rename...", "Delete" here), each one undo step that gives the file back byte for byte, and
// the list, paging and views that follow.
#include "EditorFixture.h"

#include <QAction>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QUndoStack>

#include <optional>

namespace dat::test {
namespace {

class EntryListMenuTest : public EditorTest {
protected:
    void SetUp() override {
        ArchiveBuilder archive;
        archive.palette("pal0", RampPalette());                                              // 0
        archive.image("u000", "pal0", 2, 2, EncodedRows(2, 2, [](int, int) { return 10; })); // 1
        archive.image("u001", "pal0", 2, 2, EncodedRows(2, 2, [](int, int) { return 11; })); // 2
        archive.chunk("noteTEXT", "some text");                                              // 3
        archive.image("u002", "pal0", 3, 1, EncodedRows(3, 1, [](int, int) { return 12; })); // 4
        open(archive);
    }

    void answerText(const QString& text) {
        prompts.text = [text](const QString&, const QString&) { return std::optional(text); };
    }
    // Makes the entry current in the list, as a right click on it does.
    void selectEntry(int entry) { form->controls().entryList->setCurrentRow(entry); }
    QStringList listed() const {
        QStringList names;
        for (int row = 0; row < form->controls().entryList->count(); ++row)
            names << form->controls().entryList->item(row)->text();
        return names;
    }
    int undoSteps() { return form->document().undoStack().count(); }
};

TEST_F(EntryListMenuTest, TheContextMenuOffersTheEntryActions) {
    QStringList captions;
    for (const QAction* action : form->controls().entryListMenu->actions())
        captions << action->text();
    EXPECT_EQ(captions, QStringList({"Add picture...", "Rename...", "Delete", "Change palette...",
                                     "Duplicate...", "Export raw...", "Replace raw..."}));
    EXPECT_EQ(form->controls().entryList->contextMenuPolicy(), Qt::CustomContextMenu);

    // A right click makes the entry under the pointer current; below the last one only
    // "Add picture..." is offered.
    QListWidget* list = form->controls().entryList;
    list->show();
    emit list->customContextMenuRequested(list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_TRUE(form->controls().deleteEntryAction->isEnabled());
    form->controls().entryListMenu->hide();
    emit list->customContextMenuRequested(QPoint(5, list->viewport()->height() - 2));
    EXPECT_FALSE(form->controls().deleteEntryAction->isEnabled());
    EXPECT_FALSE(form->controls().renameEntryAction->isEnabled());
    form->controls().entryListMenu->hide();
}

// Del deletes the list's current entry while the list has the focus, and only then.
TEST_F(EntryListMenuTest, TheDeleteKeyDeletesInTheListOnly) {
    QListWidget* list = form->controls().entryList;
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    list->show();
    selectEntry(2);
    // In a view (where Del is the selection's) it does not.
    PictureView* view = form->controls().secondaryViewport;
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(doc().EntryCount, 5);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    EXPECT_EQ(listed(), QStringList({"pal0CPal", "u000RLEi", "noteTEXT", "u002RLEi"}));
    EXPECT_TRUE(form->statusText().startsWith("Deleted u001RLEi from ")) << form->statusText().toStdString();
}

// A 3 x 2 palette picture of the indexes 40 to 45, colour c of its table colourOf(c).
template <typename ColourOf> QImage IndexedPicture(ColourOf colourOf) {
    QImage picture(3, 2, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (int c = 0; c < 256; ++c)
        colours.push_back(colourOf(c));
    picture.setColorTable(colours);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            picture.setPixel(x, y, static_cast<uint>(40 + x + 3 * y));
    return picture;
}

TEST_F(EntryListMenuTest, AddPictureWritesTheFilesIndexesShowsItAndIsUndoneByteForByte) {
    const std::string before = ReadWholeFile(archivePath);
    const std::filesystem::path file = folder / "new.png";
    ASSERT_TRUE(IndexedPicture(RampColour).save(QString::fromStdString(file.string()), "PNG"));
    prompts.file = [&](const QString&, const QString&) { return QString::fromStdString(file.string()); };
    QString suggested;
    prompts.text = [&](const QString&, const QString& initial) {
        suggested = initial;
        return std::optional<QString>("new0");
    };

    form->controls().addPictureAction->trigger();
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    EXPECT_FALSE(form->statusText().contains("matched")) << form->statusText().toStdString();
    EXPECT_EQ(suggested, "u003"); // the first free name
    ASSERT_EQ(doc().EntryCount, 6);
    EXPECT_EQ(doc().EntryNames[5], "new0RLEi");
    EXPECT_EQ(listed().back(), "new0RLEi");
    EXPECT_EQ(form->controls().primaryNameBox->text(), "new0RLEi");
    ASSERT_EQ(primaryPixels().width(), 3);
    for (int y = 1; y <= 2; ++y)
        for (int x = 1; x <= 3; ++x)
            EXPECT_EQ(primaryPixels().at(x, y), 40 + (x - 1) + 3 * (y - 1));
    const std::string after = ReadWholeFile(archivePath);

    form->undo();
    EXPECT_EQ(ReadWholeFile(archivePath), before);
    EXPECT_EQ(listed().size(), 5);
    EXPECT_EQ(form->controls().primaryNameBox->text(), "u002RLEi"); // the picture before the one gone
    form->redo();
    EXPECT_EQ(ReadWholeFile(archivePath), after);
    EXPECT_EQ(listed().size(), 6);
}

// Indexes whose colours in the file differ from the palette's are matched by colour.
TEST_F(EntryListMenuTest, AddPictureMatchesIndexesOfOtherColoursAndSaysSo) {
    const std::filesystem::path file = folder / "sorted.png";
    ASSERT_TRUE(IndexedPicture([](int c) {
                    return RampColour(255 - c);
                }).save(QString::fromStdString(file.string()), "PNG"));
    prompts.file = [&](const QString&, const QString&) { return QString::fromStdString(file.string()); };
    answerText("new0");
    form->controls().addPictureAction->trigger();
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    for (int y = 1; y <= 2; ++y)
        for (int x = 1; x <= 3; ++x)
            EXPECT_EQ(primaryPixels().at(x, y), 255 - (40 + (x - 1) + 3 * (y - 1)));
    EXPECT_TRUE(form->statusText().contains("sorted.png: 6 of the 6 indexes it uses stand for other colours"))
        << form->statusText().toStdString();
}

TEST_F(EntryListMenuTest, RenameFollowsInTheListAndTheNameBoxesAndIsUndoneByteForByte) {
    loadPrimary("u001");
    loadSecondary("u001");
    const std::string before = ReadWholeFile(archivePath);
    selectEntry(2);
    answerText("r001");
    form->controls().renameEntryAction->trigger();
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    EXPECT_EQ(doc().EntryNames[2], "r001RLEi");
    EXPECT_EQ(listed()[2], "r001RLEi");
    EXPECT_EQ(form->controls().primaryNameBox->text(), "r001RLEi");
    EXPECT_EQ(form->controls().secondaryNameBox->text(), "r001RLEi");
    EXPECT_EQ(form->document().header(EditorDocument::View::Primary)->name, "r001"); // the header follows

    form->undo();
    EXPECT_EQ(ReadWholeFile(archivePath), before);
    EXPECT_EQ(listed()[2], "u001RLEi");
    EXPECT_EQ(form->controls().primaryNameBox->text(), "u001RLEi");
}

TEST_F(EntryListMenuTest, DeleteShiftsTheEntriesTheViewsAndPagingAndIsUndoneByteForByte) {
    // Deleting entry 2 moves noteTEXT from 3 to 2 and u002 from 4 to 3. The primary view loses its
    // picture, while the secondary view only has its entry number changed.
    loadPrimary("u001");   // entry 2
    loadSecondary("u002"); // entry 4
    const std::string before = ReadWholeFile(archivePath);
    selectEntry(2);
    form->controls().deleteEntryAction->trigger();
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    ASSERT_EQ(doc().EntryCount, 4);
    EXPECT_EQ(listed(), QStringList({"pal0CPal", "u000RLEi", "noteTEXT", "u002RLEi"}));
    // The primary view takes the picture after the one deleted; the secondary keeps its own.
    EXPECT_EQ(form->controls().primaryNameBox->text(), "u002RLEi");
    // 12 is the fill of u002, so the pixels were loaded again along with the name.
    EXPECT_EQ(primaryPixels().at(1, 1), 12);
    EXPECT_EQ(form->document().shownEntry(EditorDocument::View::Secondary), 3);
    // The same entry has two numbers: 3 in the document, and 4 in paging, where the index takes
    // the first place.
    EXPECT_EQ(form->pagedEntry(EditorDocument::View::Secondary), 4); // paging counts the index first
    QTest::mouseClick(form->controls().secondaryPreviousButton, Qt::LeftButton);
    // Paging steps through entries of other types too, so the one before u002 is the text and not
    // the picture u000.
    EXPECT_EQ(form->controls().secondaryNameBox->text(), "noteTEXT"); // entry 2 now

    form->undo();
    EXPECT_EQ(ReadWholeFile(archivePath), before);
    EXPECT_EQ(listed().size(), 5);
    // The undo brings the entry back but not the view: the primary view stays on u002, which has
    // the number 4 again, and does not return to u001.
    EXPECT_EQ(form->document().shownEntry(EditorDocument::View::Primary), 4);
    EXPECT_EQ(primaryPixels().at(1, 1), 12);
}

// Edit > Undo and Redo say in the status bar which step they took, not what the step's
// command said when it was done.
TEST_F(EntryListMenuTest, UndoAndRedoSayWhichStepTheyTook) {
    QAction* undoItem = form->controls().undoAction;
    QAction* redoItem = form->controls().redoAction;
    selectEntry(2);
    form->controls().deleteEntryAction->trigger();
    ASSERT_TRUE(form->statusText().startsWith("Deleted u001RLEi"));
    selectEntry(1);
    answerText("r000");
    form->controls().renameEntryAction->trigger();
    ASSERT_TRUE(messages.empty()) << messages.front().toStdString();

    const std::pair<QAction*, const char*> steps[] = {
        {undoItem, "Undid: Rename u000RLEi to r000RLEi"},
        {undoItem, "Undid: Delete u001RLEi"},
        {redoItem, "Redid: Delete u001RLEi"},
    };
    for (const auto& [item, says] : steps) {
        item->trigger();
        EXPECT_EQ(form->statusText(), says);
    }

    // A step whose write is refused (another program changed the file) is not taken.
    std::string changed = ReadWholeFile(archivePath);
    changed[0] = static_cast<char>(changed[0] ^ 1);
    WriteWholeFile(archivePath, changed);
    undoItem->trigger();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(form->statusText(), "Nothing was undone");
    EXPECT_EQ(ReadWholeFile(archivePath), changed);
}

// Each refusal is one message, and the archive and the undo stack are as they were.
TEST_F(EntryListMenuTest, RefusedEditsSayWhyAndChangeNothing) {
    const std::filesystem::path file = folder / "one.png";
    QImage one(1, 1, QImage::Format_Indexed8);
    one.setColorTable({qRgb(0, 0, 0)});
    one.fill(0);
    ASSERT_TRUE(one.save(QString::fromStdString(file.string()), "PNG"));
    prompts.file = [&](const QString&, const QString&) { return QString::fromStdString(file.string()); };
    struct Refusal {
        const char* what;
        int entry;
        QAction* MainWindowControls::*action;
        const char* typed;
        const char* says;
    };
    const Refusal refusals[] = {
        {"rename to a taken name", 2, &MainWindowControls::renameEntryAction, "u000", "is taken"},
        {"rename into another type", 2, &MainWindowControls::renameEntryAction, "u001CPal",
         "changes its type"},
        {"rename to a name too long", 2, &MainWindowControls::renameEntryAction, "toolongname",
         "not an entry name"},
        {"delete a palette pictures name", 0, &MainWindowControls::deleteEntryAction, "",
         "is the palette of"},
        {"add under a taken name", 1, &MainWindowControls::addPictureAction, "u002", "is taken"},
        {"add under another type", 1, &MainWindowControls::addPictureAction, "pictTEXT", "ends in \"RLEi\""},
    };
    const std::string before = ReadWholeFile(archivePath);
    for (const Refusal& refusal : refusals) {
        messages.clear();
        selectEntry(refusal.entry);
        answerText(refusal.typed);
        (form->controls().*refusal.action)->trigger();
        ASSERT_EQ(messages.size(), 1u) << refusal.what;
        EXPECT_TRUE(messages[0].contains(refusal.says)) << refusal.what << ": " << messages[0].toStdString();
        EXPECT_EQ(ReadWholeFile(archivePath), before) << refusal.what;
        EXPECT_EQ(undoSteps(), 0) << refusal.what;
    }
    EXPECT_EQ(listed().size(), 5);
}

} // namespace
} // namespace dat::test
