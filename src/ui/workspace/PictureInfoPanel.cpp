/*
 * Builds a form with one caption and one selectable label per row, then refills all the labels
 * from the document when its signals report a change. The constructor, the signal handlers and
 * setView lead to showPicture, which reads the header, the tables and the entry number afresh each
 * time. The panel therefore keeps no picture data beyond the label texts and the chosen view. It
 * holds the document by reference, so the document must outlive it.
 */
#include "ui/workspace/PictureInfoPanel.h"

#include "archive/EntryLookup.h"

#include <QFormLayout>
#include <QLabel>

namespace dat {

namespace {

// Takes each byte as one Latin-1 character. The length is passed along, so a zero byte inside the
// string does not cut the text short.
QString byteText(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

struct RowName {
    const char* caption;
    const char* objectName;
};

// Indexed by the Row enum, so the order here must match it. The array size is fixed by RowCount: a
// row added to the enum alone would still compile, but with null names.
const RowName RowNames[PictureInfoPanel::RowCount] = {
    {"View", "pictureViewValue"},
    {"Entry", "pictureEntryValue"},
    {"Tag", "pictureTagValue"},
    {"Size", "pictureSizeValue"},
    {"Width x height", "pictureDimensionsValue"},
    {"Flags", "pictureFlagsValue"},
    {"Palette", "picturePaletteValue"},
    {"Offset", "pictureOffsetValue"},
    {"Length", "pictureLengthValue"},
};

} // namespace

PictureInfoPanel::PictureInfoPanel(EditorDocument& document, QWidget* parent)
    : QWidget(parent), document_(document) {
    setObjectName("pictureInfoPanel");
    auto* layout = new QFormLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    for (int row = 0; row < RowCount; ++row) {
        auto* value = new QLabel(this);
        value->setObjectName(RowNames[row].objectName);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addRow(QString(RowNames[row].caption) + ":", value);
        values_[static_cast<size_t>(row)] = value;
    }
    // The braced list compiles only while both signals have the same member pointer type.
    for (auto signal : {&EditorDocument::archiveOpened, &EditorDocument::archiveWritten})
        connect(&document_, signal, this, &PictureInfoPanel::showPicture);
    // A load in the other view changes nothing shown here, so only the panel's own view triggers a
    // refill.
    connect(&document_, &EditorDocument::pictureLoaded, this, [this](View loaded) {
        if (loaded == view_)
            showPicture();
    });
    connect(&document_, &EditorDocument::paletteChanged, this, &PictureInfoPanel::showPicture);
    connect(&document_, &EditorDocument::entriesRenumbered, this, &PictureInfoPanel::showPicture);
    showPicture();
}

void PictureInfoPanel::setView(View view) {
    if (view == view_)
        return;
    view_ = view;
    showPicture();
}

QString PictureInfoPanel::value(Row row) const {
    return values_[static_cast<size_t>(row)]->text();
}

void PictureInfoPanel::showPicture() {
    // Every text starts empty, so a row that is not filled below wipes what its label showed
    // before. With no header only the view row has text.
    std::array<QString, RowCount> texts;
    texts[ViewRow] = view_ == View::Primary ? "Primary" : "Secondary";
    const std::optional<ImageHeader>& header = document_.header(view_);
    const Document& tables = document_.tables();
    const int entry = document_.shownEntry(view_);
    if (header) {
        texts[TagRow] = QString::fromStdString(PrintableName(header->tag));
        texts[SizeRow] = QString("%1 bytes").arg(header->size);
        texts[DimensionsRow] = QString("%1 x %2").arg(int{header->width}).arg(int{header->height});
        texts[FlagsRow] = QString("%1, %2, %3, %4")
                              .arg(int{header->flags[0]})
                              .arg(int{header->flags[1]})
                              .arg(int{header->flags[2]})
                              .arg(int{header->flags[3]});
        // The name the field holds, and the palette the picture is drawn with.
        const int drawnWith = document_.picture(view_).paletteNumber();
        texts[PaletteRow] = QString::fromStdString(PrintableName(header->palette));
        // A palette number outside the table adds nothing, and the row keeps just the header's
        // name. The number shown counts from 0, unlike the entry number below.
        if (drawnWith >= 0 && drawnWith < tables.PaletteCount)
            texts[PaletteRow] += QString(" (drawn with %1: %2)")
                                     .arg(drawnWith)
                                     .arg(byteText(tables.PaletteNames[static_cast<size_t>(drawnWith)]));
    }
    // The entry is checked against the table before it is used as an index. Entry 0 reads row 0 of
    // the tables and is shown as number 1.
    if (header && entry >= 0 && entry < tables.EntryCount) {
        const IndexRow& place = tables.IndexTable[static_cast<size_t>(entry)];
        texts[EntryRow] =
            QString("%1 (number %2)")
                .arg(QString::fromStdString(PrintableName(tables.EntryNames[static_cast<size_t>(entry)])))
                .arg(entry + 1); // from 1, as the entries table and dat-tool list count
        texts[OffsetRow] = QString::number(place.offset);
        texts[LengthRow] = QString("%1 bytes").arg(place.length);
    }
    for (int row = 0; row < RowCount; ++row)
        values_[static_cast<size_t>(row)]->setText(texts[static_cast<size_t>(row)]);
}

} // namespace dat
