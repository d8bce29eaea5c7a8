/*
 * Takes a mod folder from the File menu to one write into the open archive. The menu item leads to
 * applyModFolder(), which asks for the folder, and the overload taking a path does the work
 * through a PatchApplication built from the folder's patch and the document's tables. Its
 * obstacles are settled first, missing entries by refusal and differing ones by a question; only
 * then do its edits go to the document. Each early return comes before that call, so it leaves the
 * archive untouched.
 */
#include "ui/ModFolderApply.h"

#include "exchange/ExchangeText.h"
#include "exchange/PatchApplication.h"
#include "exchange/PatchManifest.h"
#include "ui/EditorPrompts.h"
#include "ui/MainWindow.h"
#include "ui/NamedActions.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include <exception>
#include <memory>

namespace dat {

namespace {

QString text(const std::string& bytes) {
    return QString::fromStdString(bytes);
}

} // namespace

ModFolderApply::ModFolderApply(MainWindow& window, EditorPrompts& prompts)
    : window_(window), prompts_(prompts) {
    const MainWindowControls& c = window.controls();
    QAction* action = NewNamedAction(c.fileMenu, "Apply mod folder...", "applyModFolderAction");
    // NewNamedAction only gives the action the menu as its parent; this call is what places it,
    // ahead of the exit item.
    c.fileMenu->insertAction(c.exitAction, action);
    connect(action, &QAction::triggered, this, [this] { applyModFolder(); });
}

void ModFolderApply::applyModFolder() {
    if (!window_.archiveIsOpen("nothing was written."))
        return;
    const EditorDocument& document = window_.document();
    const QString chosen = prompts_.askForFolder(
        "Apply mod folder", QString::fromStdString(document.archivePath().parent_path().string()));
    // An empty path means that no folder was chosen, so the command ends without a message.
    if (chosen.isEmpty())
        return;
    applyModFolder(std::filesystem::path(chosen.toStdString()));
}

void ModFolderApply::applyModFolder(const std::filesystem::path& folder) {
    EditorDocument& document = window_.document();
    const std::string fileName = document.archivePath().filename().string();
    const std::filesystem::path patchPath = folder / std::string(PatchFileName);
    const std::string patchName = PrintableText(patchPath.string());
    std::unique_ptr<PatchApplication> application;
    try {
        // Reading the patch file and building the application share one try block, so a failure of
        // either ends in the same error message.
        application =
            std::make_unique<PatchApplication>(document.tables(), document.archiveFile(), fileName, folder,
                                               ReadPatchFile(patchPath, patchName), patchName);
    } catch (const std::exception& error) {
        window_.showError(error); // a patch or a file of it that cannot be used: nothing was written
        return;
    }

    QStringList missing;
    QStringList differing;
    // Sorts the obstacles by kind, because a missing entry ends the command while a differing one
    // can be overridden.
    for (const PatchApplication::Obstacle& obstacle : application->obstacles())
        (obstacle.missing ? missing : differing) << text(PrintableText(obstacle.entry));
    // Checked before the differing entries, so the user is never asked to confirm a patch that
    // would be refused anyway.
    if (!missing.isEmpty()) {
        window_.showMessage(text(fileName) + " holds no entry " + missing.join(", ") +
                            " for the patch to change; the patch is refused and nothing was written.");
        return;
    }
    if (!differing.isEmpty()) {
        QStringList lines;
        for (const QString& name : differing)
            lines << name + " is not as the patch's base had it";
        QMessageBox question(QMessageBox::Warning, window_.windowTitle(),
                             "The patch in " + text(PrintableText(folder.string())) +
                                 " was made for entries of " + text(fileName) + " that differ now:\n" +
                                 lines.join("\n"),
                             QMessageBox::Cancel, &window_);
        question.setInformativeText("Apply it over them anyway? Otherwise nothing is written.");
        QPushButton* applyAnyway = question.addButton("Apply anyway", QMessageBox::AcceptRole);
        applyAnyway->setObjectName("applyAnywayButton");
        question.setDefaultButton(QMessageBox::Cancel);
        prompts_.runDialog(question);
        // Cancel is the default button, and whatever closes the box other than "Apply anyway" also
        // ends here with nothing written.
        if (question.clickedButton() != applyAnyway)
            return;
    }
    const QString folderName = text(PrintableText(folder.filename().string()));
    // Without edits there is nothing to rewrite, so the document is not called and no undo step is
    // asked for.
    if (application->edits().empty()) {
        window_.showStatus("The patch in " + folderName + " is applied already: nothing was written");
        return;
    }
    try {
        document.applyModFolder(application->edits(), "Apply mod folder " + folderName);
    } catch (const std::exception& error) {
        window_.showError(error); // the archive is as it was
        return;
    }
    // The application outlives the write, so its own account of what was done can fill the status
    // line, joined as "a, b, c".
    QStringList done;
    for (const std::string& line : application->done())
        done << text(line);
    window_.showStatus("Applied " + folderName + " to " + window_.archiveFullPath() + ": " + done.join(", "));
}

} // namespace dat
