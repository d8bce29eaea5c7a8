#pragma once

// The prompts of a test's main window: each answers with the function the test gave it; one
// the test did not expect fails the test and answers Cancel.

#include "ui/EditorPrompts.h"
#include "ui/FileChooser.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace dat::test {

class TestPrompts : public EditorPrompts {
public:
    std::function<void(const QString& text)> message;
    // Given the text and the question on one line each.
    std::function<QMessageBox::StandardButton(const QString& question)> unsaved;
    // Drives the chooser, shown (not run modally); it clicks Load or Cancel.
    std::function<void(FileChooser& dialog)> chooser;
    std::function<QString(const QString& caption, const QString& suggested)> file;
    std::function<QString(const QString& shownFirst)> folder;
    std::function<QColor(const QColor& initial)> colour;
    std::function<std::optional<QString>(const QString& label, const QString& initial)> text;
    // Fills the dialog's fields (found by object name) and says Accepted or Rejected.
    std::function<int(QDialog& dialog)> ownDialog;
    std::function<void()> exit;

    void showMessage(const QString& shown) override {
        if (expected(message, "message box", shown))
            message(shown);
    }
    QMessageBox::StandardButton askAboutUnsaved(const QString& said, const QString& question) override {
        return expected(unsaved, "question about unsaved pixels", question) ? unsaved(said + "\n" + question)
                                                                            : QMessageBox::Cancel;
    }
    void runChooser(FileChooser& dialog) override {
        dialog.show();
        if (expected(chooser, "file chooser", {}))
            chooser(dialog);
    }
    QString askForFile(bool, const QString& caption, const QString& suggested, const QString&) override {
        return expected(file, "file dialog", caption) ? file(caption, suggested) : QString();
    }
    QString askForFolder(const QString& caption, const QString& shownFirst) override {
        return expected(folder, "folder dialog", caption) ? folder(shownFirst) : QString();
    }
    QColor askForColour(const QColor& initial, const QString& caption) override {
        return expected(colour, "colour dialog", caption) ? colour(initial) : QColor();
    }
    std::optional<QString> askForText(const QString& label, const QString& initial) override {
        return expected(text, "text input", label) ? text(label, initial) : std::nullopt;
    }
    int runDialog(QDialog& shown) override {
        return expected(ownDialog, "dialog", shown.windowTitle()) ? ownDialog(shown) : QDialog::Rejected;
    }
    void exitProgram() override {
        if (expected(exit, "exit", {}))
            exit();
    }

private:
    template <typename Answer>
    static bool expected(const Answer& answer, const char* what, const QString& about) {
        if (!answer)
            ADD_FAILURE() << "unexpected " << what << ": " << about.toStdString();
        return static_cast<bool>(answer);
    }
};

} // namespace dat::test
