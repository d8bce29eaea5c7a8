#pragma once

#include <QPushButton>

namespace dat {

// A push button whose caption wraps over as many lines as the button's width needs,
// as the editor's tall, narrow command buttons expect ("Replace Image with bmp").
class CommandButton : public QPushButton {
    Q_OBJECT
public:
    explicit CommandButton(const QString& caption, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace dat
