/*
 * Shows a folder list beside a file list and ends with one chosen path. The parts share folder_:
 * openFolder sets it and refills both lists, and Load completes a relative name with it. A click
 * on a file only copies its name into the name box, so clicked and typed names take the same way
 * through onLoadClick and choose. The constructor fills the drives and folders and leaves the
 * files to showEvent.
 */
#include "FileChooser.h"

#include "host/Folders.h"
#include "ui/Twips.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>

#include <algorithm>
#include <system_error>
#include <utility>

namespace dat {

namespace {

const QString ParentFolderItem = QStringLiteral("..");

QString toQString(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

} // namespace

FileChooser::FileChooser(std::string extension, std::filesystem::path startFolder, QWidget* parent)
    : QDialog(parent), extension_(std::move(extension)), startFolder_(std::move(startFolder)) {
    setObjectName("fileChooser");
    // Archives are chosen by their one ending; every other list is of picture files.
    setWindowTitle(extension_ == ".dat" ? "Open archive" : "Open picture");
    setModal(true);
    setSizeGripEnabled(true);
    // resizeEvent measures growth from this minimum and repeats the rectangles given below, so a
    // change to a place must be made in both.
    setMinimumSize(TwipsToPixels(4680), TwipsToPixels(3195));
    resize(minimumSize());

    driveBox = new QComboBox(this);
    driveBox->setObjectName("driveBox");
    driveBox->setGeometry(TwipsRect(120, 0, 1935, 315));

    folderList = new QListWidget(this);
    folderList->setObjectName("folderList");
    folderList->setGeometry(TwipsRect(120, 360, 2055, 1665));

    fileNameBox = new QLineEdit(this);
    fileNameBox->setObjectName("fileNameBox");
    fileNameBox->setPlaceholderText("file name");
    fileNameBox->setGeometry(TwipsRect(2400, 360, 1455, 375));

    fileList = new QListWidget(this);
    fileList->setObjectName("fileList");
    fileList->setSortingEnabled(false);
    fileList->setGeometry(TwipsRect(2400, 840, 1455, 2010));

    saveButton = new QPushButton("Save", this);
    saveButton->setObjectName("saveButton");
    saveButton->setGeometry(TwipsRect(3960, 120, 735, 375));
    loadButton = new QPushButton("Load", this);
    loadButton->setObjectName("loadButton");
    loadButton->setGeometry(TwipsRect(3960, 600, 735, 375));
    cancelButton = new QPushButton("Cancel", this);
    cancelButton->setObjectName("cancelButton");
    cancelButton->setGeometry(TwipsRect(3960, 1080, 735, 375));
    // Enter in the name box already calls onLoadClick through returnPressed; an auto-default
    // button could be pressed by the same key.
    loadButton->setAutoDefault(false);
    cancelButton->setAutoDefault(false);

    connect(fileList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { fileNameBox->setText(item->text()); });
    connect(folderList, &QListWidget::itemActivated, this, &FileChooser::onFolderActivated);
    connect(loadButton, &QPushButton::clicked, this, &FileChooser::onLoadClick);
    connect(fileNameBox, &QLineEdit::returnPressed, this, &FileChooser::onLoadClick);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // Must be set before the two fills, which read folder_.
    folder_ = startFolder_;
    fillDrives();
    fillFolders();
}

void FileChooser::fillDrives() {
    // Only a view of the mounted volumes: choosing one changes nothing else.
    driveBox->clear();
    const QString here = toQString(folder_);
    QString best;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid())
            continue;
        QString root = volume.rootPath();
        driveBox->addItem(root);
        // The longest matching root wins: for /home/data both "/" and "/home" match if both are
        // mounted, and "/home" is taken.
        if (here.startsWith(root) && root.size() > best.size())
            best = root;
    }
    int current = driveBox->findText(best);
    if (current >= 0)
        driveBox->setCurrentIndex(current);
}

void FileChooser::fillFolders() {
    // The folder shown, "..", then its subfolders; each item holds the folder it opens.
    folderList->clear();
    folderList->setToolTip(toQString(folder_));
    auto addFolder = [this](const QString& text, const std::filesystem::path& opens) {
        // Created with the list as parent, the item appends itself and belongs to the list, so the
        // order of calls is the order shown and clear() deletes the items.
        auto* item = new QListWidgetItem(text, folderList);
        item->setData(Qt::UserRole, toQString(opens));
        return item;
    };
    QListWidgetItem* shown = addFolder(toQString(folder_), folder_);
    QFont bold = shown->font();
    bold.setBold(true);
    shown->setFont(bold);
    // The parent of "/" is "/" itself, so the second test leaves ".." out at the root; a bare
    // relative name has no parent path and fails the first.
    if (folder_.has_parent_path() && folder_.parent_path() != folder_)
        addFolder(ParentFolderItem, folder_.parent_path());
    QDir folder(toQString(folder_));
    const QStringList names =
        folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names)
        addFolder(name, folder_ / name.toStdString());
}

