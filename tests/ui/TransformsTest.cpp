// Edit > Transform on the secondary picture through the main window: each transform one
// undo step, its refusals, and "Save Image" of a picture whose size changed.
#include "EditorFixture.h"

#include "archive/EntryLookup.h"
#include "archive/IndexLoader.h"
#include "host/FileChannel.h"
#include "image/ImageDecoder.h"
#include "support/PixelRows.h"
#include "ui/PictureTransformActions.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QSpinBox>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dat::test {
namespace {

using View = EditorDocument::View;
using Rows = std::vector<std::string>;

// No two cells are alike, so each flip and turn gives a result of its own, and none is 0, so there
// is no background to crop away.
const Rows Odd = {"123", "456"};                          // u000, 3 x 2
// The cells that are not 0 span columns 3 to 4 and rows 2 to 3. The crop to them is 12, 30: the 0
// inside the box stays.
const Rows Sprite = {"00000", "00120", "00300", "00000"}; // u001, on background 0
const Rows Blank = {"00", "00"};                          // u002
// u000's header bytes after the size field that are neither width nor height.
constexpr std::array<uint8_t, 4> OddFlags{1, 2, 3, 4};
// Not zero, so a save that cleared these bytes instead of keeping them would show.
constexpr uint16_t OddExtra = 0x1234;

// u000 is built as a whole chunk because it needs flags and an extra value of its own; the other
// pictures do without them.
ArchiveBuilder TransformArchive() {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette());
    archive.chunk("u000RLEi", ImageChunk("u000", "pal0", 3, 2, EncodedDigits(Odd), OddFlags, OddExtra));
    archive.image("u001", "pal0", 5, 4, EncodedDigits(Sprite));
    archive.image("u002", "pal0", 2, 2, EncodedDigits(Blank));
    return archive;
}

// The transforms are run by triggering the window's actions by object name, as the menu would, and
// checked in the shown picture, the undo stack and the file. The helpers that read the file open
// it anew, so they see what was saved and not what the window holds.
class TransformsTest : public EditorTest {
protected:
    void SetUp() override { open(TransformArchive()); }

