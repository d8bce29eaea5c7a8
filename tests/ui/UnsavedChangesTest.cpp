// Pixels painted in the secondary view are never lost without a word: the title says so,
// and every action that would drop them asks Save / Discard / Cancel first.
#include "EditorFixture.h"

#include "ui/FileChooser.h"

#include <QAction>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include <functional>

namespace dat::test {
namespace {

// The window's title while ART.DAT is open, and after OTHER.DAT was.
const QString Title = "ART.DAT - Veskard dat file editor 4.1 by Tesmorin";
const QString OtherTitle = "OTHER.DAT - Veskard dat file editor 4.1 by Tesmorin";
constexpr int U001Entry = 2; // pal0, u000, u001, u002, from 0

// All pixels are 5, so a painted 11 stands out. The order of the calls fixes the entry numbers
// that U001Entry relies on.
ArchiveBuilder ThreePictures() {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette());
    for (const char* name : {"u000", "u001", "u002"})
        archive.image(name, "pal0", 4, 3, EncodedRows(4, 3, [](int, int) { return 5; }));
    return archive;
}

// The colour of pixel (1, 1) of u001 as the archive at path holds it.
int StoredU001Pixel(const std::filesystem::path& path) {
    // A second document reads the file itself, so the answer does not depend on what the window
    // holds in memory.
    EditorDocument stored;
    stored.open(path);
    stored.showEntry(EditorDocument::View::Secondary, U001Entry, 1);
    return stored.picture(EditorDocument::View::Secondary).at(1, 1);
}

// Sends the window the two events of a drop in their order, entering first. Both point at data,
// which lives on the stack here and so must outlast them.
void DropFile(MainWindow& window, const std::filesystem::path& file) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
    const QPoint at = window.controls().primaryView->mapTo(&window, QPoint(1, 1));
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    // Lets anything the drop left queued run before the caller looks at the result.
    QCoreApplication::processEvents();
}

class UnsavedChangesTest : public EditorTest {
protected:
    // Exit is only counted, so the test program goes on. The member other has its value by now, as
    // members are set before the constructor's body runs.
    UnsavedChangesTest() {
        prompts.exit = [this] { ++exitRequests; };
        ThreePictures().writeTo(other);
    }
    // Also called by the loops below to start each case with u001 shown and nothing painted. An
    // ASSERT that fails in here leaves only this function, not the loop that called it.
    void SetUp() override {
        open(ThreePictures());
        loadSecondary("u001");
        ASSERT_EQ(form->document().shownEntry(EditorDocument::View::Secondary), U001Entry);
    }
    // Leaves one unsaved pixel: the press at the view's top left corner hits cell (1, 1), as cells
    // count from 1, and turns its 5 into 11.
    void paint() {
        QTest::mouseClick(form->controls().penPointButton, Qt::LeftButton);
        form->controls().colourNumberBox->setText("11");
        press(0, 0);
        release(0, 0);
        ASSERT_EQ(secondaryPixels().at(1, 1), 11);
    }

    std::filesystem::path other = folder / "OTHER.DAT";

public:
    using EditorTest::prompts; // the actions answer the chooser
    // Public, as the functions in Action are no members of the fixture. It has to be 0 before each
    // run, since Exit counts as done at exactly 1.
    int exitRequests = 0;
};

// The actions that would lose the pixels; each says whether it went ahead.
struct Action {
    const char* name;
    const char* asks; // what the question names
    // Takes the fixture as well as the window, since one action must set the chooser's answer
    // first.
    std::function<void(UnsavedChangesTest&, MainWindow&)> run;
    std::function<bool(UnsavedChangesTest&, MainWindow&)> wentAhead;
};

// Tells something only if u001 was shown before the action, as SetUp sees to.
bool ShowsAnotherPicture(UnsavedChangesTest&, MainWindow& window) {
    return window.document().shownEntry(EditorDocument::View::Secondary) != U001Entry;
}
bool OpenedOther(UnsavedChangesTest&, MainWindow& window) {
    return window.document().archivePath().filename() == "OTHER.DAT";
}

