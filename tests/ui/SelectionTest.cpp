// Selecting, moving, cutting, copying and pasting through the real window: the selection
// tool in both views, the Edit menu's commands with the system clipboard, the secondary
// view's keys, and the name boxes, which keep the clipboard's keys for their text.
#include "EditorFixture.h"

#include "image/CopiedCells.h"
#include "ui/IndexedView.h"
#include "ui/PictureClipboard.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>

#include <string>
#include <vector>

namespace dat::test {
namespace {

int Pattern(int x, int y) {
    return 1 + (x + 2 * y) % 7;
}

// Palette 1 is palette 0 backwards: colour c of one is colour 255 - c of the other.
Palette Backwards() {
    const Palette ramp = RampPalette();
    Palette reversed;
    for (size_t c = 0; c < reversed.size(); ++c)
        reversed[c] = ramp[255 - c];
    return reversed;
}

ArchiveBuilder SelectionArchive() {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette());
    archive.palette("pal1", Backwards());
    archive.image("u000", "pal0", 6, 5, EncodedRows(6, 5, Pattern));
    archive.image("u001", "pal1", 5, 4, EncodedRows(5, 4, [](int, int) { return 200; }));
    return archive;
}

class SelectionTest : public EditorTest {
protected:
    void SetUp() override {
        open(SelectionArchive());
        QGuiApplication::clipboard()->clear();
    }
    QAction* action(const char* name) const {
        auto* found = form->findChild<QAction*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    int cell(int x, int y) const { return secondaryPixels().at(x, y); }
    int steps() const { return form->document().undoStack().index(); } // steps applied
    QString sizeText() const { return form->findChild<QLabel*>("selectionSizeLabel")->text(); }
    void key(Qt::Key pressed) const { QTest::keyClick(form->controls().secondaryViewport, pressed); }
    // A left drag over cells of the primary view at zoom 1.
    void dragInPrimary(QPoint from, QPoint to) {
        PictureCanvas* canvas = form->controls().primaryView;
        const auto send = [&](QEvent::Type type, QPoint cellAt, Qt::MouseButton button,
                              Qt::MouseButtons held) {
            const QPointF position = at(canvas, cellAt.x() - 1, cellAt.y() - 1);
            QMouseEvent event(type, position, canvas->mapToGlobal(position), button, held, Qt::NoModifier);
            QApplication::sendEvent(canvas, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    // The same in the secondary view, which may be at another zoom.
    void dragCells(QPoint from, QPoint to) {
        const int zoom = form->secondaryZoom();
        drag(Qt::LeftButton, {QPoint(zoom * (from.x() - 1), zoom * (from.y() - 1)),
                              QPoint(zoom * (to.x() - 1), zoom * (to.y() - 1))});
    }
    std::vector<std::vector<int>> secondaryCells() const {
        std::vector<std::vector<int>> rows;
        for (int y = 1; y <= secondaryPixels().height(); ++y) {
            rows.emplace_back();
            for (int x = 1; x <= secondaryPixels().width(); ++x)
                rows.back().push_back(cell(x, y));
        }
        return rows;
    }
};

TEST_F(SelectionTest, CellsCopiedInThePrimaryViewPasteWithTheirIndexes) {
    loadPrimary("u000");
    loadSecondary("u001");
    form->controls().colourNumberBox->setText("");
    action("selectionToolAction")->trigger();
    dragInPrimary({2, 1}, {3, 2});
    EXPECT_EQ(form->controls().colourNumberBox->text(), ""); // the press selected, picked nothing
    EXPECT_EQ(sizeText(), "selection 2 x 2");
    action("copyAction")->trigger();

    // On the clipboard in the own form and as an image in the cells' own colours.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasFormat(CopiedCellsMimeType));
    const QByteArray own = data->data(CopiedCellsMimeType);
    const std::optional<CopiedCells> copied =
        DecodeCopiedCells(std::string_view(own.constData(), static_cast<size_t>(own.size())));
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->palette, RampPalette());
    EXPECT_EQ(copied->cells.at(2, 2), Pattern(3, 2));
    const auto image = qvariant_cast<QImage>(data->imageData());
    ASSERT_EQ(image.size(), QSize(2, 2));
    EXPECT_EQ(image.pixel(1, 0), RampColour(Pattern(3, 1)));

    // Into the secondary picture, whose palette gives those indexes other colours: they stay.
    const auto before = secondaryCells();
    action("pasteAction")->trigger();
    EXPECT_EQ(secondaryCells(), before); // floating, not yet in the picture
    EXPECT_EQ(steps(), 0);
    key(Qt::Key_Return);
    for (int y = 1; y <= 2; ++y)
        for (int x = 1; x <= 2; ++x)
            EXPECT_EQ(cell(x, y), Pattern(x + 1, y)) << x << "," << y;
    EXPECT_EQ(cell(3, 1), 200);
    EXPECT_EQ(steps(), 1);
    form->undo();
    EXPECT_EQ(secondaryCells(), before);

    // The clipboard outlives the picture; Escape drops a paste.
    loadSecondary("u000");
    const auto other = secondaryCells();
    action("pasteAction")->trigger();
    key(Qt::Key_Escape);
    EXPECT_EQ(secondaryCells(), other);
    EXPECT_EQ(sizeText(), "selection 2 x 2"); // the primary view's still
    EXPECT_EQ(steps(), 0);

    // A press on any other control places a paste before it does what it does.
    action("pasteAction")->trigger();
    QTest::mouseClick(form->controls().colourNumberBox, Qt::LeftButton);
    EXPECT_EQ(cell(1, 1), Pattern(2, 1));
    EXPECT_EQ(steps(), 1);
}

TEST_F(SelectionTest, APastedImageIsMatchedToThePaletteUnlessItsIndexesAreKept) {
    loadSecondary("u001"); // palette 1: colour c of palette 0 at 255 - c
    QImage truecolour(2, 1, QImage::Format_RGB32);
    truecolour.setPixel(0, 0, RampColour(245));
    truecolour.setPixel(1, 0, RampColour(235));
    QImage paletted(2, 1, QImage::Format_Indexed8);
    paletted.setColorTable(ColourTable(RampPalette()));
    paletted.setPixel(0, 0, 10);
    paletted.setPixel(1, 0, 20);
    const struct {
        const char* what;
        QImage image;
        const char* command;
        int first;
        int second;
    } cases[] = {
        {"a truecolour image, matched", truecolour, "pasteAction", 10, 20},
        {"a palette image in other colours, matched", paletted, "pasteAction", 245, 235},
        {"a palette image, its indexes kept", paletted, "pasteIndexesAction", 10, 20},
        {"a truecolour image with its indexes kept, matched", truecolour, "pasteIndexesAction", 10, 20},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        QGuiApplication::clipboard()->setImage(each.image);
        action(each.command)->trigger();
        key(Qt::Key_Enter);
        EXPECT_EQ(cell(1, 1), each.first);
        EXPECT_EQ(cell(2, 1), each.second);
        EXPECT_EQ(cell(3, 1), 200);
        EXPECT_EQ(steps(), 1);
        form->undo();
        form->document().undoStack().clear();
    }
}

TEST_F(SelectionTest, MoveNudgeCutAndDeleteAreOneStepEach) {
    loadSecondary("u000");
    setSecondaryZoom(4);
    const auto original = secondaryCells();
    action("selectionToolAction")->trigger();
    dragCells({1, 1}, {2, 2});
    EXPECT_EQ(form->document().picture(EditorDocument::View::Secondary).width(), 6);
    EXPECT_EQ(sizeText(), "selection 2 x 2");

    dragCells({1, 1}, {3, 1}); // inside the selection: its cells go two to the right
    std::vector<std::vector<int>> expected = original;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            expected[y][x] = 0; // the background index
            expected[y][x + 2] = original[y][x];
        }
    EXPECT_EQ(secondaryCells(), expected);
    EXPECT_EQ(steps(), 1);

    form->controls().secondaryViewport->setFocus();
    key(Qt::Key_Down);
    std::vector<std::vector<int>> nudged = expected;
    for (int x = 2; x < 4; ++x) {
        nudged[0][x] = 0;
        nudged[1][x] = expected[0][x];
        nudged[2][x] = expected[1][x];
    }
    EXPECT_EQ(secondaryCells(), nudged);
    EXPECT_EQ(steps(), 2);

    action("cutAction")->trigger();
    std::vector<std::vector<int>> cut = nudged;
    for (int y = 1; y < 3; ++y)
        for (int x = 2; x < 4; ++x)
            cut[y][x] = 0;
    EXPECT_EQ(secondaryCells(), cut);
    EXPECT_EQ(steps(), 3);
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(CopiedCellsMimeType));

    action("selectAllAction")->trigger(); // the pointer was over no view: the primary's, then
    form->controls().secondaryViewport->setFocus();
    action("selectAllAction")->trigger();
    EXPECT_EQ(sizeText(), "selection 6 x 5");
    action("deleteSelectionAction")->trigger();
    EXPECT_EQ(secondaryCells(), std::vector<std::vector<int>>(5, std::vector<int>(6, 0)));
    EXPECT_EQ(steps(), 4);
    action("deselectAction")->trigger();
    EXPECT_EQ(sizeText(), "");

    for (int step = 0; step < 4; ++step)
        form->undo();
    EXPECT_EQ(secondaryCells(), original);
}

TEST_F(SelectionTest, TheSelectionIsFramedInBlackAndWhiteOverThePicture) {
    loadSecondary("u000");
    setSecondaryZoom(8);
    form->controls().secondaryViewport->setFocus();
    action("selectAllAction")->trigger();
    const QImage shown = form->controls().secondaryView->grab().toImage();
    const int border = form->controls().secondaryView->borderWidth();
    int black = 0;
    int white = 0;
    for (int x = border; x < border + 48; ++x) {
        const QRgb pixel = shown.pixel(x, border) & 0xFFFFFF;
        black += pixel == 0 ? 1 : 0;
        white += pixel == 0xFFFFFF ? 1 : 0;
    }
    EXPECT_EQ(black + white, 48); // the top edge, a dash of each by turns
    EXPECT_GT(black, 16);
    EXPECT_GT(white, 16);
    EXPECT_EQ(shown.pixel(border + 1, border + 1), RampColour(Pattern(1, 1))); // inside: the picture
    EXPECT_EQ(shown.pixel(border + 48, border + 1) & 0xFFFFFF,
              shown.pixel(border + 60, border + 1) & 0xFFFFFF);
}

TEST_F(SelectionTest, TheNameBoxesKeepTheClipboardKeysForTheirText) {
    loadSecondary("u000");
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->controls().secondaryViewport->setFocus();
    action("selectAllAction")->trigger();
    QSignalSpy copies(action("copyAction"), &QAction::triggered);
    QSignalSpy pastes(action("pasteAction"), &QAction::triggered);

    QLineEdit* box = form->controls().secondaryNameBox;
    box->setFocus();
    box->setText("u000RLEi");
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "u000RLEi");
    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(box->text(), "");
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->text(), "u000RLEiu000RLEi");
    EXPECT_EQ(copies.count(), 0);
    EXPECT_EQ(pastes.count(), 0);
    EXPECT_EQ(sizeText(), "selection 6 x 5"); // Ctrl+A selected the text, not the cells

    // Out of the box, the keys are the picture's.
    form->controls().secondaryViewport->setFocus();
    QTest::keyClick(form->controls().secondaryViewport, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copies.count(), 1);
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(CopiedCellsMimeType));
}

} // namespace
} // namespace dat::test
