#include "ui/widgets/CompareWindow.h"

#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace dat {

CompareWindow::CompareWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), summary_(new QLabel(this)), list_(new QListWidget(this)) {
    setObjectName("compareWindow");
    summary_->setObjectName("compareSummary");
    list_->setObjectName("compareList");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary_);
    layout->addWidget(list_);
    resize(480, 360);
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            emit rowChosen(row);
    });
}

void CompareWindow::showChanges(const QString& summary, const QStringList& rows) {
    summary_->setText(summary);
    // Filled again after a write, the rows may stand for other changes: none is chosen, and
    // the picture shown stays.
    const QSignalBlocker quiet(list_);
    list_->clear();
    list_->addItems(rows);
}

} // namespace dat
