#pragma once

// A main window with a picture in either view, and the pointer's presses, moves and
// releases at their cells: u000 (4 x 3 of colour 7 but for 9 at (3, 2)) in the primary
// view, u001 (6 x 5 of 9) in the secondary, both on pal0, whose colours 7 and 9 stand apart
// from the ramp; pal1 is a plain ramp.

#include "MainWindowFixture.h"

#include <QApplication>
#include <QMouseEvent>

namespace dat::test {

class TwoPicturesTest : public MainWindowTest {
protected:
    using View = EditorDocument::View;

    TwoPicturesTest() {
        Palette colours = RampPalette();
        colours[7] = {10, 20, 30};
        colours[9] = {200, 100, 50};
        ArchiveBuilder archive;
        archive.palette("pal0", colours);
        archive.palette("pal1", RampPalette());
        archive.image("u000", "pal0", 4, 3,
                      EncodedRows(4, 3, [](int x, int y) { return x == 3 && y == 2 ? 9 : 7; }));
        archive.image("u001", "pal0", 6, 5, SolidRows(6, 5, 9));
        writeAndOpen(archive);
        click("loadImageButton");
        setText("secondaryNameBox", "u001");
        click("loadSecondImageButton");
    }

    // A mouse event at the middle of cell (x, y) of a view.
    void mouseAtCell(View view, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, int x,
                     int y) {
        PictureCanvas& canvas = form->pictureView(view).canvas();
        const double side = canvas.cellSize(form->zoomOf(view));
        const QPointF at((x - 0.5) * side, (y - 0.5) * side);
        QMouseEvent event(type, at, canvas.mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &event);
    }
    // The pointer moves, no button held, to cell (x, y) of a view.
    void hover(View view, int x, int y) {
        mouseAtCell(view, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, x, y);
    }
    // One click of the pen at cell (x, y) of the secondary view, in colour.
    void paint(int x, int y, int colour) {
        setText("colourNumberBox", QString::number(colour));
        control<QAction>("penAction")->trigger();
        mouseAtCell(View::Secondary, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, x, y);
        mouseAtCell(View::Secondary, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, x, y);
    }
};

} // namespace dat::test
