/*
 * Shows, for one palette index at a time, which pictures use that colour and in how many pixels,
 * from counts handed over ready made. The text on unused colours and the notes on faulty pictures
 * are worked out once at construction, while the list and the summary are rebuilt whenever the
 * index box changes. A click on a row sends out the entry stored in that row; the dialog itself
 * shows no picture.
 */
#include "ui/palette/ColourUsageDialog.h"

#include "host/NumberText.h"
#include "ui/commands/StepText.h"
#include "ui/palette/ColourIndexBoxes.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>

#include <utility>
#include <vector>

namespace dat {

namespace {

QString PixelsText(uint64_t count) {
    return QString::number(count) + (count == 1 ? " pixel" : " pixels");
}

QString NameOf(const Document& tables, int entry) {
    return StepEntryText(tables, entry);
}

// The colours no picture uses, and the pictures whose pixels were not all counted.
QString UnusedText(const PaletteUsage& usage) {
    std::vector<int> unused;
    for (size_t i = 0; i < usage.counts.size(); ++i)
        if (usage.counts[i] == 0)
            unused.push_back(static_cast<int>(i));
    return "Used by no picture: " +
           (unused.empty() ? QString("none") : QString::fromStdString(IndexRanges(unused)));
}

// One line for each picture with a fault. The text is empty when there is none, and the
// constructor then leaves the label out. A picture is named by the first of its entries, so that
// list must not be empty.
QString NotesText(const Document& tables, const PaletteUsage& usage) {
    QStringList notes;
    for (const PictureUsage& picture : usage.pictures) {
        if (picture.fault.empty())
            continue;
        const QString name = NameOf(tables, picture.picture.entries.front());
        const QString fault = QString::fromStdString(picture.fault);
        notes << (picture.counted ? name + ": only the pixels its codes reach are counted (" + fault + ")"
                                  : name + " is not counted (" + fault + ")");
    }
    return notes.join('\n');
}

} // namespace

// tables is kept by reference for the names of later rows, so it has to outlive the dialog. usage
// is moved into usage_, which is why the body reads only the member.
ColourUsageDialog::ColourUsageDialog(const Document& tables, const std::string& paletteName,
                                     PaletteUsage usage, int index, QWidget* parent)
    : QDialog(parent), tables_(tables), usage_(std::move(usage)) {
    setObjectName("colourUsageDialog");
    setWindowTitle("Colour usage of " + StepNameText(paletteName));
    auto* form = new QFormLayout(this);
    indexBox_ = NewColourIndexBox("usageIndexBox", index, this);
    form->addRow("Colour:", indexBox_);
    summary_ = new QLabel(this);
    summary_->setObjectName("usageSummaryLabel");
    form->addRow(summary_);
    pictures_ = new QListWidget(this);
    pictures_->setObjectName("usagePictureList");
    form->addRow(pictures_);
    auto* unused = new QLabel(UnusedText(usage_), this);
    unused->setObjectName("unusedColoursLabel");
    unused->setWordWrap(true);
    form->addRow(unused);
    const QString notes = NotesText(tables_, usage_);
    if (!notes.isEmpty()) {
        auto* notesLabel = new QLabel(notes, this);
        notesLabel->setObjectName("usageNotesLabel");
        notesLabel->setWordWrap(true);
        form->addRow(notesLabel);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName("usageButtons");
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(indexBox_, &QSpinBox::valueChanged, this, &ColourUsageDialog::showColour);
    connect(pictures_, &QListWidget::itemClicked, this,
            [this](const QListWidgetItem* item) { emit pictureChosen(item->data(Qt::UserRole).toInt()); });
    // The box got its value before the signal was connected, so the first colour is shown by hand.
    // The box is asked because it clamps: an index of 300 shows colour 255.
    showColour(indexBox_->value());
}

void ColourUsageDialog::showColour(int index) {
    const auto colour = static_cast<size_t>(index);
    pictures_->clear();
    for (const PictureUsage& picture : usage_.pictures) {
        const uint64_t count = picture.counts[colour];
        if (!picture.counted || count == 0)
            continue;
        // A picture with entries 4 and 9 gives two rows with the same count, and the summary
        // counts both as pictures.
        for (int entry : picture.picture.entries) {
            // Naming the list as parent appends the item and hands over its ownership; clear()
            // deletes it.
            auto* item = new QListWidgetItem(NameOf(tables_, entry) + ": " + PixelsText(count), pictures_);
            item->setData(Qt::UserRole, entry);
        }
    }
    const uint64_t total = usage_.counts[colour];
    summary_->setText(total == 0 ? QString("Colour %1: used by no picture").arg(index)
                                 : QString("Colour %1: %2 in %3 %4")
                                       .arg(index)
                                       .arg(PixelsText(total))
                                       .arg(pictures_->count())
                                       .arg(pictures_->count() == 1 ? "picture" : "pictures"));
}

} // namespace dat
