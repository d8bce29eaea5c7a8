// Zoom steps of both views: the zoom boxes, Ctrl+wheel around the pointer, Ctrl+= and
// Ctrl+-, "Fit"; and drawing the secondary picture at its own zoom.
#include "ui/MainWindow.h"

#include "archive/Format.h"
#include "image/ZoomedRender.h"
#include "ui/IndexedView.h"
#include "ui/ViewScroller.h"
#include "ui/ViewZoom.h"
#include "ui/widgets/PictureSurface.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>

#include <algorithm>

namespace dat {

namespace {

using View = EditorDocument::View;

QComboBox* ZoomBoxOf(const MainWindowControls& controls, View view) {
    return view == View::Primary ? controls.primaryZoomBox : controls.secondaryZoomBox;
}

// Shows zoom in the box without asking for it again.
void ShowZoomInBox(QComboBox* box, int zoom) {
    const int index = box->findData(zoom);
    if (index < 0)
        return;
    const bool blocked = box->blockSignals(true);
    box->setCurrentIndex(index);
    box->blockSignals(blocked);
}

// The size of the picture a view shows: a previewed file, else the document's picture;
// empty when it shows none.
QSize ShownPictureSize(const PictureSurface& surface, const PixelGrid& picture) {
    if (surface.hasBackgroundPicture())
        return surface.backgroundPicture().size();
    if (picture.decoded())
        return {picture.width(), picture.height()};
    return {};
}

PictureSurface& SurfaceOf(const MainWindowControls& controls, View view) {
    return view == View::Primary ? *controls.primaryView : *controls.secondaryView;
}

} // namespace

void MainWindow::connectZoom() {
    const MainWindowControls& c = controls_;
    for (View view : {View::Primary, View::Secondary}) {
        ViewScroller& viewScroller = scroller(view);
        connect(&viewScroller, &ViewScroller::zoomStepRequested, this,
                [this, view](int direction, QPointF at) {
                    activeView_ = view;
                    setViewZoom(view, NextZoomStep(zoomOf(view), direction), at);
                });
        QComboBox* box = ZoomBoxOf(c, view);
        connect(box, &QComboBox::activated, this, [this, view, box](int index) {
            const int step = box->itemData(index).toInt();
            activeView_ = view;
            if (step > 0) {
                setViewZoom(view, step);
                return;
            }
            const QSize shown = ShownPictureSize(SurfaceOf(controls_, view), document_.picture(view));
            if (shown.isEmpty()) {
                ShowZoomInBox(box, zoomOf(view)); // nothing to fit: the step stays
                return;
            }
            const QSize visible = scroller(view).visibleSize();
            setViewZoom(view, FitZoomStep(shown.width(), shown.height(), visible.width(), visible.height()));
        });
    }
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
    connect(c.fitAction, &QAction::triggered, this, [this] {
        QComboBox* box = ZoomBoxOf(controls_, activeView_);
        box->activated(box->findData(0));
    });
}

void MainWindow::setViewZoom(View view, int zoom, std::optional<QPointF> around, bool decodeAgain) {
    ViewScroller& viewScroller = scroller(view);
    const QSize visible = viewScroller.visibleSize();
    const QPointF point = around.value_or(QPointF(visible.width() / 2.0, visible.height() / 2.0));
    const QPoint scrollBefore = viewScroller.scroll();
    const int before = zoomOf(view);
    PictureSurface& surface = SurfaceOf(controls_, view);
    // A step the view cannot hold falls back to the largest it can.
    const QSize shown = ShownPictureSize(surface, document_.picture(view));
    if (!shown.isEmpty() && !decodeAgain)
        zoom = BoundedZoomStep(zoom, shown.width(), shown.height(), MaxSurfacePixels);
    if (view == View::Primary) {
        zoom_ = zoom;
        if (decodeAgain || !surface.hasIndexedPicture()) {
            showPrimaryImage();
        } else {
            surface.setIndexedZoom(zoom);
            viewScroller.updateRange();
        }
    } else {
        secondaryZoom_ = zoom;
        if (surface.hasIndexedPicture()) {
            surface.setIndexedZoom(zoom, controls_.secondaryViewportClient->size());
            viewScroller.updateRange();
        } else {
            drawSecondaryPicture(true);
        }
    }
    ShowZoomInBox(ZoomBoxOf(controls_, view), zoom);
    if (zoom != before)
        viewScroller.keepPointAcrossZoom(point, scrollBefore, surface.cellSize(before),
                                         surface.cellSize(zoom));
}

void MainWindow::drawSecondaryPicture(bool onlyReached) {
    PictureSurface& surface = *controls_.secondaryView;
    const QSize viewport = controls_.secondaryViewportClient->size();
    const PixelGrid& pixels = document_.picture(View::Secondary);
    QImage cells;
    if (!surface.hasBackgroundPicture() && pixels.decoded())
        cells = IndexedCells(pixels, PaletteColours(document_.tables(), pixels.paletteNumber()));
    if (cells.isNull()) {
        // A previewed file is drawn at the view's zoom, as a picture of the archive is.
        QSize size = viewport;
        if (surface.hasBackgroundPicture()) {
            surface.setBackgroundZoom(secondaryZoom_);
            size = size.expandedTo(surface.backgroundPicture().size() * secondaryZoom_);
        }
        surface.resizePicture(size.width(), size.height());
    } else {
        const QImage unreached =
            onlyReached ? UnreachedCells(pixels, document_.reached(View::Secondary)) : QImage();
        surface.showIndexed(std::move(cells), unreached, secondaryZoom_, viewport);
    }
    scroller(View::Secondary).updateRange();
}

} // namespace dat
