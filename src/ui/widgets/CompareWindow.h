#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QListWidget;

namespace dat {

// File > "Compare with...": a window of its own beside the main one, listing what changed
// from the open archive to another, one row a change (compareList), under a line that
// names both archives (compareSummary).
class CompareWindow : public QWidget {
    Q_OBJECT
public:
    explicit CompareWindow(QWidget* parent = nullptr);

    // The rows, none of them chosen.
    void showChanges(const QString& summary, const QStringList& rows);

signals:
    // A row was chosen (clicked, or reached with the keys).
    void rowChosen(int row);

private:
    QLabel* summary_ = nullptr;
    QListWidget* list_ = nullptr;
};

} // namespace dat
