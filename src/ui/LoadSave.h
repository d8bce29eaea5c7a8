#pragma once

#include <QDialog>

#include <filesystem>

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace dat {

// The modal file chooser: lists the files of one extension (FileFilterExt) in a folder
// and leaves the chosen full path in ChosenPath when "Load" is pressed. Cancel and the
// title bar's close leave ChosenPath as it was.
class LoadSave : public QDialog {
    Q_OBJECT
public:
    explicit LoadSave(QWidget* parent = nullptr);

    // The folder Dir1 shows; opening one refills List1 from it.
    const std::filesystem::path& folder() const { return folder_; }
    void openFolder(const std::filesystem::path& folder);

    QComboBox* Drive1 = nullptr;
    QListWidget* Dir1 = nullptr; // ".." and the subfolders of the folder shown
    QLineEdit* Text1 = nullptr;
    QListWidget* List1 = nullptr;
    QPushButton* Command2 = nullptr; // Save: never shown, does nothing
    QPushButton* Command1 = nullptr; // Load
    QPushButton* Command3 = nullptr; // Cancel

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillDrives();
    void fillFolders();
    void fillFileList(const std::filesystem::path& folder);
    void onDir1Activated(QListWidgetItem* item);
    void onLoadClick();

    std::filesystem::path folder_;
};

} // namespace dat
