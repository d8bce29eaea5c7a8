// Zoom steps of both views: the zoom boxes, Ctrl+= and Ctrl+-, "Fit" and the pixel grid
// act on the view widgets, which keep their zoom.
#include "ui/MainWindow.h"

#include "ui/ViewZoom.h"
#include "ui/views/PictureCanvas.h"
#include "ui/views/PictureView.h"

#include <QAction>

namespace dat {

using View = EditorDocument::View;

PictureView& MainWindow::pictureView(View view) const {
    return view == View::Primary ? *controls_.primaryViewport : *controls_.secondaryViewport;
}

int MainWindow::zoom() const {
    return controls_.primaryViewport->zoom();
}

int MainWindow::secondaryZoom() const {
    return controls_.secondaryViewport->zoom();
}

int MainWindow::zoomOf(View view) const {
    return pictureView(view).zoom();
}

void MainWindow::setViewZoom(View view, int zoom, std::optional<QPointF> around, bool decodeAgain) {
    pictureView(view).setZoom(zoom, around, decodeAgain);
}

void MainWindow::connectZoom() {
    const MainWindowControls& c = controls_;
    for (View view : {View::Primary, View::Secondary}) {
        PictureView& shown = pictureView(view);
        shown.attachZoomBox(view == View::Primary ? c.primaryZoomBox : c.secondaryZoomBox);
        connect(&shown, &PictureView::activated, this, [this, view] { activeView_ = view; });
    }
    // "Zoom in" and "100%" decode the primary entry again at the new zoom.
    c.primaryViewport->setReload([this] { showPrimaryImage(); });
    // The keys and the menu act on the view the pointer was over last.
    for (QWidget* part : {c.primaryViewportClient, c.secondaryViewportClient})
        part->installEventFilter(this);
    connect(c.zoomStepInAction, &QAction::triggered, this,
            [this] { setViewZoom(activeView_, NextZoomStep(zoomOf(activeView_), 1)); });
    connect(c.zoomStepOutAction, &QAction::triggered, this,
            [this] { setViewZoom(activeView_, NextZoomStep(zoomOf(activeView_), -1)); });
    const auto showGrid = [this](bool shown) {
        controls_.primaryView->setPixelGridShown(shown);
        controls_.secondaryView->setPixelGridShown(shown);
    };
    showGrid(c.pixelGridAction->isChecked());
    connect(c.pixelGridAction, &QAction::toggled, this, showGrid);
    connect(c.fitAction, &QAction::triggered, this, [this] { pictureView(activeView_).fit(); });
}

} // namespace dat
