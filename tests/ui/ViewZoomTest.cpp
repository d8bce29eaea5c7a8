// The zoom steps of the views and the Ctrl+wheel, key and box that move between them.
#include "MainWindowFixture.h"

#include "ui/ViewZoom.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QSpinBox>
#include <QWheelEvent>

namespace dat::test {
namespace {

TEST(ViewZoom, StepsFitAndBounds) {
    EXPECT_EQ(NextZoomStep(1, 1), 2);
    EXPECT_EQ(NextZoomStep(4, 1), 6);
    EXPECT_EQ(NextZoomStep(5, 1), 6); // between steps: to the neighbour
    EXPECT_EQ(NextZoomStep(5, -1), 4);
    EXPECT_EQ(NextZoomStep(32, 1), 32);
    EXPECT_EQ(NextZoomStep(1, -1), 1);
    EXPECT_EQ(FitZoomStep(40, 30, 245, 205), 6);  // 240 x 180
    EXPECT_EQ(FitZoomStep(300, 10, 245, 205), 1); // even 1 is too wide
    EXPECT_EQ(FitZoomStep(1, 1, 245, 205), 32);
    EXPECT_EQ(BoundedZoomStep(32, 2048, 2048, int64_t{8192} * 8192), 4);
    EXPECT_EQ(BoundedZoomStep(12, 10, 10, int64_t{8192} * 8192), 12);
}

class ViewZoomWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        ArchiveBuilder archive;
        archive.palette("pal0", RampPalette());
        archive.image("u000", "pal0", 300, 300,
                      EncodedRows(300, 300, [](int x, int y) { return (x + y) % 256; }));
        writeAndOpen(archive);
        setText("secondaryNameBox", "u000");
        click("loadSecondImageButton");
    }
    // One notch of Ctrl+wheel at a viewport point of the view.
    void ctrlWheel(EditorDocument::View view, QPointF viewportPoint, int notches) {
        QWidget* surface = view == EditorDocument::View::Primary
                               ? static_cast<QWidget*>(form->controls().primaryView)
                               : form->controls().secondaryView;
        const QPointF at = viewportPoint - QPointF(surface->pos());
        QWheelEvent event(at, surface->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(surface, &event);
    }
};

TEST_F(ViewZoomWindowTest, CtrlWheelStepsKeepThePicturePointUnderThePointer) {
    for (EditorDocument::View view : {EditorDocument::View::Primary, EditorDocument::View::Secondary}) {
        PictureView& scroller = form->pictureView(view);
        scroller.setScroll({50, 10});
        const QPointF pointer(100, 60); // picture point (150, 70) at zoom 1
        ASSERT_EQ(scroller.scroll(), QPoint(50, 10));
        int zoom = 1;
        for (int expected : {2, 3, 4, 6, 4, 3}) {
            ctrlWheel(view, pointer, expected > zoom ? 1 : -1);
            ASSERT_EQ(form->zoomOf(view), expected);
            const QPoint scroll = scroller.scroll();
            EXPECT_NEAR((scroll.x() + pointer.x()) / expected, 150, 0.5 / expected) << expected;
            EXPECT_NEAR((scroll.y() + pointer.y()) / expected, 70, 0.5 / expected) << expected;
            zoom = expected;
        }
    }
    // The boxes show each view's step.
    EXPECT_EQ(control<QComboBox>("primaryZoomBox")->currentText(), "3x");
    EXPECT_EQ(control<QComboBox>("secondaryZoomBox")->currentText(), "3x");
    EXPECT_EQ(form->controls().primaryView->size(), QSize(900, 900));
}

TEST_F(ViewZoomWindowTest, KeysAndFitActOnTheViewThePointerWasOverLast) {
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(form->controls().secondaryViewportClient, &enter);
    control<QAction>("zoomStepInAction")->trigger();
    control<QAction>("zoomStepInAction")->trigger();
    EXPECT_EQ(form->secondaryZoom(), 3);
    EXPECT_EQ(form->zoom(), 1);
    EXPECT_EQ(form->controls().secondaryView->size(), QSize(900, 900));

    QApplication::sendEvent(form->controls().primaryViewportClient, &enter);
    control<QAction>("zoomStepInAction")->trigger();
    EXPECT_EQ(form->zoom(), 2);
    control<QAction>("zoomStepOutAction")->trigger();
    control<QAction>("zoomStepOutAction")->trigger();
    EXPECT_EQ(form->zoom(), 1);

    // "Fit": the largest step at which the whole picture shows; none fits, so 1.
    click("zoomInButton");
    ASSERT_EQ(form->zoom(), 4);
    control<QAction>("fitAction")->trigger();
    EXPECT_EQ(form->zoom(), 1);
}

TEST_F(ViewZoomWindowTest, FitShowsASmallPictureWhole) {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette());
    archive.image("u000", "pal0", 40, 30, SolidRows(40, 30, 3));
    writeAndOpen(archive, "SMALL.DAT");
    auto* box = control<QComboBox>("primaryZoomBox");
    box->setCurrentIndex(box->findData(0));
    emit box->activated(box->currentIndex());
    EXPECT_EQ(form->zoom(), 6);
    EXPECT_EQ(form->controls().primaryView->size(), QSize(240, 180));
    EXPECT_TRUE(control<QScrollBar>("primaryHorizontalBar")->isHidden());
    EXPECT_EQ(box->currentText(), "6x");
}