// The functions returned outlive this call, so they hold copies of the path and of click, not
// references.
std::vector<Action> Actions(const std::filesystem::path& other) {
    auto click = [](QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); };
    return {
        {"next", "showing u002RLEi",
         [click](UnsavedChangesTest&, MainWindow& w) { click(w.controls().secondaryNextButton); },
         ShowsAnotherPicture},
        {"previous", "showing u000RLEi",
         [click](UnsavedChangesTest&, MainWindow& w) { click(w.controls().secondaryPreviousButton); },
         ShowsAnotherPicture},
        {"load 2nd image", "showing u002RLEi",
         [click](UnsavedChangesTest&, MainWindow& w) {
             // The typed name is in the box before any question comes up, so it is still there
             // after Cancel.
             w.controls().secondaryNameBox->setText("u002");
             click(w.controls().loadSecondImageButton);
         },
         ShowsAnotherPicture},
        {"Enter in the name box", "showing u002RLEi",
         [](UnsavedChangesTest&, MainWindow& w) {
             w.controls().secondaryNameBox->setText("u002");
             QTest::keyClick(w.controls().secondaryNameBox, Qt::Key_Return);
         },
         ShowsAnotherPicture},
        {"Open DAT file", "opening OTHER.DAT",
         [other](UnsavedChangesTest& test, MainWindow& w) {
             // Set just before the action is triggered, to answer the file dialog with OTHER.DAT.
             test.prompts.chooser = [other](FileChooser& dialog) { dialog.choose(other); };
             w.controls().openDatFileAction->trigger();
         },
         OpenedOther},
        {"Open Recent", "opening OTHER.DAT",
         [other](UnsavedChangesTest&, MainWindow& w) {
             // The archive just added is expected first in the menu. No menu is opened on screen,
             // so aboutToShow is emitted by hand before its actions are read.
             w.settings().addRecentArchive(QString::fromStdString(other.string()));
             auto* recent = w.findChild<QMenu*>("recentMenu");
             emit recent->aboutToShow();
             recent->actions().front()->trigger();
         },
         OpenedOther},
        {"a drop", "opening OTHER.DAT", [other](UnsavedChangesTest&, MainWindow& w) { DropFile(w, other); },
         OpenedOther},
        {"Exit", "ending the editor",
         [](UnsavedChangesTest&, MainWindow& w) { w.controls().exitAction->trigger(); },
         [](UnsavedChangesTest& test, MainWindow&) { return test.exitRequests == 1; }},
        {"closing the window", "closing the window", [](UnsavedChangesTest&, MainWindow& w) { w.close(); },
         [](UnsavedChangesTest&, MainWindow& w) { return !w.isVisible(); }},
    };
}

TEST_F(UnsavedChangesTest, PaintedPixelsMarkTheTitleUntilSavedOrUndone) {
    form->show();
    EXPECT_EQ(form->windowTitle(), Title);
    paint();
    EXPECT_EQ(form->windowTitle(), "*" + Title);
    // Undo brings the pixels back to what the archive holds, so the mark goes; redo brings it back
    // and leaves 11 for the save to write.
    form->undo();
    EXPECT_EQ(form->windowTitle(), Title);
    form->redo();
    EXPECT_EQ(form->windowTitle(), "*" + Title);
    QTest::mouseClick(form->controls().saveImageButton, Qt::LeftButton);
    EXPECT_EQ(form->windowTitle(), Title);
    EXPECT_EQ(StoredU001Pixel(archivePath), 11);
}

