// dat-editor's main. The command line is read before Qt starts, so that --help, --version
// and a usage error need no display.
#include "bitmap/qt/QtPictureLibrary.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#ifndef DAT_VERSION
// A build that sets DAT_VERSION must pass a quoted string: main joins it to the literals beside it
// and hands it to QStringLiteral, and both need a string literal.
#define DAT_VERSION "unknown"
#endif

namespace {

constexpr const char* HelpText =
    "usage: dat-editor [ARCHIVE]\n"
    "       dat-editor --help | --version\n"
    "\n"
    "Opens the picture editor for the game's data archives (TILEART.DAT, ART.DAT, SPLASH.DAT,\n"
    "FRAMES.DAT). With ARCHIVE that archive is opened at start, as File > Open DAT file would;\n"
    "without it the editor starts with nothing open.\n"
    "\n"
    "options:\n"
    "  -h, --help  print this text and exit\n"
    "  --version   print the version and exit\n"
    "  --          the next argument is the archive, even when it begins with \"-\"\n"
    "\n"
    "Qt's own options, such as -platform NAME and -style NAME, are accepted too.\n";

// The options QApplication takes off the command line itself, with one or two leading
// dashes; "takesValue" ones take the next argument or "=VALUE".
struct QtOption {
    std::string_view name;
    bool takesValue;
};
// Names stand here without dashes and without "=VALUE", because findQtOption strips both before it
// compares. An option missing from this table ends the program with a usage error, so Qt never
// gets to see it.
constexpr QtOption QtOptions[] = {
    {"platform", true},        {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},        {"qwindowtitle", true},  {"session", true},
    {"style", true},           {"stylesheet", true},         {"display", true},       {"geometry", true},
    {"qmljsdebugger", true},   {"reverse", false},           {"widgetcount", false},
};

// Looks up an argument by its bare name and returns its table entry, or null when Qt has no such
// option. The argument must not be empty, since at least one character is removed;
// parseCommandLine only passes ones that begin with a dash. "--style=fusion" and "-style" both
// look up "style".
const QtOption* findQtOption(std::string_view argument) {
    argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
    const std::string_view name = argument.substr(0, argument.find('='));
    for (const QtOption& option : QtOptions) {
        if (option.name == name)
            return &option;
    }
    return nullptr;
}

// What the command line asks for. The error text is filled in only with UsageError, and an empty
// archive means that none was named.
struct CommandLine {
    enum class Action { Run, Help, Version, UsageError } action = Action::Run;
    std::string archive;
    std::string error;
    // The pointers are those of argv, not copies, so argv must outlive this object.
    std::vector<char*> qtArguments; // the program name and Qt's options, for QApplication
};

// Reads from left to right, and the first help, version or faulty option decides: "--help --bogus"
// prints the help, "--bogus --help" is a usage error.
CommandLine parseCommandLine(int argc, char** argv) {
    CommandLine line;
    line.qtArguments.push_back(argv[0]);
    std::vector<std::string> archives;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // A lone "-" is taken as a file name, and so is everything after "--".
        if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
            archives.emplace_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            line.action = CommandLine::Action::Help;
            return line;
        } else if (argument == "--version") {
            line.action = CommandLine::Action::Version;
            return line;
        } else if (const QtOption* option = findQtOption(argument)) {
            line.qtArguments.push_back(argv[i]);
            // "-style=fusion" is complete in itself, while "-style fusion" needs its second word
            // passed on too; without it Qt would take the next option as the value.
            if (option->takesValue && argument.find('=') == std::string_view::npos) {
                if (i + 1 == argc) {
                    line.action = CommandLine::Action::UsageError;
                    line.error = "option " + std::string(argument) + " needs a value";
                    return line;
                }
                // Stepping i past the value keeps it from being read as the archive or as an
                // option of its own.
                line.qtArguments.push_back(argv[++i]);
            }
        } else {
            line.action = CommandLine::Action::UsageError;
            line.error = "unknown option \"" + std::string(argument) + "\"";
            return line;
        }
    }
    // Counted after the loop, so a --help behind two archive names still prints the help.
    if (archives.size() > 1) {
        line.action = CommandLine::Action::UsageError;
        line.error = "more than one archive given";
        return line;
    }
    if (!archives.empty()) {
        // Absolute, so that the recent-files list and the messages name the file wherever it was given.
        std::error_code failed;
        // With the error code this overload reports a failure instead of throwing; the name is
        // then kept as it was typed.
        std::filesystem::path absolute = std::filesystem::absolute(archives.front(), failed);
        line.archive = failed ? archives.front() : absolute.string();
    }
    return line;
}