void FileChooser::fillFileList(const std::filesystem::path& folder) {
    fileList->clear();
    // extension may name several endings, separated by ";" (".bmp;.png").
    QStringList names;
    // Empty parts are skipped, so a trailing ";" adds no empty ending to the search.
    for (const QString& ending : QString::fromStdString(extension_).split(';', Qt::SkipEmptyParts))
        for (const std::string& name : ListFilesWithExtension(folder, ending.toStdString()))
            names << QString::fromStdString(name);
    // Case aside, as a file manager lists them; names that differ only in case keep an order.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        // This puts a.bmp before B.bmp, where a plain comparison would put the capital first.
        // std::sort does not keep the order of equal items, so names equal but for case are
        // decided by the plain comparison.
        const int caseless = a.compare(b, Qt::CaseInsensitive);
        return caseless != 0 ? caseless < 0 : a < b;
    });
    fileList->addItems(names);
}

void FileChooser::openFolder(const std::filesystem::path& folder) {
    // Set first, because fillFolders reads folder_ and not the argument.
    folder_ = folder;
    fillFolders();
    fillFileList(folder_);
}

void FileChooser::onFolderActivated(QListWidgetItem* item) {
    // The path is copied out of the item before openFolder clears the list and deletes that item.
    if (item)
        openFolder(item->data(Qt::UserRole).toString().toStdString());
}

void FileChooser::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Showing the dialog shows its children too, so the button is hidden here and not only once in
    // the constructor.
    saveButton->hide();
    fillFileList(startFolder_);
    fileNameBox->setFocus(Qt::OtherFocusReason); // a name can be typed at once
}

void FileChooser::onLoadClick() {
    const std::string typed = fileNameBox->text().toStdString();
    if (typed.empty())
        return; // no name yet: the chooser stays open for one
    hide();
    // A full path stands as typed; anything else is a name in the folder shown. Whatever
    // it names is tested by the caller.
    const std::filesystem::path typedPath(typed);
    // With /data shown, a.bmp becomes /data/a.bmp and sub/a.bmp becomes /data/sub/a.bmp, while
    // /pics/a.bmp is kept as it is.
    choose(typedPath.is_absolute() ? typedPath : std::filesystem::path(folder_.string() + "/" + typed));
}

void FileChooser::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The layout's places at the smallest size; more room goes to the two lists, the
    // buttons keep to the right edge.
    const int wider = std::max(0, width() - minimumWidth());
    const int taller = std::max(0, height() - minimumHeight());
    const int folderShare = wider / 2;
    // The remainder, not a second half, so no pixel is lost: 11 more pixels give 5 to the folders
    // and 6 to the files.
    const int fileShare = wider - folderShare;
    // Starts from the rectangle at the smallest size and not from the current geometry, so
    // repeated resizing does not add up.
    auto place = [](QWidget* widget, QRect rect, int dx, int dw, int dh) {
        widget->setGeometry(rect.x() + dx, rect.y(), rect.width() + dw, rect.height() + dh);
    };
    place(driveBox, TwipsRect(120, 0, 1935, 315), 0, folderShare, 0);
    place(folderList, TwipsRect(120, 360, 2055, 1665), 0, folderShare, taller);
    // Moved right by what the folder list gained and widened by the rest, so its right edge moves
    // by the full growth, as the buttons do, and the gap between them stays.
    place(fileNameBox, TwipsRect(2400, 360, 1455, 375), folderShare, fileShare, 0);
    place(fileList, TwipsRect(2400, 840, 1455, 2010), folderShare, fileShare, taller);
    place(saveButton, TwipsRect(3960, 120, 735, 375), wider, 0, 0);
    place(loadButton, TwipsRect(3960, 600, 735, 375), wider, 0, 0);
    place(cancelButton, TwipsRect(3960, 1080, 735, 375), wider, 0, 0);
}

void FileChooser::choose(const std::filesystem::path& path) {
    // Stored before accept(), which emits accepted, so a slot on that signal already finds the
    // path.
    chosenPath_ = path;
    accept();
}

} // namespace dat
