#include "ui/entries/EntriesFilter.h"

#include "archive/EntryLookup.h"
#include "archive/NamePattern.h"
#include "ui/entries/EntriesModel.h"

namespace dat {

EntriesFilter::EntriesFilter(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortRole(EntriesModel::SortRole);
    setSortCaseSensitivity(Qt::CaseSensitive);
}

void EntriesFilter::setNamePattern(const QString& typed) {
    // Typed text becomes name bytes one character a byte, as the name boxes take it.
    const std::string bytes = typed.toLatin1().toStdString();
    completed_ = bytes.empty() ? std::string() : CompleteEntryName(bytes);
    isPattern_ = IsNamePattern(bytes);
    // One layout change rather than a removal or insertion per stretch of rows, which the
    // table follows one by one (a quarter of a second for 30,000 entries).
    invalidate();
}

void EntriesFilter::setType(Type type) {
    type_ = type;
    invalidate();
}

bool EntriesFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const QModelIndex index = sourceModel()->index(sourceRow, EntriesModel::NameColumn, sourceParent);
    if (type_ != Type::All) {
        const auto kind = static_cast<EntriesModel::Kind>(index.data(EntriesModel::KindRole).toInt());
        const Type typeOfRow = kind == EntriesModel::Kind::PictureEntry   ? Type::Pictures
                               : kind == EntriesModel::Kind::PaletteEntry ? Type::Palettes
                                                                          : Type::Other;
        if (typeOfRow != type_)
            return false;
    }
    if (completed_.empty())
        return true;
    const QByteArray name = index.data(EntriesModel::RawNameRole).toByteArray();
    const std::string_view nameBytes(name.constData(), static_cast<size_t>(name.size()));
    return isPattern_ ? MatchesNamePattern(completed_, nameBytes) : nameBytes == completed_;
}

bool EntriesFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const QPartialOrdering order = QVariant::compare(left.data(sortRole()), right.data(sortRole()));
    if (order == QPartialOrdering::Equivalent)
        return left.row() < right.row();
    return order == QPartialOrdering::Less;
}

} // namespace dat
