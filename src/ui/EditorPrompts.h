#pragma once

#include <QColor>
#include <QMessageBox>
#include <QString>

class QDialog;

#include <optional>

namespace dat {

class FileChooser;

// What the window and its helpers ask the user and wait for (message boxes, the file
// chooser, file, folder, colour and text dialogs) and the end of the program. The editor
// answers with Qt's modal dialogs (QtEditorPrompts); a test answers in their place.
class EditorPrompts {
public:
    virtual ~EditorPrompts() = default;

    // A message with the program's title and an OK button.
    virtual void showMessage(const QString& text) = 0;
    // About unsaved pixels: text says which, question asks what to do first. Save, Discard
    // or Cancel.
    virtual QMessageBox::StandardButton askAboutUnsaved(const QString& text, const QString& question) = 0;
    // Runs the chooser until it is left with "Load" or Cancel (its result says which).
    virtual void runChooser(FileChooser& dialog) = 0;
    // A file to read (save: to write); filter as QFileDialog takes it. "" for Cancel.
    virtual QString askForFile(bool save, const QString& caption, const QString& suggested,
                               const QString& filter) = 0;
    // A folder, starting at shownFirst; "" for Cancel.
    virtual QString askForFolder(const QString& caption, const QString& shownFirst) = 0;
    // A colour, starting at initial; an invalid one for Cancel.
    virtual QColor askForColour(const QColor& initial, const QString& caption) = 0;
    // A line of text ("Add picture...", "Rename..."); nothing for Cancel.
    virtual std::optional<QString> askForText(const QString& label, const QString& initial) = 0;
    // Runs one of the editor's own dialogs modally until it is accepted or rejected; its
    // result (QDialog::Accepted or Rejected). A test fills its fields by object name instead.
    virtual int runDialog(QDialog& dialog) = 0;
    // Ends the program, its windows closed.
    virtual void exitProgram() = 0;
};

} // namespace dat
