/*
 * Puts each of the editor's questions to the user as a modal Qt dialog and hands back the answer
 * when it closes. The calls are independent of each other and share just the parent widget and the
 * message box title. A cancelled file or folder dialog gives an empty string and a cancelled
 * colour dialog an invalid colour.
 */
#include "ui/QtEditorPrompts.h"

#include "ui/FileChooser.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QWidget>

namespace dat {

QtEditorPrompts::QtEditorPrompts(QWidget& parent, const QString& title) : parent_(parent), title_(title) {}

void QtEditorPrompts::showMessage(const QString& text) {
    QMessageBox::information(&parent_, title_, text);
}

QMessageBox::StandardButton QtEditorPrompts::askAboutUnsaved(const QString& text, const QString& question) {
    QMessageBox box(QMessageBox::Warning, title_, text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, &parent_);
    box.setInformativeText(question);
    box.setDefaultButton(QMessageBox::Save);
    // Closing the box without pressing a button counts as Cancel, so the result is one of the
    // three buttons offered.
    box.setEscapeButton(QMessageBox::Cancel);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void QtEditorPrompts::runChooser(FileChooser& dialog) {
    // The result of exec is dropped, so a caller learns the outcome from the dialog object.
    dialog.exec();
}

QString QtEditorPrompts::askForFile(bool save, const QString& caption, const QString& suggested,
                                    const QString& filter) {
    return save ? QFileDialog::getSaveFileName(&parent_, caption, suggested, filter)
                : QFileDialog::getOpenFileName(&parent_, caption, suggested, filter);
}

QString QtEditorPrompts::askForFolder(const QString& caption, const QString& shownFirst) {
    return QFileDialog::getExistingDirectory(&parent_, caption, shownFirst);
}

QColor QtEditorPrompts::askForColour(const QColor& initial, const QString& caption) {
    return QColorDialog::getColor(initial, &parent_, caption);
}

std::optional<QString> QtEditorPrompts::askForText(const QString& label, const QString& initial) {
    bool accepted = false;
    // Titled as the window is now, with the open archive's name.
    const QString text =
        QInputDialog::getText(&parent_, parent_.windowTitle(), label, QLineEdit::Normal, initial, &accepted);
    // The flag decides, not the text: an accepted empty text is an answer, and a cancelled dialog
    // gives an empty string too.
    if (!accepted)
        return std::nullopt;
    return text;
}

int QtEditorPrompts::runDialog(QDialog& dialog) {
    return dialog.exec();
}

void QtEditorPrompts::exitProgram() {
    // The windows get their close events first; exit then ends the event loop with code 0.
    QApplication::closeAllWindows();
    QCoreApplication::exit(0);
}

} // namespace dat
