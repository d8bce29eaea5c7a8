#include "MainWindowFixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>

namespace dat::test {
namespace {

TEST_F(MainWindowTest, StartsWithItsInitialTextsAndBothListsHidden) {
    EXPECT_EQ(form->windowTitle(), "Veskard dat file editor 4.1 by Tesmorin");
    EXPECT_EQ(text("Text1"), "u000");
    EXPECT_EQ(text("Text2"), "u000");
    EXPECT_EQ(text("Text3"), "Text3");
    EXPECT_EQ(text("Text4"), "Text4");
    for (int box = 5; box <= 17; ++box) { // the header row and the red, green and blue boxes
        QString name = QString("Text%1").arg(box);
        EXPECT_EQ(text(name.toLatin1().constData()), name);
    }
    for (const char* name : {"Label12_0", "Label12_1", "Label12_2"})
        EXPECT_EQ(caption(name), "Label12");
    EXPECT_EQ(caption("Label13_0"), "Name");
    EXPECT_EQ(caption("Label13_1"), "Addr");
    EXPECT_EQ(caption("Label13_2"), "Size");
    EXPECT_FALSE(control("List1")->isVisible());
    EXPECT_FALSE(control("List2")->isVisible());
    EXPECT_EQ(doc().Zoom, 1);
    EXPECT_EQ(form->channels().openCount(), 0);
}

TEST_F(MainWindowTest, MenusCarryTheirNamesAndCaptions) {
    struct Item {
        const char* menu;
        const char* action;
        const char* caption;
    };
    for (Item item : {Item{"File_file", "open_dat_file", "Open DAT file"},
                      Item{"File_file", "open_bitmap_file", "Open Bitmap"},
                      Item{"File_file", "File_exit", "Exit"}, Item{"edit", "edit_image", "Image"}}) {
        auto* menu = control<QMenu>(item.menu);
        auto* action = control<QAction>(item.action);
        ASSERT_TRUE(menu && action);
        EXPECT_TRUE(menu->actions().contains(action)) << item.action;
        EXPECT_EQ(action->text(), item.caption);
    }
    EXPECT_EQ(control<QMenu>("File_file")->title(), "File");
    EXPECT_EQ(control<QMenu>("edit")->title(), "Edit");
}

TEST_F(MainWindowTest, ControlsStandWhereTheLayoutPutsThem) {
    // Twips / 15, relative to the window's inner area (or to the container).
    struct Placement {
        const char* name;
        QRect pixels;
    };
    const Placement placements[] = {
        {"Command3", {64, 48, 49, 29}},    {"Text1", {112, 48, 65, 25}},
        {"Command4", {176, 48, 45, 29}},   {"Picture5", {16, 80, 249, 209}},
        {"VScroll1", {264, 80, 13, 209}},  {"HScroll1", {16, 288, 249, 13}},
        {"Command1", {40, 304, 49, 41}},   {"Command17", {136, 344, 49, 41}},
        {"Picture3", {376, 88, 25, 25}},   {"Picture4", {320, 144, 149, 150}},
        {"Text15", {328, 296, 41, 19}},    {"Command5", {456, 80, 57, 41}},
        {"Command14", {208, 456, 49, 17}}, {"Picture2", {520, 80, 249, 209}},
        {"Command12", {696, 296, 49, 41}}, {"Text4", {632, 352, 41, 19}},
        {"Text5", {32, 440, 33, 19}},      {"Text14", {448, 440, 73, 19}},
        {"List2", {32, 0, 81, 212}},
    };
    for (const Placement& placement : placements)
        EXPECT_EQ(control(placement.name)->geometry(), placement.pixels) << placement.name;

    // Containers: Picture1 at the viewport's top left, List1 inside the palette grid.
    EXPECT_EQ(control("Picture1")->pos(), QPoint(0, 0));
    EXPECT_TRUE(control("Picture5")->isAncestorOf(control("Picture1")));
    EXPECT_TRUE(control("Picture4")->isAncestorOf(control("List1")));

    EXPECT_EQ(control("Command10")->toolTip(), "Load Second ICON into Right window.");
    EXPECT_EQ(control("Command13")->toolTip(), "Replace Image in File with Image in this Box.");
    EXPECT_EQ(control("Command11")->toolTip(), "Editing Pen");
    EXPECT_EQ(control<QPushButton>("Command5")->text(), "Replace Image with bmp");

    // Every control fits inside the window's inner area.
    QWidget* client = form->centralWidget();
    for (QWidget* child : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(client->rect().contains(child->geometry())) << child->objectName().toStdString();
}

TEST_F(MainWindowTest, ScrollBarsMovePicture1InsideTheViewport) {
    auto* horizontal = control<QScrollBar>("HScroll1");
    auto* vertical = control<QScrollBar>("VScroll1");
    QWidget* picture = control("Picture1");
    EXPECT_EQ(horizontal->singleStep(), 50);
    EXPECT_EQ(horizontal->pageStep(), 200);
    EXPECT_EQ(horizontal->maximum(), 32767);
    EXPECT_FALSE(horizontal->hasTracking()); // a dragged thumb moves the view on release

    horizontal->setValue(200);
    EXPECT_EQ(picture->pos(), QPoint(-200, 0));
    horizontal->setValue(0);
    EXPECT_EQ(picture->pos(), QPoint(0, 0));

    vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(picture->pos(), QPoint(0, -50));
    vertical->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(picture->pos(), QPoint(0, -250));
}

TEST_F(MainWindowTest, EntryListShownByTheMenuAndHiddenByAClickOnTheBareWindow) {
    control<QAction>("edit_image")->trigger();
    EXPECT_TRUE(control("List2")->isVisible());
    // A click on a control leaves it; a click on the window's own surface hides it.
    click("Command8");
    EXPECT_TRUE(control("List2")->isVisible());
    QTest::mouseClick(form->centralWidget(), Qt::LeftButton, {}, QPoint(300, 20));
    EXPECT_FALSE(control("List2")->isVisible());
}

TEST_F(MainWindowTest, ExitClosesEveryChannelWithoutAsking) {
    ArchiveBuilder().image("u000", "pal0", 2, 2, SolidRows(2, 2, 1)).writeTo(folder / "ART.DAT");
    ASSERT_TRUE(form->OpenArchive((folder / "ART.DAT").string()));
    form->channels()[2].open(folder / "other.bin");
    ASSERT_EQ(form->channels().openCount(), 2);

    control<QAction>("File_exit")->trigger();
    EXPECT_EQ(form->channels().openCount(), 0);
    EXPECT_EQ(exitRequests, 1);
    EXPECT_TRUE(messages.empty());
}

} // namespace
} // namespace dat::test