    // findChild() gives null for an unknown name; the check puts that name into the failure.
    QAction* action(const char* name) const {
        auto* found = form->findChild<QAction*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void trigger(const char* name) const { action(name)->trigger(); }
    // The index and not the count of the stack: an undone step stays on the stack for redo, but
    // the index goes down.
    int steps() const { return form->document().undoStack().index(); }
    // The canvas size dialog's next answer: these values and OK.
    void answerCanvas(int width, int height, const char* anchor, int fill) {
        prompts.ownDialog = [=](QDialog& dialog) {
            dialog.findChild<QSpinBox*>("canvasWidthBox")->setValue(width);
            dialog.findChild<QSpinBox*>("canvasHeightBox")->setValue(height);
            auto* anchors = dialog.findChild<QComboBox*>("canvasAnchorBox");
            // findText() gives -1 for a text not in the list, which would leave the box without a
            // choice, so the anchor must be spelt as the dialog shows it.
            anchors->setCurrentIndex(anchors->findText(anchor));
            dialog.findChild<QSpinBox*>("canvasFillBox")->setValue(fill);
            return QDialog::Accepted;
        };
    }
    // The chunk of u000RLEi as the file holds it now.
    std::string oddChunkOnDisk() const {
        FileChannel file;
        file.openExisting(archivePath);
        Document tables;
        LoadIndex(tables, file);
        const IndexRow& row = tables.IndexTable[static_cast<size_t>(FindFirstEntry(tables, "u000RLEi"))];
        // The size in the header leaves out the tag and the size field itself, 4 bytes each, hence
        // the 8 more. The text returned starts with the tag, so positions in it are offsets within
        // the chunk.
        return file.read(row.offset + 1, static_cast<int64_t>(ReadImageHeader(file, row.offset).size) + 8);
    }
    PixelGrid oddOnDisk() const {
        FileChannel file;
        file.openExisting(archivePath);
        Document tables;
        LoadIndex(tables, file);
        return DecodeImage(file,
                           tables.IndexTable[static_cast<size_t>(FindFirstEntry(tables, "u000RLEi"))].offset)
            .pixels;
    }
};

TEST_F(TransformsTest, EachTransformIsOneStepThatUndoGivesBack) {
    struct Case {
        const char* what;
        const char* picture;
        std::function<void()> run;
        Rows expected;
    };
    // Makes the run function of a case that only triggers an action. The name is captured by copy,
    // as the inner function is called long after this one has returned.
    const auto menu = [this](const char* name) { return [this, name] { trigger(name); }; };
    // A turn by 90 is clockwise: the first column of 123, 456 read upwards becomes the first row,
    // 41. Selections count cells from 1, so QRect(2, 1, 2, 2) takes columns 2 to 3 of rows 1 to 2.
    // The anchor is where the old picture stays: at the bottom right of 5 x 3 the fill takes two
    // columns on the left and a row on top; at the left of 4 x 2 one row goes at the top, one at
    // the bottom, and the last column.
    const Case cases[] = {
        {"flip horizontally", "u000", menu("flipHorizontallyAction"), {"321", "654"}},
        {"flip vertically", "u000", menu("flipVerticallyAction"), {"456", "123"}},
        {"rotate 90", "u000", menu("rotate90Action"), {"41", "52", "63"}},
        {"rotate 180", "u000", menu("rotate180Action"), {"654", "321"}},
        {"rotate 270", "u000", menu("rotate270Action"), {"36", "25", "14"}},
        {"crop to selection",
         "u000",
         [this] {
             form->pictureTransforms().setSelectionProvider([] { return QRect(2, 1, 2, 2); });
             trigger("cropToSelectionAction");
         },
         {"23", "56"}},
        {"crop to content", "u001", menu("cropToContentAction"), {"12", "30"}},
        {"canvas grown at the bottom right",
         "u000",
         [this] {
             answerCanvas(5, 3, "Bottom right", 9);
             trigger("canvasSizeAction");
         },
         {"99999", "99123", "99456"}},
        {"canvas cut about the middle left",
         "u001",
         [this] {
             answerCanvas(4, 2, "Left", 7);
             trigger("canvasSizeAction");
         },
         {"0012", "0030"}},
    };
    for (const Case& c : cases) {
        loadSecondary(c.picture);
        const PixelGrid original = secondaryPixels();
        // The cases share one window, so steps are counted from where each one starts.
        const int before = steps();
        c.run();
        EXPECT_EQ(DigitsOf(secondaryPixels()), c.expected) << c.what;
        EXPECT_EQ(steps(), before + 1) << c.what;
        EXPECT_TRUE(form->document().isModified()) << c.what;
        EXPECT_TRUE(messages.empty()) << c.what;
        // The view and the header follow the new size.
        const QSize size(secondaryPixels().width(), secondaryPixels().height());
        EXPECT_EQ(form->controls().secondaryView->indexedPicture().size(), size) << c.what;
        // The header is checked beside the pixels because it holds a size of its own, which has to
        // change with them and come back with the undo.
        const std::optional<ImageHeader>& header = form->document().header(View::Secondary);
        ASSERT_TRUE(header) << c.what;
        EXPECT_EQ(QSize(header->width, header->height), size) << c.what;

        trigger("undoAction");
        EXPECT_EQ(secondaryPixels(), original) << c.what;
        EXPECT_EQ(form->controls().secondaryView->indexedPicture().size(),
                  QSize(original.width(), original.height()))
            << c.what;
        EXPECT_EQ(form->document().header(View::Secondary)->width, original.width()) << c.what;
        EXPECT_FALSE(form->document().isModified()) << c.what;
        trigger("redoAction");
        EXPECT_EQ(DigitsOf(secondaryPixels()), c.expected) << c.what;
        // Takes the selection of the crop case away again, so that later cases run without one.
        form->pictureTransforms().setSelectionProvider({});
    }
}

TEST_F(TransformsTest, RefusalsSayWhyAndChangeNothing) {
    struct Case {
        const char* what;
        const char* picture; // nullptr: none shown
        std::function<void()> run;
        const char* said;
    };
    // The cases without a picture come first because the window is shared: once one is loaded it
    // stays shown. The canvas of 8192 x 8193 is a single row over the limit, and the selection at
    // (10, 10) has no cell in common with the 3 x 2 picture.
    const Case cases[] = {
        {"no picture shown", nullptr, [this] { trigger("rotate90Action"); }, "shows no picture"},
        {"no picture to size", nullptr, [this] { trigger("canvasSizeAction"); }, "shows no picture"},
        {"every pixel background", "u002", [this] { trigger("cropToContentAction"); }, "would be empty"},
        {"a canvas larger than a view holds", "u000",
         [this] {
             answerCanvas(8192, 8193, "Centre", 0);
             trigger("canvasSizeAction");
         },
         "larger than the 8192 x 8192"},
        {"a selection beside the picture", "u000",
         [this] {
             form->pictureTransforms().setSelectionProvider([] { return QRect(10, 10, 2, 2); });
             trigger("cropToSelectionAction");
         },
         "would be empty"},
    };
    for (const Case& c : cases) {
        // Messages add up over the test, and each case must give exactly one.
        messages.clear();
        if (c.picture != nullptr)
            loadSecondary(c.picture);
        const PixelGrid before = secondaryPixels();
        const int stepsBefore = steps();
        c.run();
        // Stops the test when there is no message, as the next line reads the first one.
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_TRUE(messages[0].contains(c.said)) << c.what << ": " << messages[0].toStdString();
        EXPECT_EQ(secondaryPixels(), before) << c.what;
        EXPECT_EQ(steps(), stepsBefore) << c.what;
        EXPECT_FALSE(form->document().isModified()) << c.what;
    }
}

// The picture would count as unsaved though no cell changed.
TEST_F(TransformsTest, ATransformThatChangesNoCellIsNoStep) {
    loadSecondary("u000"); // no background cell to crop away
    // The content of u000 is the whole 3 x 2 picture. This is no refusal, so it is told in the
    // status text and not in a message box.
    trigger("cropToContentAction");
    EXPECT_EQ(steps(), 0);
    EXPECT_FALSE(form->document().isModified());
    EXPECT_TRUE(form->statusText().contains("stays as it is")) << form->statusText().toStdString();
    EXPECT_TRUE(messages.empty());
}

TEST_F(TransformsTest, CanvasSizeStartsAtThePictureAndCancelChangesNothing) {
    loadSecondary("u001");
    QString started;
    // Reads what the dialog offers before anything is typed, then cancels. It runs inside the
    // trigger() below, so started is filled when that returns.
    prompts.ownDialog = [&started](QDialog& dialog) {
        started = QStringLiteral("%1 x %2, %3, fill %4")
                      .arg(dialog.findChild<QSpinBox*>("canvasWidthBox")->value())
                      .arg(dialog.findChild<QSpinBox*>("canvasHeightBox")->value())
                      .arg(dialog.findChild<QComboBox*>("canvasAnchorBox")->currentText())
                      .arg(dialog.findChild<QSpinBox*>("canvasFillBox")->value());
        return QDialog::Rejected;
    };
    trigger("canvasSizeAction");
    EXPECT_EQ(started, "5 x 4, Centre, fill 0");
    EXPECT_EQ(DigitsOf(secondaryPixels()), Sprite);
    EXPECT_EQ(steps(), 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(TransformsTest, CropToSelectionIsOfferedOnlyWhileThereIsASelection) {
    QMenu* menu = form->findChild<QMenu*>("transformMenu");
    ASSERT_NE(menu, nullptr);
    // The signal is sent by hand because the action is enabled or disabled as the menu opens, and
    // no menu is opened here.
    emit menu->aboutToShow();
    EXPECT_FALSE(action("cropToSelectionAction")->isEnabled()); // no selection by default

    std::optional<QRect> selection = QRect(1, 1, 1, 1);
    // Setting a provider updates the action at once, without the menu. The function reads the
    // variable by reference, so the reset below changes its answer, but nobody is told of it until
    // the menu is about to show again.
    form->pictureTransforms().setSelectionProvider([&selection] { return selection; });
    EXPECT_TRUE(action("cropToSelectionAction")->isEnabled());
    selection.reset();
    emit menu->aboutToShow();
    EXPECT_FALSE(action("cropToSelectionAction")->isEnabled());
}

TEST_F(TransformsTest, FourQuarterTurnsSaveTheArchiveByteForByte) {
    const std::string before = ReadWholeFile(archivePath);
    loadSecondary("u000");
    // Width and height swap at each turn, 3 x 2 to 2 x 3 and back, so after four the size and the
    // cells are those of the start, though four steps are on the stack.
    for (int turn = 0; turn < 4; ++turn)
        trigger("rotate90Action");
    EXPECT_EQ(steps(), 4);
    QTest::mouseClick(form->controls().saveImageButton, Qt::LeftButton);
    EXPECT_TRUE(messages.empty());
    // Comparing the whole file also covers the header bytes, the index and the other pictures, and
    // holds the encoder to the same bytes for the same cells.
    EXPECT_EQ(ReadWholeFile(archivePath), before);
}

TEST_F(TransformsTest, SaveImageOfATurnedPictureWritesItsNewSizeAndKeepsTheOtherHeaderBytes) {
    const std::string fileBefore = ReadWholeFile(archivePath);
    const std::string chunkBefore = oddChunkOnDisk();
    loadSecondary("u000");
    trigger("rotate90Action");
    const PixelGrid turned = secondaryPixels();
    QTest::mouseClick(form->controls().saveImageButton, Qt::LeftButton);
    ASSERT_TRUE(messages.empty());
    EXPECT_FALSE(form->document().isModified());

    const std::string chunk = oddChunkOnDisk();
    // The turned picture is 2 wide and 3 high, so these bytes are 00 02 00 03. Bytes 4 to 7, the
    // size field, are not compared, as the turned rows may encode to another length.
    EXPECT_EQ(chunk.substr(20, 4), BigEndian16(2) + BigEndian16(3)); // width, height
    EXPECT_EQ(chunk.substr(0, 4), chunkBefore.substr(0, 4));         // tag
    EXPECT_EQ(chunk.substr(8, 12), chunkBefore.substr(8, 12));       // name, palette, flags
    EXPECT_EQ(chunk.substr(24, 2), chunkBefore.substr(24, 2));       // extra
    EXPECT_TRUE(SameCells(oddOnDisk(), turned));
    EXPECT_EQ(DigitsOf(oddOnDisk()), (Rows{"41", "52", "63"}));

    // Undo takes the save back first, then the turn.
    trigger("undoAction");
    // The save is a step of its own: undoing it restores the file byte for byte but leaves the
    // picture turned, which therefore counts as unsaved again.
    EXPECT_EQ(ReadWholeFile(archivePath), fileBefore);
    EXPECT_EQ(DigitsOf(secondaryPixels()), (Rows{"41", "52", "63"}));
    EXPECT_TRUE(form->document().isModified());
    trigger("undoAction");
    EXPECT_EQ(DigitsOf(secondaryPixels()), Odd);
    EXPECT_FALSE(form->document().isModified());
    // The first redo turns the picture, the second writes it to the file again, after which
    // nothing is unsaved.
    trigger("redoAction");
    trigger("redoAction");
    EXPECT_EQ(DigitsOf(oddOnDisk()), (Rows{"41", "52", "63"}));
    EXPECT_FALSE(form->document().isModified());
}

TEST_F(TransformsTest, ATransformOfAPictureNoLongerShownIsPassedOverByUndo) {
    loadSecondary("u000");
    trigger("flipVerticallyAction");
    loadSecondary("u001"); // its edits discarded
    ASSERT_EQ(DigitsOf(secondaryPixels()), Sprite);
    // The flip belongs to u000. Applied to u001 it would swap the rows 00120 and 00300, so the
    // unchanged digits show that it was not run.
    trigger("undoAction");
    EXPECT_EQ(DigitsOf(secondaryPixels()), Sprite);
    EXPECT_EQ(form->statusText(), "Nothing was undone");
}

TEST_F(TransformsTest, AGrownPictureLowersTheZoomToOneItFitsAt) {
    loadSecondary("u000");
    setSecondaryZoom(32);
    ASSERT_EQ(form->secondaryZoom(), 32);
    // At zoom 32 a side of 300 cells would take 9600 pixels, so the zoom has to give way.
    answerCanvas(300, 300, "Centre", 0);
    trigger("canvasSizeAction");
    ASSERT_EQ(secondaryPixels().width(), 300);
    EXPECT_EQ(form->secondaryZoom(), 24); // 7200 x 7200 device pixels at most
    trigger("undoAction");
    EXPECT_EQ(form->secondaryZoom(), 24); // a smaller picture keeps the step it has
}

} // namespace
} // namespace dat::test
