#include "MainWindowFixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWheelEvent>

#include <string>
#include <vector>

namespace dat::test {
namespace {

// Width in pixels left for text inside a box, its frame and margins taken off.
int TextRoom(const QLineEdit* box) {
    QStyleOptionFrame frame;
    frame.initFrom(box);
    frame.rect = box->rect();
    frame.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, box);
    const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &frame, box);
    return contents.width() - 2 * 2; // the line edit's own margin each side
}

TEST_F(MainWindowTest, StartsWithEmptyBoxesThatHintWhatGoesInThemAndBothListsHidden) {
    EXPECT_EQ(form->windowTitle(), "Veskard dat file editor 4.1 by Tesmorin");
    EXPECT_EQ(text("primaryNameBox"), "u000");
    EXPECT_EQ(text("secondaryNameBox"), "u000");
    // Boxes that hold no value yet are empty, with a grey hint that fits inside them.
    struct Box {
        const char* name;
        const char* hint;
    };
    for (Box box :
         {Box{"colourNumberBox", "colour"}, Box{"penColourBox", "pixel"}, Box{"redBox", "red"},
          Box{"greenBox", "green"}, Box{"blueBox", "blue"}, Box{"headerTagBox", "tag"},
          Box{"headerSizeBox", "size"}, Box{"headerNameBox", "name"}, Box{"headerPaletteBox", "palette"},
          Box{"headerFlag1Box", "flag"}, Box{"headerFlag4Box", "flag"}, Box{"headerWidthBox", "width"},
          Box{"headerHeightBox", "height"}, Box{"primaryNameBox", "entry name"}}) {
        auto* found = control<QLineEdit>(box.name);
        if (box.name != std::string("primaryNameBox")) {
            EXPECT_EQ(found->text(), "") << box.name;
        }
        EXPECT_EQ(found->placeholderText(), box.hint) << box.name;
        EXPECT_LE(found->fontMetrics().horizontalAdvance(box.hint), TextRoom(found)) << box.name;
    }
    for (const char* name : {"indexNameValue", "indexOffsetValue", "indexLengthValue", "headerViewLabel"})
        EXPECT_EQ(caption(name), "") << name;
    EXPECT_EQ(caption("indexNameHeading"), "Name");
    EXPECT_EQ(caption("indexOffsetHeading"), "Addr");
    EXPECT_EQ(caption("indexLengthHeading"), "Size");
    EXPECT_FALSE(control("paletteList")->isVisible());
    EXPECT_FALSE(control("entryList")->isVisible());
    EXPECT_EQ(form->zoom(), 1);
    EXPECT_FALSE(form->document().isOpen());
}

// The views take what the window grows by, half the width each and all the height; the
// other controls keep their places beside them, and each group of controls its own
// arrangement; the laid-out size is the smallest.
TEST_F(MainWindowTest, TheViewsGrowWithTheWindowAndTheControlsKeepBesideThem) {
    const QSize laidOut = form->size();
    struct Expected {
        const char* name;
        QRect pixels; // after growing by 200 x 100
    };
    const Expected grown[] = {
        {"primaryViewport", {16, 80, 349, 309}},
        {"primaryVerticalBar", {364, 80, 13, 309}},
        {"primaryHorizontalBar", {16, 388, 349, 13}},
        {"loadImageButton", {40, 404, 49, 41}},
        {"primaryNameBox", {112, 48, 65, 25}},
        {"paletteGrid", {420, 144, 149, 150}},
        {"redBox", {428, 296, 41, 19}}, // right under the grid, as laid out
        {"secondaryViewport", {620, 80, 349, 309}},
        {"secondaryVerticalBar", {969, 80, 13, 309}},
        {"replaceColourButton", {796, 396, 49, 41}},
        {"headerTagBox", {32, 540, 33, 19}},
        {"headerFlag2Box", {288, 540, 33, 19}}, // the header row stays in one piece
        {"headerHeightBox", {448, 540, 73, 19}},
        {"changePaletteButton", {208, 556, 49, 17}},
        {"entryList", {32, 80, 81, 309}}, // over the primary view, as tall
    };
    // Each group's controls, whose places relative to one another do not change.
    const std::vector<std::vector<const char*>> groups = {
        {"headerTagLabel", "headerTagBox", "headerFlag1Box", "headerFlag2Label", "headerHeightBox",
         "changePaletteButton", "headerViewLabel"},
        {"colourSwatch", "colourNumberBox", "paletteGrid", "redBox", "blueBox", "rgbLabel",
         "replaceWithBitmapButton"},
        {"indexInfoLabel", "indexNameHeading", "indexNameValue", "indexLengthValue"},
    };
    const auto offsets = [this](const std::vector<const char*>& group) {
        std::vector<QPoint> from;
        for (const char* name : group)
            from.push_back(control(name)->pos() - control(group.front())->pos());
        return from;
    };
    std::vector<std::vector<QPoint>> before;
    for (const auto& group : groups)
        before.push_back(offsets(group));

    form->resize(laidOut + QSize(200, 100));
    for (const Expected& expected : grown)
        EXPECT_EQ(control(expected.name)->geometry(), expected.pixels) << expected.name;
    EXPECT_EQ(control("secondaryViewportClient")->size(), QSize(345, 305));
    EXPECT_EQ(form->controls().secondaryView->size(), QSize(345, 305));
    for (size_t g = 0; g < groups.size(); ++g)
        EXPECT_EQ(offsets(groups[g]), before[g]) << groups[g].front();
    EXPECT_EQ(control("indexInfoLabel")->pos(), QPoint(568 + 100, 408 + 100));

    form->resize(laidOut - QSize(100, 100)); // no smaller than laid out
    EXPECT_EQ(form->size(), laidOut);
    EXPECT_EQ(control("primaryViewport")->geometry(), QRect(16, 80, 249, 209));
    EXPECT_EQ(control("paletteGrid")->geometry(), QRect(320, 144, 149, 150));
    EXPECT_EQ(control("headerTagBox")->geometry(), QRect(32, 440, 33, 19));
    EXPECT_EQ(control("entryList")->geometry(), QRect(32, 80, 81, 209));
}

