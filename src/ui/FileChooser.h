#pragma once

#include <QDialog>

#include <filesystem>
#include <string>

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace dat {

// The modal file chooser: lists the files ending in extension (".dat", or several endings
// separated by ";" as in ".bmp;.png") of a
// folder, starting in startFolder, sorted by name, and is accepted with the chosen full
// path when "Load" is pressed: the name box (empty at first, with the focus) may hold a
// name in the folder shown or a full path; with nothing in it "Load" does nothing. Cancel
// and the title bar's close reject it. It may be made larger; the lists grow. Titled
// "Open archive" for ".dat", else "Open picture".
class FileChooser : public QDialog {
    Q_OBJECT
public:
    FileChooser(std::string extension, std::filesystem::path startFolder, QWidget* parent = nullptr);

    const std::string& extension() const { return extension_; }
    // The path chosen with "Load" (empty before).
    const std::filesystem::path& chosenPath() const { return chosenPath_; }
    // Closes the chooser with path chosen, as "Load" does.
    void choose(const std::filesystem::path& path);

    // The folder folderList shows; opening one refills fileList from it.
    const std::filesystem::path& folder() const { return folder_; }
    void openFolder(const std::filesystem::path& folder);

    QComboBox* driveBox = nullptr;
    QListWidget* folderList = nullptr; // ".." and the subfolders of the folder shown
    QLineEdit* fileNameBox = nullptr;
    QListWidget* fileList = nullptr;
    QPushButton* saveButton = nullptr;   // Save: never shown, does nothing
    QPushButton* loadButton = nullptr;   // Load
    QPushButton* cancelButton = nullptr; // Cancel

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fillDrives();
    void fillFolders();
    void fillFileList(const std::filesystem::path& folder);
    void onFolderActivated(QListWidgetItem* item);
    void onLoadClick();

    std::string extension_;
    std::filesystem::path startFolder_;
    std::filesystem::path folder_;
    std::filesystem::path chosenPath_;
};

} // namespace dat
