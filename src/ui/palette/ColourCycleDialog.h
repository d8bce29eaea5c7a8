#pragma once

#include <QDialog>
#include <QTimer>

class QPushButton;
class QSpinBox;

namespace dat {

// View > "Cycle colours...": a range of the palette and a speed. While it runs, each tick
// turns the range one place further round (cycled); "Stop", and the dialog's closing,
// turn it back (cycled with step 0). It writes nothing.
class ColourCycleDialog : public QDialog {
    Q_OBJECT
public:
    ColourCycleDialog(int first, int last, QWidget* parent = nullptr);

    bool running() const { return timer_.isActive(); }
    void start();
    void stop();

signals:
    // The range first..last is shown turned round by step places (0: as it is).
    void cycled(int first, int last, int step);

protected:
    void done(int result) override;

private:
    void tick();
    void setSpeed(int stepsPerSecond);

    QSpinBox* firstBox_;
    QSpinBox* lastBox_;
    QSpinBox* speedBox_;
    QPushButton* startButton_;
    QPushButton* stopButton_;
    QTimer timer_;
    int step_ = 0;
};

} // namespace dat
