#include "CommandButton.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace dat {

namespace {
constexpr int MinimumCaptionPixels = 8;
}

CommandButton::CommandButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

void CommandButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear(); // the bevel only; the caption is drawn wrapped below
    painter.drawControl(QStyle::CE_PushButton, option);
    QRect textArea = rect().adjusted(2, 1, -2, -1);
    if (isDown())
        textArea.translate(1, 1);
    // A caption that does not fit is drawn a pixel or two smaller rather than cut off.
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    QFont captionFont = font();
    for (int pixels = QFontInfo(captionFont).pixelSize(); pixels > MinimumCaptionPixels; --pixels) {
        QRect needed = QFontMetrics(captionFont).boundingRect(textArea, flags, text());
        if (needed.height() <= textArea.height() && needed.width() <= textArea.width())
            break;
        captionFont.setPixelSize(pixels - 1);
    }
    painter.setFont(captionFont);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(textArea, flags, text());
}

} // namespace dat