TEST_F(MainWindowTest, MenusCarryTheirNamesAndCaptions) {
    struct Item {
        const char* menu;
        const char* action;
        const char* caption;
    };
    for (Item item : {Item{"fileMenu", "openDatFileAction", "Open DAT file"},
                      Item{"fileMenu", "openBitmapAction", "Open Bitmap"},
                      Item{"fileMenu", "exitAction", "Exit"}, Item{"editMenu", "entryListAction", "Image"}}) {
        auto* menu = control<QMenu>(item.menu);
        auto* action = control<QAction>(item.action);
        // control() only records a failure and still returns null, so the test has to stop here
        // before either pointer is used.
        ASSERT_TRUE(menu && action);
        EXPECT_TRUE(menu->actions().contains(action)) << item.action;
        EXPECT_EQ(action->text(), item.caption);
    }
    EXPECT_EQ(control<QMenu>("fileMenu")->title(), "File");
    EXPECT_EQ(control<QMenu>("editMenu")->title(), "Edit");
}

TEST_F(MainWindowTest, ControlsStandWhereTheLayoutPutsThem) {
    // Twips / 15, relative to the window's inner area (or to the container).
    struct Placement {
        const char* name;
        QRect pixels;
    };
    const Placement placements[] = {
        {"primaryPreviousButton", {64, 48, 49, 29}},
        {"primaryNameBox", {112, 48, 65, 25}},
        {"primaryNextButton", {176, 48, 45, 29}},
        {"primaryViewport", {16, 80, 249, 209}},
        {"primaryVerticalBar", {264, 80, 13, 209}},
        {"primaryHorizontalBar", {16, 288, 249, 13}},
        {"loadImageButton", {40, 304, 49, 41}},
        {"saveAllAsBitmapsButton", {136, 344, 49, 41}},
        {"colourSwatch", {376, 88, 25, 25}},
        {"paletteGrid", {320, 144, 149, 150}},
        {"redBox", {328, 296, 41, 19}},
        {"replaceWithBitmapButton", {456, 80, 57, 41}},
        {"changePaletteButton", {208, 456, 49, 17}},
        {"secondaryViewport", {520, 80, 249, 209}},
        {"secondaryVerticalBar", {769, 80, 13, 209}},
        {"replaceColourButton", {696, 296, 49, 41}},
        {"penColourBox", {632, 352, 41, 19}},
        {"headerTagBox", {32, 440, 33, 19}},
        {"headerHeightBox", {448, 440, 73, 19}},
        {"entryList", {32, 80, 81, 209}},
    };
    for (const Placement& placement : placements)
        EXPECT_EQ(control(placement.name)->geometry(), placement.pixels) << placement.name;

    // Containers: the primary view at the viewport's top left, the palette list inside the palette grid.
    EXPECT_EQ(control("primaryView")->pos(), QPoint(0, 0));
    EXPECT_TRUE(control("primaryViewport")->isAncestorOf(control("primaryView")));
    EXPECT_EQ(control("secondaryView")->pos(), QPoint(0, 0));
    EXPECT_TRUE(control("secondaryViewport")->isAncestorOf(control("secondaryView")));
    EXPECT_TRUE(control("paletteGrid")->isAncestorOf(control("paletteList")));

    EXPECT_EQ(control("loadSecondImageButton")->toolTip(), "Load Second ICON into Right window.");
    EXPECT_EQ(control("saveImageButton")->toolTip(), "Replace Image in File with Image in this Box.");
    EXPECT_EQ(control("penPointButton")->toolTip(), "Editing Pen (P)"); // with its key
    EXPECT_EQ(control<QPushButton>("replaceWithBitmapButton")->text(), "Replace Image with bmp");

    // Every control fits inside the window's inner area.
    QWidget* client = form->centralWidget();
    for (QWidget* child : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(client->rect().contains(child->geometry())) << child->objectName().toStdString();
}

// The views' frames are drawn as the swatch's and the palette grid's: the same sunken edge,
// pixel for pixel, on each side.
TEST_F(MainWindowTest, TheViewsFramesMatchTheFramedSurfaces) {
    const QImage grid = control("paletteGrid")->grab().toImage();
    for (const char* view : {"primaryViewport", "secondaryViewport"}) {
        const QImage framed = control(view)->grab().toImage();
        for (int depth = 0; depth < 2; ++depth) {
            EXPECT_EQ(framed.pixel(depth, 20), grid.pixel(depth, 20)) << view << " left " << depth;
            EXPECT_EQ(framed.pixel(20, depth), grid.pixel(20, depth)) << view << " top " << depth;
            EXPECT_EQ(framed.pixel(framed.width() - 1 - depth, 20), grid.pixel(grid.width() - 1 - depth, 20))
                << view << " right " << depth;
        }
    }
}

// A 400 x 300 picture in a viewport of 245 x 205 pixels.
ArchiveBuilder LargePictureArchive() {
    // The large image comes before the small one, so that opening the archive shows it and the
    // tests need no load click to get scroll bars.
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette());
    archive.image("u000", "pal0", 400, 300,
                  EncodedRows(400, 300, [](int x, int y) { return (x / 100 + y / 100) % 4; }));
    archive.image("tiny", "pal0", 2, 2, SolidRows(2, 2, 1));
    return archive;
}

