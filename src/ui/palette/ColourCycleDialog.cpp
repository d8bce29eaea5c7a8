/*
 * Animates a range of colours by a timer, without touching any palette itself: each change goes
 * out as a cycled signal carrying the range and how far it is turned. step_ holds that distance
 * and wraps at the length of the range. Stopping, closing and changing the range all signal step
 * 0, so a receiver that follows the signals ends up at the unturned colours.
 */
#include "ui/palette/ColourCycleDialog.h"

#include "ui/palette/ColourIndexBoxes.h"
#include "ui/widgets/DialogControls.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>

namespace dat {

namespace {
constexpr int DefaultStepsPerSecond = 8;
}

ColourCycleDialog::ColourCycleDialog(int first, int last, QWidget* parent) : QDialog(parent) {
    setObjectName("colourCycleDialog");
    setWindowTitle("Cycle colours");
    auto* form = new QFormLayout(this);
    firstBox_ = NewColourIndexBox("cycleFirstBox", first, this);
    lastBox_ = NewColourIndexBox("cycleLastBox", last, this);
    KeepRangeApart(*firstBox_, *lastBox_, 1); // one colour has nowhere to turn
    form->addRow("From colour:", firstBox_);
    form->addRow("to colour:", lastBox_);
    // The minimum of 1 also keeps setSpeed() from dividing by zero.
    speedBox_ = NewNumberBox("cycleSpeedBox", 1, 60, DefaultStepsPerSecond, this);
    speedBox_->setSuffix(" steps a second");
    form->addRow("Speed:", speedBox_);

    auto* runRow = new QHBoxLayout;
    startButton_ = new QPushButton("Start", this);
    startButton_->setObjectName("startCycleButton");
    stopButton_ = new QPushButton("Stop", this);
    stopButton_->setObjectName("stopCycleButton");
    stopButton_->setEnabled(false);
    runRow->addWidget(startButton_);
    runRow->addWidget(stopButton_);
    form->addRow(runRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName("cycleButtons");
    form->addRow(buttons);

    // The box got its value before valueChanged was connected, so the timer's interval is set once
    // by hand.
    setSpeed(speedBox_->value());
    connect(&timer_, &QTimer::timeout, this, &ColourCycleDialog::tick);
    connect(speedBox_, &QSpinBox::valueChanged, this, &ColourCycleDialog::setSpeed);
    connect(startButton_, &QPushButton::clicked, this, &ColourCycleDialog::start);
    connect(stopButton_, &QPushButton::clicked, this, &ColourCycleDialog::stop);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Another range turns from where the palette is.
    for (QSpinBox* box : {firstBox_, lastBox_})
        connect(box, &QSpinBox::valueChanged, this, [this] {
            if (running()) {
                // Raising the first box of 10..20 to 30 pushes the last to 31 first, so 30..31 is
                // signalled twice, both times with step 0.
                emit cycled(firstBox_->value(), lastBox_->value(), 0);
                step_ = 0;
            }
        });
}

void ColourCycleDialog::setSpeed(int stepsPerSecond) {
    // Whole milliseconds: 8 steps a second give 125, 60 give 16. A running timer takes up the new
    // interval at once.
    timer_.setInterval(1000 / stepsPerSecond);
}

void ColourCycleDialog::start() {
    // The first turn comes one interval later, not at the click.
    timer_.start();
    startButton_->setEnabled(false);
    stopButton_->setEnabled(true);
}

void ColourCycleDialog::stop() {
    timer_.stop();
    // Zeroed so that the next start() begins again with step 1.
    step_ = 0;
    startButton_->setEnabled(true);
    stopButton_->setEnabled(false);
    emit cycled(firstBox_->value(), lastBox_->value(), 0);
}

void ColourCycleDialog::tick() {
    // Both ends belong to the range: 10..13 has 4 colours, and the steps run 1, 2, 3, 0.
    const int count = lastBox_->value() - firstBox_->value() + 1;
    step_ = (step_ + 1) % count;
    emit cycled(firstBox_->value(), lastBox_->value(), step_);
}

void ColourCycleDialog::done(int result) {
    // The Close button and Escape both arrive here through reject(). The signal goes out even when
    // nothing was running.
    stop();
    QDialog::done(result);
}

} // namespace dat
