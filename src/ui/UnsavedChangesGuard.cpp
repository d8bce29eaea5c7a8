/*
 * Decides whether an action that would drop painted pixels may run, by putting a question that
 * names the entry and the archive and turning the reply into yes or no.
 */
#include "ui/UnsavedChangesGuard.h"

#include "ui/EditorDocument.h"
#include "ui/EditorPrompts.h"

#include <utility>

namespace dat {

namespace {

QString ByteText(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

UnsavedChangesGuard::UnsavedChangesGuard(EditorDocument& document, EditorPrompts& prompts,
                                         const QString& viewName, std::function<void()> saveShownPicture)
    : document_(document), prompts_(prompts), viewName_(viewName),
      saveShownPicture_(std::move(saveShownPicture)) {}

bool UnsavedChangesGuard::mayGoOn(const QString& action) {
    const EditorDocument& document = document_;
    if (!document.isModified())
        return true;
    // A number outside 0 to EntryCount - 1 has no name to index, so the text then starts with "The
    // picture".
    const int entry = document.shownEntry(EditorDocument::View::Secondary);
    const Document& tables = document.tables();
    const QString name = entry >= 0 && entry < tables.EntryCount
                             ? ByteText(tables.EntryNames[static_cast<size_t>(entry)])
                             : QStringLiteral("The picture");
    const QString archive = QString::fromStdString(document.archivePath().filename().string());
    const QString text = name + " in " + viewName_ + " has pixels painted since it was last loaded or saved.";
    const QString question = "Save it into " + archive + " with \"Save Image\" before " + action + "?";

    switch (prompts_.askAboutUnsaved(text, question)) {
    case QMessageBox::Save:
        // The callback returns nothing, so whether the save worked is read from the document's
        // modified flag afterwards.
        saveShownPicture_();
        return !document_.isModified(); // a failed save said why, and keeps them
    case QMessageBox::Discard:
        return true;
    // Cancel and any reply not handled above refuse the action, which keeps the pixels.
    default:
        return false;
    }
}

} // namespace dat