TEST_F(MainWindowTest, ScrollBarsMoveThePrimaryViewAndEndAtThePicturesEdge) {
    auto* horizontal = control<QScrollBar>("primaryHorizontalBar");
    auto* vertical = control<QScrollBar>("primaryVerticalBar");
    QWidget* picture = control("primaryView");
    EXPECT_FALSE(horizontal->isVisible()); // nothing to scroll to yet
    EXPECT_FALSE(vertical->isVisible());
    writeAndOpen(LargePictureArchive());
    // The maximum is the part of the picture that does not fit: 155 pixels across and 95 down. At
    // that value the picture's last column or row touches the viewport's edge.
    EXPECT_EQ(horizontal->singleStep(), 50);
    EXPECT_EQ(horizontal->pageStep(), 200);
    EXPECT_EQ(horizontal->maximum(), 400 - 245);
    EXPECT_EQ(vertical->maximum(), 300 - 205);
    EXPECT_TRUE(horizontal->isVisible());
    EXPECT_FALSE(horizontal->hasTracking()); // a dragged thumb moves the view on release

    // Tracking concerns a dragged thumb only; a value set from code takes effect at once, and the
    // view moves by the same amount to the left.
    horizontal->setValue(100);
    EXPECT_EQ(picture->pos(), QPoint(-100, 0));
    // The bar clamps 1000 to its maximum of 155, so the view never scrolls past the picture. The
    // vertical step that follows must leave this horizontal position alone.
    horizontal->setValue(1000);
    EXPECT_EQ(picture->pos(), QPoint(-155, 0));
    vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(picture->pos(), QPoint(-155, -50));

    // A picture that fits needs no bars, and is shown from its top left.
    setText("primaryNameBox", "tiny");
    // The view is still at (-155, -50) from the large picture. Loading one that fits has to reset
    // the position as well as hide the bars, or the small picture would lie outside the viewport.
    click("loadImageButton");
    EXPECT_FALSE(horizontal->isVisible());
    EXPECT_FALSE(vertical->isVisible());
    EXPECT_EQ(picture->pos(), QPoint(0, 0));
}

