#pragma once

#include "ui/EditorDocument.h"

#include <QString>
#include <QWidget>

#include <array>

class QLabel;

namespace dat {

// The workspace's picture dock: the header of one view's picture in readable form (tag,
// size and width x height in decimal, flags as numbers, the palette it names and the one
// it is drawn with) and its entry's place in the archive (offset and length).
class PictureInfoPanel : public QWidget {
    Q_OBJECT
public:
    using View = EditorDocument::View;

    // The rows, in order; each value label is named by its row ("pictureTagValue").
    enum Row {
        ViewRow,
        EntryRow,
        TagRow,
        SizeRow,
        DimensionsRow,
        FlagsRow,
        PaletteRow,
        OffsetRow,
        LengthRow,
        RowCount
    };

    explicit PictureInfoPanel(EditorDocument& document, QWidget* parent = nullptr);

    void setView(View view);
    View view() const { return view_; }
    QString value(Row row) const;

private:
    void showPicture();

    EditorDocument& document_;
    View view_ = View::Primary;
    std::array<QLabel*, RowCount> values_{};
};

} // namespace dat
