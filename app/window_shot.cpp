// The main window as a picture, for scripts/screenshot.sh: the editor's window (linked as
// dat-editor links it) in the arrangement asked for, on a light or a dark desktop palette,
// with ARCHIVE open and its first picture in both views, saved as OUTPUT once it has settled.
//
//     dat-window-shot OUTPUT.png classic|workspace light|dark [ARCHIVE]
//
// The settings are a scratch file of their own, so that the user's are never touched.
#include "bitmap/qt/QtPictureLibrary.h"
#include "ui/EditorSettings.h"
#include "ui/MainWindow.h"
#include "ui/SilentPrompts.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// A dark desktop as such desktops colour themselves.
QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(45, 45, 48));
    dark.setColor(QPalette::WindowText, QColor(225, 225, 225));
    dark.setColor(QPalette::Base, QColor(30, 30, 32));
    dark.setColor(QPalette::AlternateBase, QColor(50, 50, 54));
    dark.setColor(QPalette::Text, QColor(225, 225, 225));
    dark.setColor(QPalette::Button, QColor(55, 55, 60));
    dark.setColor(QPalette::ButtonText, QColor(225, 225, 225));
    dark.setColor(QPalette::Highlight, QColor(60, 110, 180));
    dark.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    dark.setColor(QPalette::ToolTipBase, QColor(60, 60, 64));
    dark.setColor(QPalette::ToolTipText, QColor(225, 225, 225));
    dark.setColor(QPalette::PlaceholderText, QColor(140, 140, 140));
    dark.setColor(QPalette::Light, QColor(80, 80, 86));
    dark.setColor(QPalette::Midlight, QColor(66, 66, 70));
    dark.setColor(QPalette::Mid, QColor(100, 100, 106));
    dark.setColor(QPalette::Dark, QColor(25, 25, 27));
    dark.setColor(QPalette::Shadow, QColor(0, 0, 0));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
    return dark;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5) {
        std::fputs("usage: dat-window-shot OUTPUT.png classic|workspace light|dark [ARCHIVE]\n", stderr);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    const QString layout = QString::fromLocal8Bit(argv[2]);
    const bool dark = std::string(argv[3]) == "dark";
    const std::string archive = argc == 5 ? argv[4] : "";

    dat::SetPictureLibraryProvider(&dat::QtPictureLibrary);
    QApplication application(argc, argv);
    if (dark) {
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        QApplication::setPalette(DarkPalette());
    }
    QTemporaryDir scratch;
    auto settings = std::make_unique<dat::EditorSettings>(scratch.filePath("settings.ini"));
    settings->setWindowLayout(layout);
    dat::SilentPrompts prompts;
    dat::MainWindow window(std::move(settings), prompts);
    window.show();
    if (!archive.empty() && window.openArchive(archive)) {
        window.controls().loadImageButton->click();
        window.controls().loadSecondImageButton->click();
        window.controls().colourNumberBox->setText("12");
    }
    QTimer::singleShot(1500, &window, [&window, &output] {
        const bool saved = window.grab().save(output);
        std::fprintf(stderr, saved ? "dat-window-shot: wrote %s\n" : "dat-window-shot: could not write %s\n",
                     qPrintable(output));
        QApplication::exit(saved ? 0 : 1);
    });
    return QApplication::exec();
}
