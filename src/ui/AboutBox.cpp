/*
 * Builds the dialog that shows the program's version, its settings file and the Qt versions, and
 * opens it without blocking. The constructor reads these texts once, sets the icon beside a column
 * of labels and puts a Close button below both. Texts a user may want to copy go through
 * makeLabel.
 */
#include "ui/AboutBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QVBoxLayout>

namespace dat {

namespace {

// The object name lets the label be looked up from outside; the mouse can select its text for
// copying.
QLabel* makeLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName("aboutBox");
    setWindowTitle("About");

    QString version = QApplication::applicationVersion();
    if (version.isEmpty())
        version = "unknown";
    // The file QSettings uses for the organisation and application names set at start.
    const QString settingsFile = QDir::toNativeSeparators(QSettings().fileName());

    auto* icon = new QLabel(this);
    icon->setObjectName("aboutIcon");
    icon->setPixmap(QApplication::windowIcon().pixmap(64, 64));
    icon->setAlignment(Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    auto* title = new QLabel("<b>Veskard dat file editor</b>", this);
    title->setObjectName("aboutTitle");
    texts->addWidget(title);
    texts->addWidget(makeLabel("Version " + version, "aboutVersion", this));
    texts->addWidget(new QLabel("The picture editor for the game's data archives.\ndat-tool does the same "
                                "work from the command line.",
                                this));
    texts->addSpacing(8);
    texts->addWidget(new QLabel("Settings are kept in:", this));
    texts->addWidget(makeLabel(settingsFile, "aboutSettingsFile", this));
    texts->addSpacing(8);
    // qVersion() names the Qt library loaded at run time, QT_VERSION_STR the headers compiled
    // against; the two can differ.
    texts->addWidget(
        makeLabel(QString("Qt %1 (built with %2)").arg(qVersion(), QT_VERSION_STR), "aboutQtVersion", this));

    auto* body = new QHBoxLayout;
    body->addWidget(icon);
    body->addSpacing(12);
    body->addLayout(texts, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName("aboutButtons");
    // Close has the reject role, so the button ends the dialog as Escape does.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ShowAboutBox(QWidget* parent) {
    auto* box = new AboutBox(parent);
    // Without this a closed box would stay in memory until its parent goes, or for good with a
    // null parent.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace dat