// The box reads the step the view is drawn at: a previewed file is drawn at the view's
// zoom, "Fit" fits the picture the view shows, and with nothing to fit the step stays.
TEST_F(ViewZoomWindowTest, TheZoomBoxReadsWhatThePreviewIsDrawnAt) {
    QImage picture(20, 10, QImage::Format_RGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            picture.setPixel(x, y, qRgb(10 * x, 20 * y, 7));
    const std::filesystem::path file = folder / "preview.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG"));
    auto* box = control<QComboBox>("secondaryZoomBox");
    const auto choose = [box](int zoom) {
        box->setCurrentIndex(box->findData(zoom));
        emit box->activated(box->currentIndex());
    };
    const auto expectDrawnAt = [&](int zoom) {
        EXPECT_EQ(form->secondaryZoom(), zoom);
        EXPECT_EQ(box->currentText(), QString("%1x").arg(zoom));
        const QImage& shown = form->controls().secondaryView->image();
        ASSERT_GE(shown.width(), 20 * zoom);
        ASSERT_GE(shown.height(), 10 * zoom);
        for (QPoint cell : {QPoint(0, 0), QPoint(19, 9), QPoint(7, 3)})
            EXPECT_EQ(shown.pixel(zoom * cell.x() + zoom - 1, zoom * cell.y()), picture.pixel(cell)) << zoom;
    };
    choose(8);
    form->openBitmap(file);
    expectDrawnAt(8);
    choose(2);
    expectDrawnAt(2);
    choose(0); // "Fit": 12 x (20 x 10) fits 245 x 205, the 300 x 300 picture behind it only at 1
    expectDrawnAt(12);

    MainWindow fresh(TestSettings(folder.path()), prompts); // nothing shown in either view
    for (QComboBox* freshBox : {fresh.controls().primaryZoomBox, fresh.controls().secondaryZoomBox}) {
        freshBox->setCurrentIndex(freshBox->findData(0));
        emit freshBox->activated(freshBox->currentIndex());
        EXPECT_EQ(freshBox->currentText(), "1x");
    }
    EXPECT_EQ(fresh.zoom(), 1);
    EXPECT_EQ(fresh.secondaryZoom(), 1);
}

