#pragma once

#include "bitmap/CollagePlacement.h"
#include "host/KeptFile.h"

#include <QWidget>

#include <filesystem>
#include <functional>

class QLabel;
class QScrollBar;

namespace dat {

class PictureSurface;
class SideBarScrollArea;

// The collage window: a 960 x 800 canvas (canvas_) in a scroll area (viewport_) whose two
// scroll bars stand beside it, and a "Save" label that writes the whole canvas to
// collage.bmp in the output folder (the program's folder unless told otherwise). Tiles are appended by the
// main window; where no tile lies the canvas is white.
class CollageWindow : public QWidget {
    Q_OBJECT
public:
    explicit CollageWindow(QWidget* parent = nullptr);

    // Copies the primary view's picture, whole and unscaled, onto the canvas where layout
    // places it and sets the scroll bars' large step to one tile. False, drawing nothing,
    // when it fits nowhere on the canvas. The layout outlives the window: closing it empties
    // the canvas but the next tile goes after the last one placed, except that a new canvas
    // with no room left there starts again at its top-left, so that it is never refused
    // whole for what an earlier canvas held.
    bool appendTile(const QImage& primaryView, CollageLayout& layout);

    // Writes the canvas to collage.bmp (the click of "Save"); a failure shows a message.
    void saveCollage();

    PictureSurface* canvas() const { return canvas_; }

    // Where a failed save is reported (the main window's message box); a plain
    // message box when unset.
    std::function<void(const QString& text)> messageSink;
    // Where a save says which file it wrote (the main window's status bar).
    std::function<void(const QString& text)> statusSink;
    // The folder collage.bmp goes into.
    std::function<std::filesystem::path()> outputFolder;
    // The archive open in the editor, which collage.bmp must never replace.
    std::function<KeptFile()> keptFile;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The canvas viewport takes what the window grows by; the bars and "Save" stay beside it.
    void resizeEvent(QResizeEvent* event) override;

private:
    void setLabelBold(bool bold);

    SideBarScrollArea* viewport_ = nullptr;
    PictureSurface* canvas_ = nullptr; // the canvas
    QScrollBar* horizontalBar_ = nullptr;
    QScrollBar* verticalBar_ = nullptr;
    QLabel* saveLabel_ = nullptr;
    bool holdsTiles_ = false; // a tile has been drawn on this canvas
};

} // namespace dat
