#include "ui/UnsavedChangesGuard.h"

#include "ui/MainWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace dat {

namespace {

QString ByteText(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

UnsavedChangesGuard::UnsavedChangesGuard(MainWindow& window)
    : window_(window), title_(window.windowTitle()) {}

bool UnsavedChangesGuard::mayGoOn(const QString& action) {
    EditorDocument& document = window_.document();
    if (!document.isModified())
        return true;
    const int entry = document.shownEntry(EditorDocument::View::Secondary);
    const Document& tables = document.tables();
    const QString name = entry >= 0 && entry < tables.EntryCount
                             ? ByteText(tables.EntryNames[static_cast<size_t>(entry)])
                             : QStringLiteral("The picture");
    const QString archive = QString::fromStdString(document.archivePath().filename().string());
    const QString text = name + " in " + window_.controls().secondaryViewLabel->text() +
                         " has pixels painted since it was last loaded or saved.";
    const QString question = "Save it into " + archive + " with \"Save Image\" before " + action + "?";

    QMessageBox::StandardButton answer = QMessageBox::Cancel;
    if (answerHook) {
        answer = answerHook(text + "\n" + question);
    } else {
        QMessageBox box(QMessageBox::Warning, title_, text,
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, &window_);
        box.setInformativeText(question);
        box.setDefaultButton(QMessageBox::Save);
        box.setEscapeButton(QMessageBox::Cancel);
        answer = static_cast<QMessageBox::StandardButton>(box.exec());
    }
    switch (answer) {
    case QMessageBox::Save:
        return savePicture();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

bool UnsavedChangesGuard::savePicture() {
    // The pixels go back where they came from, not into a name typed since; the box keeps
    // what was typed for the action that follows.
    QLineEdit* nameBox = window_.controls().secondaryNameBox;
    const QString typed = nameBox->text();
    const int entry = window_.document().shownEntry(EditorDocument::View::Secondary);
    const Document& tables = window_.document().tables();
    if (entry >= 0 && entry < tables.EntryCount)
        nameBox->setText(ByteText(tables.EntryNames[static_cast<size_t>(entry)]));
    window_.onSaveImageClick();
    nameBox->setText(typed);
    return !window_.document().isModified(); // a failed save said why, and keeps them
}

} // namespace dat