// A drag with the middle button, or with the left one while Space is held over the
// viewport, moves the view with the pointer and picks and paints nothing.
TEST_F(ViewZoomWindowTest, MiddleDragAndSpaceDragPan) {
    using View = EditorDocument::View;
    const auto send = [](QWidget* to, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
                         QPoint at) {
        QMouseEvent event(type, QPointF(at), to->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(to, &event);
    };
    QWidget* primary = form->controls().primaryView;
    form->pictureView(View::Primary).setScroll({20, 20});
    send(primary, QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, {60, 60});
    // The view has moved under the pointer by then: positions are taken on the screen.
    send(primary, QEvent::MouseMove, Qt::NoButton, Qt::MiddleButton, {50, 45});
    send(primary, QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, {50, 45});
    EXPECT_EQ(form->pictureView(View::Primary).scroll(), QPoint(30, 35));
    EXPECT_EQ(text("colourNumberBox"), ""); // no pick

    QWidget* secondary = form->controls().secondaryView;
    const PixelGrid before = secondaryPixels();
    form->controls().secondaryViewportClient->setAttribute(Qt::WA_UnderMouse);
    // Space reaches the widget with the keyboard focus, here the form itself.
    QWidget* focused = form->centralWidget();
    QKeyEvent spaceDown(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(focused, &spaceDown);
    send(secondary, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {30, 30});
    send(secondary, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {10, 20});
    send(secondary, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {10, 20});
    QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(focused, &spaceUp);
    EXPECT_EQ(form->pictureView(View::Secondary).scroll(), QPoint(20, 10));
    EXPECT_EQ(secondaryPixels(), before);
    EXPECT_FALSE(form->document().undoStack().canUndo());
}

// With the keyboard focus in a box that takes text, Space is typed there even while the
// pointer is over a view, and a left drag then paints instead of panning.
TEST_F(ViewZoomWindowTest, SpaceIsTypedIntoAFocusedTextBoxWhileThePointerIsOverAView) {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QWidget* secondary = form->controls().secondaryView;
    form->controls().secondaryViewportClient->setAttribute(Qt::WA_UnderMouse);
    auto* spinBox = new QSpinBox(form->centralWidget());
    auto* editableBox = new QComboBox(form->centralWidget());
    editableBox->setEditable(true);
    spinBox->show();
    editableBox->show();
    struct Case {
        QWidget* box;
        QLineEdit* text; // where the space shows; nullptr: a number box, which refuses it
    };
    auto* nameBox = control<QLineEdit>("primaryNameBox");
    auto* colourBox = control<QLineEdit>("colourNumberBox");
    for (const Case& c : {Case{nameBox, nameBox}, Case{colourBox, colourBox}, Case{spinBox, nullptr},
                          Case{editableBox, editableBox->lineEdit()}}) {
        c.box->setFocus();
        ASSERT_TRUE(c.box->hasFocus()) << c.box->metaObject()->className();
        const QString before = c.text ? c.text->text() : QString();
        form->pictureView(EditorDocument::View::Secondary).setScroll({0, 0});
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Space);
        QTest::mousePress(secondary, Qt::LeftButton, {}, {30, 30});
        QTest::mouseMove(secondary, {10, 20});
        QTest::mouseRelease(secondary, Qt::LeftButton, {}, {10, 20});
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ(form->pictureView(EditorDocument::View::Secondary).scroll(), QPoint(0, 0))
            << c.box->metaObject()->className();
        if (c.text) {
            EXPECT_EQ(c.text->text(), before + " ") << c.box->metaObject()->className();
        }
    }
}

// The columns of row y of the view as shown on screen (grabbed, in device pixels) that
// differ from the picture's one colour.
std::vector<int> ColumnsUnlike(QWidget* view, int y, QRgb colour) {
    const QImage shown = view->grab().toImage();
    std::vector<int> columns;
    for (int x = 0; x < shown.width(); ++x)
        if (shown.pixel(x, y) != colour)
            columns.push_back(x);
    return columns;
}

TEST_F(ViewZoomWindowTest, GridLinesFallBetweenImagePixelsFromZoomFourUp) {
    ArchiveBuilder archive;
    archive.palette("pal0", RampPalette());
    archive.image("u000", "pal0", 5, 4, SolidRows(5, 4, 3));
    writeAndOpen(archive, "SMALL.DAT");
    auto* box = control<QComboBox>("primaryZoomBox");
    const auto zoomTo = [box](int zoom) {
        box->setCurrentIndex(box->findData(zoom));
        emit box->activated(box->currentIndex());
    };
    QWidget* view = form->controls().primaryView;
    zoomTo(8);
    ASSERT_EQ(view->size(), QSize(40, 32));
    EXPECT_EQ(ColumnsUnlike(view, 3, RampColour(3)), (std::vector<int>{8, 16, 24, 32}));
    EXPECT_EQ(ColumnsUnlike(view, 8, RampColour(3)).size(), 40u); // a line between rows 1 and 2
    // The kept picture, as bitmaps are stored, has no lines.
    EXPECT_EQ(form->controls().primaryView->image().pixel(8, 3), RampColour(3));
    zoomTo(3);
    EXPECT_TRUE(ColumnsUnlike(view, 3, RampColour(3)).empty());
    zoomTo(4);
    EXPECT_EQ(ColumnsUnlike(view, 1, RampColour(3)), (std::vector<int>{4, 8, 12, 16}));
    control<QAction>("pixelGridAction")->trigger(); // G: off
    EXPECT_TRUE(ColumnsUnlike(view, 1, RampColour(3)).empty());
}

// A pan stops where the picture's edges meet the viewport's: far drags either way leave
// the scroll at 0 or at the picture's size less what shows, and the secondary view's range
// takes in the strip its horizontal bar covers.
TEST_F(ViewZoomWindowTest, PansStopAtThePicturesEdges) {
    using View = EditorDocument::View;
    const auto middleDrag = [](QWidget* on, QPoint by) {
        const QPointF from(100, 100);
        const QPointF to = from + QPointF(by);
        QMouseEvent press(QEvent::MouseButtonPress, from, on->mapToGlobal(from), Qt::MiddleButton,
                          Qt::MiddleButton, Qt::NoModifier);
        QApplication::sendEvent(on, &press);
        QMouseEvent move(QEvent::MouseMove, to, on->mapToGlobal(from) + QPointF(by), Qt::NoButton,
                         Qt::MiddleButton, Qt::NoModifier);
        QApplication::sendEvent(on, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, on->mapToGlobal(from) + QPointF(by),
                            Qt::MiddleButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(on, &release);
    };
    const int barHeight = control<QScrollBar>("secondaryHorizontalBar")->sizeHint().height();
    struct Case {
        View view;
        int zoom;
        QPoint farEnd; // the scroll at the bottom right
    };
    // The picture is 300 x 300 cells; the viewports show 245 x 205 pixels.
    for (const Case& c :
         {Case{View::Primary, 1, {300 - 245, 300 - 205}}, Case{View::Primary, 2, {600 - 245, 600 - 205}},
          Case{View::Secondary, 3, {900 - 245, 900 - 205 + barHeight}}}) {
        PictureView& view = form->pictureView(c.view);
        view.setZoom(c.zoom);
        view.setScroll({10, 10});
        middleDrag(&view.canvas(), {5000, 5000}); // the picture dragged right and down
        EXPECT_EQ(view.scroll(), QPoint(0, 0)) << c.zoom;
        middleDrag(&view.canvas(), {-9000, -9000});
        EXPECT_EQ(view.scroll(), c.farEnd) << c.zoom;
        EXPECT_EQ(view.canvas().pos(), -c.farEnd) << c.zoom;
    }
}

} // namespace
} // namespace dat::test
