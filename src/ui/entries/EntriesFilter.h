#pragma once

#include <QSortFilterProxyModel>
#include <QString>

#include <string>

namespace dat {

// The rows of an EntriesModel that a typed name or pattern and a type let through, sorted
// by any column (numbers as numbers). The name is taken as dat-tool takes a NAME: a plain
// name is completed with "RLEi" and compared exactly, a shell pattern ("u0*", "[ab]?")
// is completed the same way and matched whole; case counts. Empty: every name.
class EntriesFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    enum class Type { All, Pictures, Palettes, Other };

    explicit EntriesFilter(QObject* parent = nullptr);

    void setNamePattern(const QString& typed);
    void setType(Type type);
    // Whether every row of the source passes.
    bool passesAll() const { return completed_.empty() && type_ == Type::All; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    // Rows of equal keys stand in index order, whatever the sort before.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    std::string completed_; // "": no name filter
    bool isPattern_ = false;
    Type type_ = Type::All;
};

} // namespace dat
