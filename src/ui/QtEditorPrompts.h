/*
 * Implements the EditorPrompts interface with Qt dialogs, so code that holds the interface can ask
 * its questions without naming the dialogs behind them.
 */
#pragma once

#include "ui/EditorPrompts.h"

class QWidget;

namespace dat {

// The editor's prompts: Qt's modal dialogs over parent.
class QtEditorPrompts : public EditorPrompts {
public:
    // title: the message boxes' (the program's name).
    QtEditorPrompts(QWidget& parent, const QString& title);

    void showMessage(const QString& text) override;
    QMessageBox::StandardButton askAboutUnsaved(const QString& text, const QString& question) override;
    void runChooser(FileChooser& dialog) override;
    QString askForFile(bool save, const QString& caption, const QString& suggested,
                       const QString& filter) override;
    QString askForFolder(const QString& caption, const QString& shownFirst) override;
    QColor askForColour(const QColor& initial, const QString& caption) override;
    std::optional<QString> askForText(const QString& label, const QString& initial) override;
    int runDialog(QDialog& dialog) override;
    void exitProgram() override;

private:
    // Held by reference, so the widget must outlive this object. Its window title is read anew for
    // each text prompt, unlike title_, which is fixed at construction.
    QWidget& parent_;
    QString title_;
};

} // namespace dat