TEST_F(MainWindowTest, TheWheelScrollsAndShiftWheelScrollsSideways) {
    writeAndOpen(LargePictureArchive());
    auto* horizontal = control<QScrollBar>("primaryHorizontalBar");
    auto* vertical = control<QScrollBar>("primaryVerticalBar");
    // One notch is 120 units of angle delta, negative towards the user, so a positive count
    // scrolls down or right. The delta stays vertical even with Shift held; turning it sideways is
    // left to the receiving side. sendEvent() delivers at once, so the bars can be read straight
    // afterwards.
    auto wheel = [&](int notches, Qt::KeyboardModifiers modifiers) {
        const QPointF at(20, 20);
        QWheelEvent event(at, form->controls().primaryView->mapToGlobal(at), QPoint(),
                          QPoint(0, -120 * notches), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(form->controls().primaryView, &event);
    };
    wheel(1, Qt::NoModifier);
    EXPECT_EQ(vertical->value(), 50);
    EXPECT_EQ(form->controls().primaryView->pos(), QPoint(0, -50));
    wheel(-1, Qt::NoModifier);
    EXPECT_EQ(vertical->value(), 0);
    // Two notches are two single steps of 50. The vertical value must stay at 0, which shows that
    // Shift redirects the movement instead of adding to it.
    wheel(2, Qt::ShiftModifier);
    EXPECT_EQ(horizontal->value(), 100);
    EXPECT_EQ(vertical->value(), 0);
    EXPECT_EQ(form->controls().primaryView->pos(), QPoint(-100, 0));
}

TEST_F(MainWindowTest, ZoomKeepsThePicturePointAtTheViewsCentre) {
    writeAndOpen(LargePictureArchive());
    auto* horizontal = control<QScrollBar>("primaryHorizontalBar");
    auto* vertical = control<QScrollBar>("primaryVerticalBar");
    horizontal->setValue(100);
    vertical->setValue(50); // the centre shows picture point (222.5, 152.5)
    click("zoomInButton");
    // The viewport is 245 x 205, so its centre lies 122.5 and 102.5 from the edges. Down the
    // picture, 4 x 152.5 - 102.5 = 507.5 rounds up to 508.
    EXPECT_EQ(horizontal->value(), 768); // 4 x 222.5 - 122.5, rounded
    EXPECT_EQ(vertical->value(), 508);
    EXPECT_EQ(form->controls().primaryView->pos(), QPoint(-768, -508));
    // Going back divides by 4: (768 + 122.5) / 4 - 122.5 = 100.125, which rounds to 100. The half
    // pixel gained by rounding on the way in therefore does not shift the picture.
    click("actualSizeButton");
    EXPECT_EQ(horizontal->value(), 100);
    EXPECT_EQ(vertical->value(), 50);
}

// "Image" shows the entry list over the primary view, clear of its name box and buttons;
// "Image" again, Escape (wherever the focus is) and a click on the bare window close it.
TEST_F(MainWindowTest, TheEntryListOpensWithImageAndClosesWithImageEscapeOrABareClick) {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto* image = control<QAction>("entryListAction");
    QWidget* list = control("entryList");
    image->trigger();
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(control("primaryViewport")->geometry().contains(list->geometry()));
    image->trigger();
    EXPECT_FALSE(list->isVisible());

    image->trigger();
    EXPECT_TRUE(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    image->trigger();
    control("primaryNameBox")->setFocus();
    QTest::keyClick(control("primaryNameBox"), Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());

    // A click on a control leaves it; a click on the window's own surface hides it.
    image->trigger();
    click("actualSizeButton");
    EXPECT_TRUE(list->isVisible());
    QTest::mouseClick(form->centralWidget(), Qt::LeftButton, {}, QPoint(300, 20));
    EXPECT_FALSE(list->isVisible());
}

TEST_F(MainWindowTest, ExitClosesTheArchiveWithoutAsking) {
    ArchiveBuilder().image("u000", "pal0", 2, 2, SolidRows(2, 2, 1)).writeTo(folder / "ART.DAT");
    // Opened directly by path, without the menu and the chooser. Both assertions have to hold
    // first, since a closed document after exit proves nothing if none was open.
    ASSERT_TRUE(form->openArchive((folder / "ART.DAT").string()));
    ASSERT_TRUE(form->document().isOpen());

    // The fixture's exitHook counts the request in place of ending the program, so the document
    // can still be examined after the action has run.
    control<QAction>("exitAction")->trigger();
    EXPECT_FALSE(form->document().isOpen());
    EXPECT_EQ(exitRequests, 1);
    EXPECT_TRUE(messages.empty());
}

} // namespace
} // namespace dat::test
