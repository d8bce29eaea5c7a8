#pragma once

#include "image/PaletteOrder.h"
#include "ui/EditorDocument.h"
#include "ui/views/CellEvent.h"
#include "ui/views/SideBarScrollArea.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QRect>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QMouseEvent;
class QWheelEvent;

namespace dat {

class PictureCanvas;

// One view of the editor: the picture the document holds for it, drawn on a canvas at the
// view's zoom (the palette its colour table, the pixel grid, every cell the same whole
// number of device pixels) and scrolled in a frame. It follows the document's signals,
// owns its zoom (the steps, "Fit", Ctrl+wheel around the pointer, the zoom box) and its
// scrolling (the wheel, Shift+wheel sideways, a pan with the middle button or with the
// left one while Space is held), and tells pointer events in the picture's cells.
class PictureView : public SideBarScrollArea {
    Q_OBJECT
public:
    using View = EditorDocument::View;

    PictureView(EditorDocument& document, View view, QWidget* parent = nullptr);

    View view() const { return view_; }
    PictureCanvas& canvas() const { return *canvas_; }

    int zoom() const { return zoom_; }
    // Shows the picture at zoom (the largest step the canvas can hold when it cannot),
    // keeping the picture point under `around` (viewport pixels; the centre when none)
    // where it is. decodeAgain: the picture is fetched anew (see setReload).
    void setZoom(int zoom, std::optional<QPointF> around = std::nullopt, bool decodeAgain = false);
    // The largest step at which the whole picture shows; the step stays with none shown.
    void fit();
    // The box of the zoom steps and "Fit" (item data 0): it shows the view's step and sets it.
    void attachZoomBox(QComboBox* box);
    // How the picture is fetched anew, at the view's zoom, when asked to or when the canvas
    // holds no picture to scale (the primary view decodes its entry again).
    void setReload(std::function<void()> reload) { reload_ = std::move(reload); }

    // The position of the paging ring (0 the index, p entry p - 1) that "previous" and
    // "next" step from: the one stepped to or shown last.
    int pagedEntry() const { return pagedEntry_; }
    void setPagedEntry(int position) { pagedEntry_ = position; }

    // Draws the document's picture anew (or the bitmap preview, or nothing), the pixels no
    // code reached hidden.
    void redraw();

    // Cells drawn over the picture in its palette's colour index, written nowhere (none:
    // none shown); the brush outline drawn at the pointer (no size: none).
    void showPreview(std::vector<QPoint> cells, uint8_t index);
    void showBrush(std::optional<int> size, bool round);
    // The selection's frame round cells (none: none), and cells floating over the picture
    // (see PictureCanvas::setFloatingCells).
    void showSelection(std::optional<QRect> cells);
    void showFloating(QImage cells, QPoint at, QRect hole, QColor holeColour);
    // The colour index drawn as a checkerboard (none: none), on screen only.
    void setTransparentIndex(std::optional<int> index);
    // The shown palette's entries first..last turned round by step places (see CycleOrder),
    // on screen only; step 0 shows the palette as it is.
    void setColourCycle(int first, int last, int step);

signals:
    void cellPressed(const dat::CellEvent& event);
    void cellMoved(const dat::CellEvent& event);
    void cellReleased(const dat::CellEvent& event);
    // The zoom box or Ctrl+wheel was used here: the view the keys and the View menu act on.
    void activated();
    // The pointer moved over the canvas, buttons held or not (cell as in CellEvent), and
    // left it.
    void pointerOver(QPoint cell);
    void pointerLeft();
    void zoomChanged(int zoom);

protected:
    // Paints the frame as the framed surfaces beside the views paint theirs.
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void drawPicture(bool onlyReached);
    void onCellsChanged(View view, const QRect& cells);
    void onPaletteColoursChanged(int palette);
    // The indexed picture takes palette's present colours as its colour table.
    void recolour(int palette);
    // The picture's colours as the view shows them (see EditorDocument::colours), turned round
    // by the colour cycle.
    Palette shownColours() const;
    // The canvas at least as large as the viewport (the secondary view's), else nothing.
    QSize minimumCanvas() const;
    // The size of the picture shown: the preview, else the document's; empty for none.
    QSize shownPictureSize() const;
    void showZoomInBox();
    // Pointer input (PictureViewInput.cpp).
    bool wheel(const QWheelEvent& event, QObject* watched);
    bool panEvent(QEvent* event);
    bool spaceKey(QEvent* event);
    void watchSpaceKey();
    void emitCellEvent(const QMouseEvent& mouse);

    EditorDocument& document_;
    const View view_;
    // The secondary view's canvas covers its viewport: what lies around the picture is
    // part of it, as the bitmap preview is.
    const bool fillsViewport_;
    PictureCanvas* canvas_;
    QPointer<QComboBox> zoomBox_;
    std::function<void()> reload_;
    int canvasPalette_ = -1; // the palette the indexed picture's colour table holds
    std::optional<PaletteOrder> colourCycle_;
    int zoom_ = 1;
    int pagedEntry_ = 0;
    bool spaceHeld_ = false;
    std::optional<QPointF> panFrom_; // global position the pan reached last
};

} // namespace dat
