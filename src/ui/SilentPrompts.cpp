/*
 * Answers each prompt at once without opening a window, so that the calling code carries on as if
 * the user had backed out.
 */
#include "ui/SilentPrompts.h"

#include <QDialog>

#include <cstdio>

namespace dat {

SilentPrompts::SilentPrompts()
    : report([](const QString& text) { std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData()); }) {}

// report is public and may be replaced, but it must hold a function: calling an empty one throws
// std::bad_function_call.
void SilentPrompts::showMessage(const QString& text) {
    report(text);
}

QMessageBox::StandardButton SilentPrompts::askAboutUnsaved(const QString&, const QString&) {
    return QMessageBox::Cancel;
}

void SilentPrompts::runChooser(FileChooser&) {}

QString SilentPrompts::askForFile(bool, const QString&, const QString&, const QString&) {
    return {};
}

QString SilentPrompts::askForFolder(const QString&, const QString&) {
    return {};
}

// A default QColor is invalid, which tells "no choice" apart from a chosen black.
QColor SilentPrompts::askForColour(const QColor&, const QString&) {
    return {};
}

std::optional<QString> SilentPrompts::askForText(const QString&, const QString&) {
    return std::nullopt;
}

int SilentPrompts::runDialog(QDialog&) {
    return QDialog::Rejected;
}

void SilentPrompts::exitProgram() {}

} // namespace dat
