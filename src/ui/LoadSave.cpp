/*
 * Lets the user pick a file and leaves its joined path in ChosenPath. The constructor builds the
 * widgets around the current folder, showEvent lists the files, and activating a folder in Dir1
 * moves folder_ and refills both lists. Load joins folder_ to the text of Text1, which a click in
 * List1 merely fills in. FileFilterExt must be set before the dialog is shown, since the file list
 * is filtered by it.
 */
#include "LoadSave.h"

#include "host/Folders.h"
#include "ui/ChooserState.h"
#include "ui/Twips.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>

#include <algorithm>
#include <system_error>

namespace dat {

namespace {

const QString ParentFolderItem = QStringLiteral("..");

QString toQString(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

} // namespace

LoadSave::LoadSave(QWidget* parent) : QDialog(parent) {
    setObjectName("LoadSave");
    setWindowTitle("Save / Load Game ");
    setModal(true);
    resize(TwipsToPixels(4680), TwipsToPixels(3195));

    Drive1 = new QComboBox(this);
    Drive1->setObjectName("Drive1");
    Drive1->setGeometry(TwipsRect(120, 0, 1935, 315));

    Dir1 = new QListWidget(this);
    Dir1->setObjectName("Dir1");
    Dir1->setGeometry(TwipsRect(120, 360, 2055, 1665));

    Text1 = new QLineEdit("Text1", this);
    Text1->setObjectName("Text1");
    Text1->setGeometry(TwipsRect(2400, 360, 1455, 375));

    List1 = new QListWidget(this);
    List1->setObjectName("List1");
    List1->setSortingEnabled(false);
    List1->setGeometry(TwipsRect(2400, 840, 1455, 2010));

    Command2 = new QPushButton("Save", this);
    Command2->setObjectName("Command2");
    Command2->setGeometry(TwipsRect(3960, 120, 735, 375));
    Command1 = new QPushButton("Load", this);
    Command1->setObjectName("Command1");
    Command1->setGeometry(TwipsRect(3960, 600, 735, 375));
    Command3 = new QPushButton("Cancel", this);
    Command3->setObjectName("Command3");
    Command3->setGeometry(TwipsRect(3960, 1080, 735, 375));
    // Push buttons in a QDialog are auto-default, so Return in Text1 could press one; these two
    // opt out.
    Command1->setAutoDefault(false);
    Command3->setAutoDefault(false);

    connect(List1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { Text1->setText(item->text()); });
    connect(Dir1, &QListWidget::itemActivated, this, &LoadSave::onDir1Activated);
    connect(Command1, &QPushButton::clicked, this, &LoadSave::onLoadClick);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);

    // The error_code overload reports failure without throwing, for instance when the current
    // folder was deleted. folder_ must be set before the two fill calls, which read it.
    std::error_code error;
    folder_ = std::filesystem::current_path(error);
    if (error)
        folder_ = ProgramFolder();
    fillDrives();
    fillFolders();
}

void LoadSave::fillDrives() {
    // Only a view of the mounted volumes: choosing one changes nothing else.
    Drive1->clear();
    const QString here = toQString(folder_);
    QString best;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid())
            continue;
        QString root = volume.rootPath();
        Drive1->addItem(root);
        // The longest root that begins the path wins: with / and /home mounted, /home/art matches
        // both and /home is kept.
        if (here.startsWith(root) && root.size() > best.size())
            best = root;
    }
    int current = Drive1->findText(best);
    if (current >= 0)
        Drive1->setCurrentIndex(current);
}

void LoadSave::fillFolders() {
    // The folder shown, "..", then its subfolders; each item holds the folder it opens.
    Dir1->clear();
    Dir1->setToolTip(toQString(folder_));
    auto addFolder = [this](const QString& text, const std::filesystem::path& opens) {
        // Built with Dir1 as its parent, the item adds itself to the list, which owns it until
        // clear() deletes it.
        auto* item = new QListWidgetItem(text, Dir1);
        item->setData(Qt::UserRole, toQString(opens));
        return item;
    };
    QListWidgetItem* shown = addFolder(toQString(folder_), folder_);
    QFont bold = shown->font();
    bold.setBold(true);
    shown->setFont(bold);
    // A root folder is its own parent, so comparing the two keeps ".." off the list there.
    if (folder_.has_parent_path() && folder_.parent_path() != folder_)
        addFolder(ParentFolderItem, folder_.parent_path());
    QDir folder(toQString(folder_));
    const QStringList names = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names)
        addFolder(name, folder_ / name.toStdString());
}

void LoadSave::fillFileList(const std::filesystem::path& folder) {
    List1->clear();
    for (const std::string& name : ListFilesWithExtension(folder, FileFilterExt))
        List1->addItem(QString::fromStdString(name));
}

void LoadSave::openFolder(const std::filesystem::path& folder) {
    folder_ = folder;
    fillFolders();
    fillFileList(folder_);
}

void LoadSave::onDir1Activated(QListWidgetItem* item) {
    // The path is copied out of the item first, because fillFolders clears Dir1 and deletes the
    // item.
    if (item)
        openFolder(item->data(Qt::UserRole).toString().toStdString());
}

void LoadSave::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Command2->hide();
    // This lists the program folder, while Load joins names to folder_; the two agree when the
    // program folder is current at construction.
    fillFileList(ProgramFolder());
}

void LoadSave::onLoadClick() {
    // Hiding ends the exec() loop only once this handler has returned, so ChosenPath is set before
    // the caller reads it.
    hide();
    // Plain concatenation: whatever Text1 holds, tested by the caller.
    ChosenPath = folder_.string() + "/" + Text1->text().toStdString();
    accept();
}

} // namespace dat
