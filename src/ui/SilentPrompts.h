#pragma once

#include "ui/EditorPrompts.h"

#include <functional>

namespace dat {

// Prompts for a window that runs with nobody at it (a screenshot, a benchmark): every
// question is answered with Cancel, every dialog rejected; messages go to report.
class SilentPrompts : public EditorPrompts {
public:
    // By default, a line on stderr.
    std::function<void(const QString& text)> report;

    SilentPrompts();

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
};

} // namespace dat
