#pragma once

#include "ui/EditorDocument.h"

#include <QObject>

#include <cstdint>
#include <functional>

class QLabel;
class QStatusBar;

namespace dat {

class PictureSelection;
class PictureView;

// What the selections look like: each view draws its selection's frame and the cells
// floating over its picture (the place lifted cells leave in the background colour), and
// the status bar tells the size of the selection changed last ("selection 12 x 8").
class SelectionDisplay : public QObject {
    Q_OBJECT
public:
    using View = EditorDocument::View;

    // background: the index the place lifted cells leave takes. The size goes into bar.
    SelectionDisplay(EditorDocument& document, PictureSelection& selection, PictureView& primary,
                     PictureView& secondary, QStatusBar& bar, std::function<uint8_t()> background,
                     QObject* parent = nullptr);

private:
    PictureView& viewOf(View view) const { return view == View::Primary ? primary_ : secondary_; }
    void show(View view);
    void showFloating(View view);
    void showSize(View changed);

    EditorDocument& document_;
    PictureSelection& selection_;
    PictureView& primary_;
    PictureView& secondary_;
    std::function<uint8_t()> background_;
    QLabel* sizeLabel_;
};

} // namespace dat
