#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>

#include <functional>

namespace dat {

class MainWindow;

// Keeps the pixels painted in the secondary view from being lost without a word (the
// window's title marks them with "*"): an action that would drop them (showing another
// picture there, opening another archive, ending the editor) asks first whether to save
// them with "Save Image", discard them, or not go on.
class UnsavedChangesGuard : public QObject {
    Q_OBJECT
public:
    // Answers instead of a modal QMessageBox (tests): given the question, Save, Discard or
    // Cancel.
    static inline std::function<QMessageBox::StandardButton(const QString& question)> answerHook;

    explicit UnsavedChangesGuard(MainWindow& window);

    // Before action ("opening OTHER.DAT"): true when it may go on, at once when nothing is
    // unsaved, else when the user had the picture saved (and the save succeeded) or chose
    // to discard it. Cancel, or a save that failed, returns false and changes nothing.
    bool mayGoOn(const QString& action);

private:
    // "Save Image" for the picture the view shows, whatever its name box holds now.
    bool savePicture();

    MainWindow& window_;
    QString title_; // the program's, for its question
};

} // namespace dat
