/*
 * Lays out four input boxes above OK and Cancel buttons and gives back what they hold through
 * plain getters. Each getter reads its box at the moment of the call, so the caller has to ask
 * before the dialog is destroyed. The limits are set on the number boxes, and the getters check
 * nothing further.
 */
#include "ui/CanvasSizeDialog.h"

#include "archive/Format.h"
#include "ui/widgets/DialogControls.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace dat {

namespace {

// In the order of CanvasAnchor, which the box's rows follow.
constexpr std::array<const char*, 9> AnchorCaptions{
    "Top left", "Top", "Top right", "Left", "Centre", "Right", "Bottom left", "Bottom", "Bottom right"};

} // namespace

CanvasSizeDialog::CanvasSizeDialog(int width, int height, uint8_t fill, QWidget* parent)
    : QDialog(parent), widthBox_(NewNumberBox("canvasWidthBox", 1, MaxImageSide, width, this)),
      heightBox_(NewNumberBox("canvasHeightBox", 1, MaxImageSide, height, this)),
      anchorBox_(new QComboBox(this)), fillBox_(NewNumberBox("canvasFillBox", 0, 255, fill, this)) {
    setObjectName("canvasSizeDialog");
    setWindowTitle("Canvas size");
    anchorBox_->setObjectName("canvasAnchorBox");
    for (const char* caption : AnchorCaptions)
        anchorBox_->addItem(caption);
    // Works because a row's number equals its CanvasAnchor value; anchor() casts the row back the
    // same way, so captions and enum must change together.
    anchorBox_->setCurrentIndex(static_cast<int>(CanvasAnchor::Center));

    auto* fields = new QFormLayout;
    fields->addRow("Width:", widthBox_);
    fields->addRow("Height:", heightBox_);
    fields->addRow("Anchor:", anchorBox_);
    fields->addRow("Fill index:", fillBox_);
    auto* buttons = NewOkCancelButtons("canvasSizeButtons", *this);
    auto* layout = new QVBoxLayout(this);
    // fields was made without a parent; the dialog's layout takes ownership of it here.
    layout->addLayout(fields);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int CanvasSizeDialog::canvasWidth() const {
    return widthBox_->value();
}

int CanvasSizeDialog::canvasHeight() const {
    return heightBox_->value();
}

CanvasAnchor CanvasSizeDialog::anchor() const {
    return static_cast<CanvasAnchor>(anchorBox_->currentIndex());
}

uint8_t CanvasSizeDialog::fill() const {
    // The box is limited to 0..255, so the cast loses nothing.
    return static_cast<uint8_t>(fillBox_->value());
}

} // namespace dat
