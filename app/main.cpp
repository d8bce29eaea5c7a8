#include "ui/Form1.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace {

void printUsage() {
    std::puts("Usage: dat-editor [ARCHIVE]\n"
              "\n"
              "Opens the picture editor for the game's data archives. With ARCHIVE (a path ending\n"
              "in TILEART.DAT, ART.DAT, SPLASH.DAT or FRAMES.DAT, case ignored) that archive is\n"
              "opened at start, as File > Open DAT file would.\n"
              "\n"
              "  --help   show this text and exit");
}

} // namespace

int main(int argc, char** argv) {
    // --help needs no display, so it is answered before Qt starts.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            printUsage();
            return 0;
        }
    }
    QApplication application(argc, argv);
    QStringList arguments = QApplication::arguments(); // Qt's own options removed
    if (arguments.size() > 2) {
        std::fputs("dat-editor: too many arguments (see dat-editor --help)\n", stderr);
        return 2;
    }
    dat::Form1 window;
    window.show();
    if (arguments.size() == 2)
        window.OpenArchive(arguments[1].toStdString(), true);
    return application.exec();
}
