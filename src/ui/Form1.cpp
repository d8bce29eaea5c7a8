/*
 * Sets up the main window and handles its messages, exit, scrolling and the showing and hiding of
 * the entry list. The static hooks, when set, take the place of the message box and of ending the
 * application.
 */
#include "ui/Form1.h"

#include "host/qt/PictureSurface.h"
#include "ui/EditHistory.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QScrollBar>

namespace dat {

namespace {
const QString ProgramTitle = QStringLiteral("Veskard dat file editor 4.1 by Tesmorin");
}

Form1::Form1(QWidget* parent) : QMainWindow(parent), History(std::make_shared<EditHistory>()) {
    setObjectName("Form1");
    setWindowTitle(ProgramTitle);
    // The layout's captions were measured in a small, narrow sans-serif face.
    QFont font = this->font();
    font.setFamilies(
        {"MS Sans Serif", "Microsoft Sans Serif", "Arial", "Liberation Sans", "Nimbus Sans", "Helvetica"});
    font.setPixelSize(11);
    setFont(font);
    buildLayout();
    // Needs the controls buildLayout creates, whose pointers start out null.
    startUp();
    adjustSize();
}

Form1::~Form1() {
    channels_.closeAll();
}

void Form1::startUp() {
    Text1->setText("u000");
    Text2->setText("u000");
    Picture1->move(0, 0);
    for (QScrollBar* bar : {HScroll1, VScroll1}) {
        bar->setRange(0, 32767);
        bar->setSingleStep(50);
        bar->setPageStep(200);
        // The view follows a dragged thumb only when it is released.
        bar->setTracking(false);
    }
    doc_.Zoom = 1;
}

void Form1::showMessage(const QString& text) {
    // Returning here avoids the modal box, which would block until someone closes it.
    if (messageBoxHook) {
        messageBoxHook(ProgramTitle, text);
        return;
    }
    QMessageBox::information(this, ProgramTitle, text);
}

void Form1::showError(const std::exception& error) {
    showMessage(QString::fromStdString(error.what()));
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == centralWidget() && event->type() == QEvent::MouseButtonPress) {
        List2->hide();
        update();
        centralWidget()->update();
    }
    // The press is passed on, not consumed, so hiding the list does not swallow the click.
    return QMainWindow::eventFilter(watched, event);
}

void Form1::onEditImageClick() {
    List2->show();
    List2->raise();
}

void Form1::onFileExitClick() {
    // Comes before the hook, so the channels are closed on either way out.
    channels_.closeAll();
    if (exitHook) {
        exitHook();
        return;
    }
    QApplication::closeAllWindows();
    // Ends the event loop even if a window refused to close.
    QCoreApplication::exit(0);
}

void Form1::onHScroll1Change(int value) {
    // The picture moves against the bar: value 200 puts its left edge at -200, so the view starts
    // at its column 200. The other coordinate is kept, which leaves the two bars independent.
    Picture1->move(-value, Picture1->y());
}

void Form1::onVScroll1Change(int value) {
    Picture1->move(Picture1->x(), -value);
}

} // namespace dat
