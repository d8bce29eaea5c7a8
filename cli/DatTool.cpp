#include "DatTool.h"

#include "Arguments.h"
#include "Commands.h"
#include "host/DatError.h"

#include <array>
#include <exception>
#include <new>
#include <ostream>
#include <string_view>

#ifndef DAT_VERSION
#define DAT_VERSION "unknown"
#endif

namespace dat {

namespace {

using cli::CommandStreams;
using cli::OptionDefinition;
using cli::ParsedArguments;
using cli::UsageError;

struct Command {
    std::string_view name;
    std::string_view synopsis; // what follows the command name
    std::string_view description;
    std::span<const OptionDefinition> options;
    size_t minimumPositional;
    size_t maximumPositional;
    void (*run)(const ParsedArguments&, CommandStreams&);
};

constexpr size_t Unbounded = static_cast<size_t>(-1);

constexpr std::array<OptionDefinition, 0> NoOptions{};
constexpr std::array JsonOption{OptionDefinition{"--json", false}};
constexpr std::array ExportOptions{OptionDefinition{"--zoom", true}, OptionDefinition{"--indexed", false}};
constexpr std::array ExportAllOptions{OptionDefinition{"--format", true}, OptionDefinition{"--zoom", true},
                                      OptionDefinition{"--indexed", false}};
constexpr std::array ImportOptions{OptionDefinition{"--palette", true}};
constexpr std::array CollageOptions{OptionDefinition{"--zoom", true}};

constexpr std::string_view NameRule =
    "A NAME shorter than 8 characters gets \"RLEi\" appended; an 8-character name is used as given.\n";
constexpr std::string_view PaletteRule =
    "PALETTE is a palette number (0-based, in index order) or a palette entry name such as p000CPal\n"
    "(or its first four characters).\n";

const std::array Commands{
    Command{"info", "ARCHIVE",
            "Prints the index position (the 1-based file position of the \"Indx\" tag) and the numbers\n"
            "of entries, palettes and images, one \"key: value\" a line.\n",
            NoOptions, 1, 1, cli::RunInfo},
    Command{"list", "ARCHIVE [--json]",
            "Prints one line per index entry: number, name, offset, length.\n"
            "  --json  one JSON object a line: number, name, type, offset, length\n",
            JsonOption, 1, 1, cli::RunList},
    Command{"palettes", "ARCHIVE [--json]",
            "Prints each palette: its number, its entry name and its 256 colours.\n"
            "  --json  one JSON object a palette: number, name, colours as [red, green, blue]\n",
            JsonOption, 1, 1, cli::RunPalettes},
    Command{"header", "ARCHIVE NAME [--json]",
            "Prints the image's header fields as the editor's header row shows them.\n"
            "  --json  one JSON object with plain numbers\n",
            JsonOption, 2, 2, cli::RunHeader},
    Command{"export", "ARCHIVE NAME OUT [--zoom N] [--indexed]",
            "Writes the image as the editor's primary view draws it. OUT ends in .bmp (24-bit) or .png.\n"
            "  --zoom N   magnification 1 to 16 (default 1)\n"
            "  --indexed  an 8-bit indexed file: pixel values are the palette indexes, the colour\n"
            "             table is the image's palette, pixels no code reaches are 0\n",
            ExportOptions, 3, 3, cli::RunExport},
    Command{"export-all", "ARCHIVE DIR [--format bmp|png] [--zoom N] [--indexed]",
            "Writes every image into DIR (made when missing), named after its entry. Characters a\n"
            "file name cannot hold become \"_\"; a name met again gets \"-2\", \"-3\", ... appended.\n"
            "  --format   bmp (default) or png\n"
            "  --zoom N   magnification 1 to 16 (default 1)\n"
            "  --indexed  8-bit indexed files, as for export\n",
            ExportAllOptions, 2, 2, cli::RunExportAll},
    Command{"import", "ARCHIVE NAME IN [--palette PALETTE]",
            "Replaces the image (the last entry of that name) with the picture IN, of the image's width\n"
            "and height. An 8-bit indexed IN (PNG or BMP) gives its indexes as they are; a 24-bit BMP\n"
            "is matched to the palette. The archive is rewritten whole and swapped in at once.\n"
            "  --palette PALETTE  the palette a 24-bit BMP is matched to (default: the image's own)\n",
            ImportOptions, 3, 3, cli::RunImport},
    Command{"flip", "ARCHIVE NAME",
            "Mirrors the image left to right inside the archive (each entry of that name).\n", NoOptions, 2,
            2, cli::RunFlip},
    Command{"set-palette", "ARCHIVE NAME PALETTE",
            "Makes the image use another palette (its header's palette field).\n", NoOptions, 3, 3,
            cli::RunSetPalette},
    Command{"collage", "ARCHIVE OUT.bmp [NAME ...] [--zoom N]",
            "Tiles the named images (default: all images) as the editor's collage window does, 16 to a\n"
            "row on a white 960 x 800 canvas, and saves the canvas (OUT ends in .bmp or .png).\n"
            "  --zoom N  magnification 1 to 16 (default 1)\n",
            CollageOptions, 2, Unbounded, cli::RunCollage},
};

// Messages are one line: the core separates the lines of some with carriage returns.
std::string OneLine(std::string_view message) {
    std::string line;
    for (char c : message) {
        char shown = (c == '\r' || c == '\n' || c == '\t') ? ' ' : c;
        if (shown == ' ' && (line.empty() || line.back() == ' '))
            continue;
        line += shown;
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line.empty() ? std::string("failed") : line;
}

void PrintCommandHelp(const Command& command, std::ostream& out) {
    out << "usage: dat-tool " << command.name << ' ' << command.synopsis << "\n\n" << command.description;
    if (command.synopsis.find("NAME") != std::string_view::npos)
        out << NameRule;
    if (command.synopsis.find("PALETTE") != std::string_view::npos)
        out << PaletteRule;
}

void PrintProgramHelp(std::ostream& out) {
    out << "usage: dat-tool COMMAND ARGUMENTS...\n"
           "       dat-tool COMMAND --help | --help | --version\n\n"
           "Reads and changes the pictures of a game data archive (Indx/CPal/RLEi chunks).\n\n"
           "commands:\n";
    for (const Command& command : Commands)
        out << "  " << command.name << ' ' << command.synopsis << '\n';
    out << "\n"
        << NameRule << PaletteRule
        << "Exit status: 0 on success, 1 on a failure (nothing is written), 2 on a usage error.\n";
}

int UsageFailure(std::ostream& err, std::string_view message, const Command* command) {
    err << "dat-tool: " << OneLine(message) << '\n';
    if (command)
        err << "usage: dat-tool " << command->name << ' ' << command->synopsis << '\n';
    else
        err << "usage: dat-tool COMMAND ARGUMENTS... (see dat-tool --help)\n";
    return 2;
}

int RunCommand(const Command& command, std::span<const std::string> arguments, std::ostream& out,
               std::ostream& err) {
    ParsedArguments parsed;
    try {
        parsed = cli::ParseArguments(arguments, command.options);
    } catch (const UsageError& error) {
        return UsageFailure(err, error.what(), &command);
    }
    if (parsed.help) {
        PrintCommandHelp(command, out);
        return 0;
    }
    if (parsed.positional.size() < command.minimumPositional)
        return UsageFailure(err, "too few arguments", &command);
    if (parsed.positional.size() > command.maximumPositional)
        return UsageFailure(err, "too many arguments", &command);

    CommandStreams streams{out, err};
    try {
        command.run(parsed, streams);
        out.flush();
        return 0;
    } catch (const UsageError& error) {
        return UsageFailure(err, error.what(), &command);
    } catch (const std::bad_alloc&) {
        err << "dat-tool: out of memory\n";
    } catch (const std::exception& error) {
        err << "dat-tool: " << OneLine(error.what()) << '\n';
    }
    return 1;
}

} // namespace

int RunDatTool(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    if (args.empty())
        return UsageFailure(err, "no command given", nullptr);
    const std::string& first = args[0];
    if (first == "--help" || first == "-h" || first == "help") {
        PrintProgramHelp(out);
        return 0;
    }
    if (first == "--version") {
        out << "dat-tool " << DAT_VERSION << '\n';
        return 0;
    }
    for (const Command& command : Commands) {
        if (command.name == first)
            return RunCommand(command, args.subspan(1), out, err);
    }
    return UsageFailure(err, "unknown command \"" + first + "\"", nullptr);
}

} // namespace dat
