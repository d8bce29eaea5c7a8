#pragma once

#include "ui/EditorDocument.h"

#include <QObject>
#include <QPoint>

#include <optional>

class QLabel;
class QStatusBar;

namespace dat {

class PictureView;

// The status bar's permanent part, beside the message line: the cell under the pointer
// (counted from 1, as the pixel grid and dat-tool count), its colour index and RGB in that
// picture's palette, and the zoom and size of the view the pointer is over or was over last.
// It follows the views and the document itself, so any window that holds the views can
// carry it.
class PointerReadout : public QObject {
    Q_OBJECT
public:
    PointerReadout(QStatusBar& bar, EditorDocument& document, PictureView& primary, PictureView& secondary);

private:
    void follow(PictureView& view);
    void showView(PictureView& view);
    void showPointer();

    EditorDocument& document_;
    QLabel* cellLabel_;
    QLabel* colourLabel_;
    QLabel* zoomLabel_;
    QLabel* sizeLabel_;
    PictureView* shown_ = nullptr;      // the view the zoom and size are of
    std::optional<QPoint> pointerCell_; // over shown_'s picture, none when off it
};

} // namespace dat
