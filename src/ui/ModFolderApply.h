#pragma once

#include <QObject>

#include <filesystem>

namespace dat {

class EditorPrompts;
class MainWindow;

// File > "Apply mod folder...": a mod folder (patch.json and its files, as dat-tool
// patch-export writes one) applied to the open archive as dat-tool patch-apply applies it,
// in one rewrite that is one undo step. Entries that are not as the patch's base had them
// are listed in one question whether to apply it anyway; nothing is written unless it is.
class ModFolderApply : public QObject {
    Q_OBJECT
public:
    // Adds File > "Apply mod folder..." before "Exit".
    ModFolderApply(MainWindow& window, EditorPrompts& prompts);

    // Asks for the folder and applies it.
    void applyModFolder();
    void applyModFolder(const std::filesystem::path& folder);

private:
    MainWindow& window_;
    EditorPrompts& prompts_;
};

} // namespace dat
