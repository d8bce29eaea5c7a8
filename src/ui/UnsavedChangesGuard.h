#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace dat {

class EditorDocument;
class EditorPrompts;

// Keeps the pixels painted in the secondary view from being lost without a word (the
// window's title marks them with "*"): an action that would drop them (showing another
// picture there, opening another archive, ending the editor) asks first whether to save
// them with "Save Image", discard them, or not go on.
class UnsavedChangesGuard : public QObject {
    Q_OBJECT
public:
    // viewName: the secondary view's, as the question names it; saveShownPicture: "Save
    // Image" for the picture the view shows, which says itself why it failed.
    UnsavedChangesGuard(EditorDocument& document, EditorPrompts& prompts, const QString& viewName,
                        std::function<void()> saveShownPicture);

    // Before action ("opening OTHER.DAT"): true when it may go on, at once when nothing is
    // unsaved, else when the user had the picture saved (and the save succeeded) or chose
    // to discard it. Cancel, or a save that failed, returns false and changes nothing.
    bool mayGoOn(const QString& action);

private:
    EditorDocument& document_;
    EditorPrompts& prompts_;
    QString viewName_;
    std::function<void()> saveShownPicture_;
};

} // namespace dat