TEST_F(UnsavedChangesTest, WithNothingUnsavedEveryActionGoesAheadAtOnce) {
    for (const Action& action : Actions(other)) {
        SetUp();
        // Closing is judged by the window no longer being visible, so a window never shown would
        // pass without the action doing anything.
        form->show();
        action.run(*this, *form);
        EXPECT_TRUE(action.wentAhead(*this, *form)) << action.name;
        exitRequests = 0;
    }
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(UnsavedChangesTest, EveryActionAsksAndFollowsTheAnswer) {
    // Serves all the cases, since each one writes the same three pictures again before it starts.
    const std::string before = ReadWholeFile(archivePath);
    for (const Action& action : Actions(other)) {
        for (QMessageBox::StandardButton answer :
             {QMessageBox::Cancel, QMessageBox::Discard, QMessageBox::Save}) {
            const std::string what = std::string(action.name) + ", answered " +
                                     (answer == QMessageBox::Save      ? "Save"
                                      : answer == QMessageBox::Discard ? "Discard"
                                                                       : "Cancel");
            // The case before may have saved 11 into u001; this puts the 5 back.
            ThreePictures().writeTo(archivePath);
            SetUp();
            form->show();
            paint();
            // Cleared only now, so that a question raised while the case was set up is not counted
            // as the action's.
            questions.clear();
            exitRequests = 0;
            // What the question box will be answered with, set before the action runs because the
            // question comes up within it.
            unsavedAnswer = answer;
            const QString secondaryName = form->controls().secondaryNameBox->text();

            action.run(*this, *form);
            // Exactly one: an action that passes through several checks must not ask twice. The
            // ASSERT also guards questions[0] below.
            ASSERT_EQ(questions.size(), 1u) << what;
            EXPECT_TRUE(questions[0].contains("u001RLEi") && questions[0].contains(action.asks) &&
                        questions[0].contains("ART.DAT"))
                << what << ": " << questions[0].toStdString();
            if (answer == QMessageBox::Cancel) {
                // Nothing changes: the same picture, its pixels, the archive, the title.
                EXPECT_FALSE(action.wentAhead(*this, *form)) << what;
                EXPECT_EQ(form->document().shownEntry(EditorDocument::View::Secondary), U001Entry) << what;
                EXPECT_EQ(secondaryPixels().at(1, 1), 11) << what;
                EXPECT_EQ(form->document().archivePath(), archivePath) << what;
                EXPECT_TRUE(form->document().isModified()) << what;
                EXPECT_EQ(form->windowTitle(), "*" + Title) << what;
                EXPECT_TRUE(form->isVisible()) << what;
                // "load 2nd image" and "Enter in the name box" put u002 in the box themselves, so
                // its text differs after Cancel. "next" asks the same question but types nothing,
                // hence the test of its name too.
                const bool typesAName =
                    std::string(action.asks) == "showing u002RLEi" && std::string(action.name) != "next";
                if (!typesAName) {
                    EXPECT_EQ(form->controls().secondaryNameBox->text(), secondaryName) << what;
                }
            } else {
                EXPECT_TRUE(action.wentAhead(*this, *form)) << what;
                // Holds for Exit and closing as well, which show no other picture: after Discard
                // the document no longer counts as modified.
                EXPECT_FALSE(form->document().isModified()) << what;
                EXPECT_EQ(form->windowTitle(), OpenedOther(*this, *form) ? OtherTitle : Title) << what;
            }
            const bool saved = answer == QMessageBox::Save;
            // Read from ART.DAT even when OTHER.DAT is open by now: 11 after Save, 5 after Discard
            // or Cancel.
            EXPECT_EQ(StoredU001Pixel(archivePath), saved ? 11 : 5)
                << what << ": saved into u001, nowhere else";
            // The whole file is compared, so a write anywhere in it would show, not just one to
            // the pixel.
            if (!saved) {
                EXPECT_EQ(ReadWholeFile(archivePath), before) << what;
            }
            EXPECT_TRUE(messages.empty()) << what;
        }
    }
}

TEST_F(UnsavedChangesTest, ASaveThatFailsKeepsThePixelsAndStopsTheAction) {
    for (const Action& action : Actions(other)) {
        ThreePictures().writeTo(archivePath);
        SetUp();
        form->show();
        paint();
        // Cleared so that the one message counted below is the failed save's.
        messages.clear();
        exitRequests = 0;
        unsavedAnswer = QMessageBox::Save;
        // Another program rewrote the archive: "Save Image" refuses to write.
        ArchiveBuilder changed = ThreePictures();
        // One more picture makes the file differ from the one the window opened. It comes last, so
        // u001 keeps its entry number.
        changed.image("u003", "pal0", 1, 1, EncodedRows(1, 1, [](int, int) { return 1; }));
        changed.writeTo(archivePath);
        // Taken after the rewrite, as this is the version the refused save must leave in place.
        const std::string onDisk = ReadWholeFile(archivePath);

        action.run(*this, *form);
        // Although the answer was Save, the action must not go on: the pixels exist only in the
        // window, and going on would drop them.
        EXPECT_FALSE(action.wentAhead(*this, *form)) << action.name;
        EXPECT_EQ(messages.size(), 1u) << action.name;
        EXPECT_TRUE(form->document().isModified()) << action.name;
        EXPECT_EQ(secondaryPixels().at(1, 1), 11) << action.name;
        EXPECT_EQ(ReadWholeFile(archivePath), onDisk) << action.name;
    }
}

} // namespace
} // namespace dat::test