// Whether Qt will find a screen to show the window on. Where windows go through X11 or
// Wayland, a session without either would make Qt abort with a core dump; a message is
// kinder. A platform asked for (QT_QPA_PLATFORM, -platform) is left to Qt.
bool HasDisplay(const CommandLine& line) {
#if defined(__unix__) && !defined(__APPLE__)
    // A variable that is set but empty counts as not set.
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    if (set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM"))
        return true;
    for (const char* argument : line.qtArguments)
        if (argument != nullptr && (std::string_view(argument) == "-platform" ||
                                    std::string_view(argument).starts_with("-platform=")))
            return true;
    return false;
#else
    (void)line;
    return true;
#endif
}

QIcon applicationIcon() {
    QIcon icon;
    // Each size has its own picture, such as ":/icons/dat-editor-16.png", so that Qt can pick a
    // near one instead of scaling a single picture.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/dat-editor-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

// Exit codes are 0 for success, 1 when the text can't be written or there is no display, and 2 for
// a usage error; otherwise the code is that of Qt's event loop.
int main(int argc, char** argv) {
    CommandLine line = parseCommandLine(argc, argv);
    switch (line.action) {
    case CommandLine::Action::Help:
        std::fputs(HelpText, stdout);
        // Output is buffered, so a full disk or closed pipe may show up only at the flush.
        return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandLine::Action::Version:
        std::fputs("dat-editor " DAT_VERSION "\n", stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandLine::Action::UsageError:
        std::fprintf(stderr, "dat-editor: %s\nusage: dat-editor [ARCHIVE] (see dat-editor --help)\n",
                     line.error.c_str());
        return 2;
    case CommandLine::Action::Run:
        break;
    }

    if (!HasDisplay(line)) {
        std::fputs("dat-editor: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is "
                   "set); dat-tool does the same work without one\n",
                   stderr);
        return 1;
    }

    // The settings file is ~/.config/dat-editor/dat-editor.conf.
    QApplication::setOrganizationName(QStringLiteral("dat-editor"));
    // QSettings derives its default path from this name and the organization's, so changing either
    // one makes it look for a different file.
    QApplication::setApplicationName(QStringLiteral("dat-editor"));
    QApplication::setApplicationVersion(QStringLiteral(DAT_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.datpictureeditor.DatEditor"));

    // Counted before the closing null is added: "dat-editor -style fusion" gives 3 here and four
    // elements in the vector. QApplication keeps a reference to this variable, so it has to live
    // as long as the application.
    int qtArgumentCount = static_cast<int>(line.qtArguments.size());
    // The null ends the list as in a real argv. Nothing may be added after QApplication has the
    // data pointer, as growth could move the array.
    line.qtArguments.push_back(nullptr);
    dat::SetPictureLibraryProvider(&dat::QtPictureLibrary);
    QApplication application(qtArgumentCount, line.qtArguments.data());
    // Icons are loaded as pixmaps, which need the application object to exist.
    QApplication::setWindowIcon(applicationIcon());

    // Declared after the application so that it is destroyed first; widgets must not outlive
    // QApplication.
    dat::MainWindow window;
    window.show();
    // The result isn't checked, so the editor goes on running even when the archive does not open.
    if (!line.archive.empty())
        window.openArchive(line.archive);
    return application.exec();
}
