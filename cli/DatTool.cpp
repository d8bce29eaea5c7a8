/*
 * Picks the command named by the first argument, runs it and turns the outcome into an exit
 * status. One constant table describes the commands: the same row drives the parsing of options,
 * the check on the number of arguments, the help texts and the call itself, so these cannot drift
 * apart. RunDatTool handles help and version, then looks the name up and hands the rest to
 * RunCommand, which parses, checks, runs and catches. Errors go to the err stream as one-line
 * messages, and output is flushed and tested before success is reported.
 */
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
// Used when the build defines no version. A build that does must define something an ostream can
// print, such as a quoted string, because --version streams the macro as it stands.
#define DAT_VERSION "unknown"
#endif

namespace dat {

namespace {

using cli::CommandStreams;
using cli::OptionDefinition;
using cli::ParsedArguments;
using cli::UsageError;

// One row of the command table. Rows are filled in field order, and the last three fields have
// defaults, so a row that needs a later one must write {} for those it skips. The views and the
// span own nothing: what they refer to must live as long as the table, as string literals and
// namespace-scope arrays do.
struct Command {
    // Compared whole and with case against the first argument, so neither "Info" nor "inf" finds
    // "info". It must differ from the other rows' names, since the first match wins.
    std::string_view name;
    // More than display text: PrintCommandHelp searches it for "NAME" and "PALETTE" to decide
    // which naming rules to add to the help.
    std::string_view synopsis; // what follows the command name
    // Printed as it is, with the notes and rules directly after it, so it has to end with a
    // newline.
    std::string_view description;
    // What ParseArguments accepts for this command; any other option is a usage error. Help needs
    // no entry here, because the parser handles "--help" and "-h" itself.
    std::span<const OptionDefinition> options;
    // Counts the arguments after the command name that are not options or their values. ARCHIVE is
    // one of them: "ARCHIVE NAME OUT" makes 3.
    size_t minimumPositional;
    // Inclusive. It equals the minimum unless the synopsis has an optional or repeated argument:
    // sheet-import takes 2 to 3, because its atlas may be left out.
    size_t maximumPositional;
    // Called only after the options and the number of positional arguments have passed. What the
    // arguments say, such as a number's range, is still unchecked then.
    void (*run)(const ParsedArguments&, CommandStreams&);
    // Empty selects NameRule. palette-add sets PaletteNameRule, because a short name gets another
    // ending there.
    std::string_view nameRule = {}; // how NAME is completed, when not as a picture's name
    // Printed straight after the description, so it reads as a continuation of it.
    std::string_view notes = {};    // more of the description, shared by several commands
    // Returned when the command throws anything but a UsageError or its output cannot be flushed.
    // Usage errors give 2 whatever stands here.
    int failureStatus = 1;          // diff's 1 says "they differ"
};

// Converting -1 to an unsigned type gives its largest value, so the "too many arguments" test can
// never be true for a row that uses it.
constexpr size_t Unbounded = static_cast<size_t>(-1);

// The element type is spelled out because an empty list leaves nothing to deduce it from. A
// command with this table still answers --help but refuses every other option as unknown.
constexpr std::array<OptionDefinition, 0> NoOptions{};
// The second member says whether the option takes a value. With false, "--json" is stored with an
// empty text and "--json=x" is a usage error.
constexpr std::array JsonOption{OptionDefinition{"--json", false}};
// The synopsis offers one or the other, but a table cannot say that two options exclude each
// other. Both together pass the parser and reach the command.
constexpr std::array JsonOrLinesOptions{OptionDefinition{"--json", false},
                                        OptionDefinition{"--json-lines", false}};
// For "a.dat NAME out.png --zoom 4 --indexed" the parser gives three positional arguments,
// "--zoom" with the text "4" and "--indexed" with an empty text. The 4 is no positional argument
// because --zoom is marked as taking a value.
constexpr std::array ExportOptions{OptionDefinition{"--zoom", true}, OptionDefinition{"--indexed", false}};
// Options may stand before, between or after the positional arguments, so "--only u0* a.dat dir"
// still counts as two positional arguments.
constexpr std::array ExportAllOptions{OptionDefinition{"--format", true}, OptionDefinition{"--zoom", true},
                                      OptionDefinition{"--indexed", false}, OptionDefinition{"--only", true},
                                      OptionDefinition{"--strict", false}};
// --transparent must be marked as taking a value: otherwise its INDEX would be counted as a fourth
// positional argument and the command refused.
constexpr std::array ImportOptions{OptionDefinition{"--palette", true},
                                   OptionDefinition{"--transparent", true},
                                   OptionDefinition{"--keep-indexes", false}};
// Because collage takes any number of names, a value wrongly left among the positional arguments
// would not be caught by the count but read as one more name. The true for --zoom prevents that.
constexpr std::array CollageOptions{OptionDefinition{"--zoom", true}, OptionDefinition{"--strict", false}};
// Has no --palette, unlike import: one choice would have to serve every file, while each picture
// here is matched to a palette of its own.
constexpr std::array ImportAllOptions{OptionDefinition{"--transparent", true},
                                      OptionDefinition{"--keep-indexes", false},
                                      OptionDefinition{"--strict", false}};
// The same three options as import, in a table of its own, so that either command can gain an
// option without the other accepting it.
constexpr std::array AddOptions{OptionDefinition{"--palette", true}, OptionDefinition{"--transparent", true},
                                OptionDefinition{"--keep-indexes", false}};
// Two independent flags: --all widens what is deleted, --force lifts the refusal for a palette
// still in use. Either may be given without the other.
constexpr std::array DeleteOptions{OptionDefinition{"--all", false}, OptionDefinition{"--force", false}};
// A flag, so "rename a.dat OLD --retype NEW" still has NEW as its third positional argument.
constexpr std::array RenameOptions{OptionDefinition{"--retype", false}};
// Shared by palette-swap and palette-move. The help for both flags stands in ReorderNotes, so a
// change here needs one there.
constexpr std::array ReorderOptions{OptionDefinition{"--remap", false}, OptionDefinition{"--force", false}};
// The flags of ReorderOptions and --by. The synopsis demands --by, but a definition has no mark
// for "required": a command line without it passes the parser, and noticing that is left to the
// command.
constexpr std::array SortOptions{OptionDefinition{"--by", true}, OptionDefinition{"--remap", false},
                                 OptionDefinition{"--force", false}};
// Used by palette-merge, which always remaps and so has no --remap to offer.
constexpr std::array ForceOption{OptionDefinition{"--force", false}};
// All four take a value and arrive as text. An option left out is simply missing from the map,
// which is how a command can tell a default from a value given.
constexpr std::array SheetExportOptions{OptionDefinition{"--only", true}, OptionDefinition{"--columns", true},
                                        OptionDefinition{"--padding", true},
                                        OptionDefinition{"--zoom", true}};
// The synopsis shows --size without brackets, so it is needed, yet the parser does not enforce
// that.
constexpr std::array ThumbnailOptions{OptionDefinition{"--size", true}};
// Two sources for one palette, of which the synopsis wants exactly one. The parser refuses only
// the same option given twice, so neither or both get through to the command.
constexpr std::array PaletteAddOptions{OptionDefinition{"--from", true}, OptionDefinition{"--file", true}};
// A flag that the synopsis makes compulsory. As with needed values, its absence is not noticed by
// the parser.
constexpr std::array ExtractAllOptions{OptionDefinition{"--raw", false}};
// The flag has another meaning here than for palettes: it lets a patch go over entries that differ
// from its base.
constexpr std::array PatchApplyOptions{OptionDefinition{"--force", false}};
// Index 0 is a valid background, so a command must tell "not given" from "0"; the optional that
// value() returns keeps the two apart.
constexpr std::array AutocropOptions{OptionDefinition{"--background", true}};
// Both may be left out: the help promises center and 0 for them.
constexpr std::array ResizeOptions{OptionDefinition{"--anchor", true}, OptionDefinition{"--fill", true}};
// Three ways to name the target, of which the help asks for exactly one. Being different options
// they do not trip the "given twice" check, so that count is not made by the parser.
constexpr std::array MoveOptions{OptionDefinition{"--before", true}, OptionDefinition{"--after", true},
                                 OptionDefinition{"--to", true}};

// Added to the help of a command whose synopsis holds "NAME" and that sets no rule of its own, and
// to the program help. For example, "u01" stands for "u01RLEi".
constexpr std::string_view NameRule =
    "A NAME shorter than 8 characters gets \"RLEi\" appended; an 8-character name is used as given.\n";
// Added to the help of a command whose synopsis holds "PALETTE", whether as an argument or as the
// value of an option, as in "--palette PALETTE".
constexpr std::string_view PaletteRule =
    "PALETTE is a palette number (0-based, in index order) or a palette entry name such as p000CPal\n"
    "(or its first four characters).\n";
// Takes the place of NameRule for palette-add, whose NAME is a palette's: "p000" becomes
// "p000CPal" there.
constexpr std::string_view PaletteNameRule =
    "A NAME shorter than 8 characters gets \"CPal\" appended; an 8-character name is used as given.\n";
// Shared by transform, crop, autocrop and resize, whose descriptions tell only what sets each
// apart. Whatever is changed here must hold for all four.
constexpr std::string_view TransformNotes =
    "NAME may be a shell pattern: every entry of each matching name is changed, all in one\n"
    "rewrite swapped in at once, or none is (entries sharing a chunk change it once). The header\n"
    "takes the new width and height and keeps every other byte; pixels no code reaches count as\n"
    "index 0. A result without pixels, or over 32767 pixels a side or 8192 x 8192 in all, is\n"
    "refused. Prints \"NAME: W x H -> W x H\" for each picture (\"NAME: W x H, unchanged\" for one\n"
    "that comes out as it was and is not written), then how many were written.\n";
// Shared by palette-swap, palette-move and palette-sort. Their descriptions leave out --remap and
// --force because the text here explains them, so a command that uses these notes needs both flags
// in its option table.
constexpr std::string_view ReorderNotes =
    "Colours are numbered 0 to 255. The palette's colour records move whole (all 8 bytes).\n"
    "  --remap  rewrite the pixels of every picture drawn with the palette (an alias once), so\n"
    "           that each shows exactly the colours it showed; without it only the palette\n"
    "           changes and its pictures change colour. Pictures of other palettes stay byte\n"
    "           for byte. One rewrite of the archive, swapped in at once.\n"
    "  --force  a picture whose rows do not hold exactly its pixels (rows that stop short of\n"
    "           its width or run past its chunk) cannot be remapped exactly and refuses the\n"
    "           command; --force leaves it as it is, with a warning line\n";

// The commands, in the order the program help lists them; the array's length is deduced from the
// rows. A new command needs a row here and a declaration in Commands.h. Synopsis, option table and
// the two limits must agree: "ARCHIVE NAME X Y W H" goes with 6 and 6. Rows with shared notes
// write {} for the name rule before them, and diff writes {} twice to reach its failure status of
// 3.
const std::array Commands{
    Command{"info", "ARCHIVE [--json]",
            "Prints the index position (the 1-based file position of the \"Indx\" tag) and the numbers\n"
            "of entries, palettes and images, one \"key: value\" a line.\n"
            "  --json  one JSON object: index-position, entries, palettes, images\n",
            JsonOption, 1, 1, cli::RunInfo},
    Command{"list", "ARCHIVE [--json | --json-lines]",
            "Prints one line per index entry: number, name, offset, length.\n"
            "  --json        one JSON array of objects: number, name, type, offset, length\n"
            "  --json-lines  the same objects, one a line (JSON Lines)\n",
            JsonOrLinesOptions, 1, 1, cli::RunList},
    Command{"palettes", "ARCHIVE [--json | --json-lines]",
            "Prints each palette: its number, its entry name and its 256 colours.\n"
            "  --json        one JSON array of objects: number, name, colours as [red, green, blue]\n"
            "  --json-lines  the same objects, one a line (JSON Lines)\n",
            JsonOrLinesOptions, 1, 1, cli::RunPalettes},
    Command{"header", "ARCHIVE NAME [--json]",
            "Prints the image's header fields as the editor's header row shows them. NAME may be a\n"
            "shell pattern (u0*, u01?, [ab]*): then every matching picture, each led by its entry name.\n"
            "  --json  one JSON object with plain numbers (for a pattern, an array of them)\n",
            JsonOption, 2, 2, cli::RunHeader},
    Command{"export", "ARCHIVE NAME OUT [--zoom N] [--indexed]",
            "Writes the image as the editor's primary view draws it. OUT ends in .bmp (24-bit) or .png.\n"
            "  --zoom N   magnification 1 to 32 (default 1), up to 8192 x 8192 pixels\n"
            "  --indexed  an 8-bit indexed file: pixel values are the palette indexes, the colour\n"
            "             table is the image's palette, pixels no code reaches are 0\n",
            ExportOptions, 3, 3, cli::RunExport},
    Command{"export-all", "ARCHIVE DIR [--format bmp|png] [--zoom N] [--indexed] [--only PATTERN] [--strict]",
            "Writes every image into DIR (made when missing), named after its entry. Characters a\n"
            "file name cannot hold become \"_\"; a name met again gets \"-2\", \"-3\", ... appended.\n"
            "An image that cannot be written (no pixels, larger than a view, rows the file does not\n"
            "hold, far more pixels than its bytes can cover) is left out with a warning line. All\n"
            "files are written, or none.\n"
            "DIR/manifest.json lists each picture: entry number and name, file, palette, width, height\n"
            "and the four flags.\n"
            "  --format   bmp (default) or png\n"
            "  --zoom N   magnification 1 to 32 (default 1), up to 8192 x 8192 pixels a picture\n"
            "  --indexed  8-bit indexed files, as for export\n"
            "  --only PATTERN  only the pictures whose names match the shell pattern (completed like a\n"
            "                  NAME); a pattern that matches nothing is a failure\n"
            "  --strict   an image left out is a failure: nothing is written\n",
            ExportAllOptions, 2, 2, cli::RunExportAll},
    Command{"import", "ARCHIVE NAME IN [--palette PALETTE] [--transparent INDEX] [--keep-indexes]",
            "Replaces the image (the last entry of that name) with the picture IN, of the image's width\n"
            "and height, in any format Qt reads (PNG, BMP, GIF, ...). A file with a palette (1, 2, 4 or\n"
            "8 bits per pixel: PNG, BMP, GIF) gives its indexes: each index whose colour in the file's\n"
            "colour table is the palette's colour at that index stays; every other index it uses is\n"
            "matched to the palette by its colour, and a warning line says how many were. Any other\n"
            "file (greyscale, truecolour, alpha) is matched to the palette colour by colour, as a\n"
            "24-bit BMP is. The archive is rewritten whole and swapped in at once; an unreadable or\n"
            "damaged IN changes nothing.\n"
            "  --palette PALETTE    the palette colours are matched to (default: the image's own)\n"
            "  --transparent INDEX  every pixel with alpha below 128 (a GIF: its transparent index)\n"
            "                       becomes INDEX (0 to 255)\n"
            "  --keep-indexes       a file with a palette gives its indexes as they are, whatever\n"
            "                       colours its table gives them\n",
            ImportOptions, 3, 3, cli::RunImport},
    Command{"import-all", "ARCHIVE DIR [--transparent INDEX] [--keep-indexes] [--strict]",
            "Replaces every image that a picture file in DIR stands for: a file that DIR/manifest.json\n"
            "(an ordinary file of at most 16 MiB) maps to an entry, or one named as export-all names\n"
            "them (the entry name, \"-2\", \"-3\", ... for a name met again among the pictures export-all\n"
            "writes) with the extension of a format import reads (.bmp, .png, .gif and\n"
            "those of Qt's image plugins, case ignored). A file the manifest maps is taken for that entry\n"
            "only, not by its name as well; two files for one image refuse the command. Each file is read\n"
            "as import reads it (a true-colour one is matched to the palette the picture was exported\n"
            "with) and must have the image's width and height. Files equal to what the archive holds\n"
            "change nothing. All pictures go in with one rewrite, or none does. Any other file of DIR\n"
            "(manifest.json and names starting with \".\" aside) is left alone with a warning line;\n"
            "sub-folders are not looked into.\n"
            "  --transparent INDEX  as for import, in every file: every pixel with alpha below 128\n"
            "                       (a GIF: its transparent index) becomes INDEX (0 to 255)\n"
            "  --keep-indexes       as for import, in every file: a file with a palette gives its\n"
            "                       indexes as they are\n"
            "  --strict             a file left alone is a failure: nothing is written\n",
            ImportAllOptions, 2, 2, cli::RunImportAll},
    Command{"add", "ARCHIVE NAME FILE [--palette PALETTE] [--transparent INDEX] [--keep-indexes]",
            "Adds the picture FILE (read as import reads it) as a new image NAME, which no entry may bear\n"
            "yet: its chunk goes after the last chunk before the index, its entry at the end of the index.\n"
            "The header names NAME's first four characters and the palette; the flags are 0.\n"
            "  --palette PALETTE    the palette the image names, and a true-colour FILE is matched to\n"
            "                       (default: the first palette)\n"
            "  --transparent INDEX  every pixel with alpha below 128 (a GIF: its transparent index)\n"
            "                       becomes INDEX (0 to 255), as for import\n"
            "  --keep-indexes       a file with a palette gives its indexes as they are, as for import\n",
            AddOptions, 3, 3, cli::RunAdd},
    Command{"delete", "ARCHIVE NAME [--all] [--force]",
            "Deletes the first entry of that name from the index; its chunk leaves the file unless\n"
            "another entry shares it, and the chunks after it move up. The index cannot be deleted.\n"
            "  --all    every entry of that name\n"
            "  --force  delete a palette that images still name\n",
            DeleteOptions, 2, 2, cli::RunDelete},
    Command{"rename", "ARCHIVE NAME NEWNAME [--retype]",
            "Gives the first entry of that name the name NEWNAME, which no other entry may bear; a\n"
            "NEWNAME shorter than 8 characters gets the entry's own type appended (\"CPal\" for a\n"
            "palette). An image's header name field takes its first four characters. A palette that\n"
            "images name keeps its first four characters.\n"
            "  --retype  let the type (the last four characters) change\n",
            RenameOptions, 3, 3, cli::RunRename},
    Command{"flip", "ARCHIVE NAME",
            "Mirrors the image left to right inside the archive (each entry of that name). NAME may be\n"
            "a shell pattern: every matching picture is mirrored.\n",
            NoOptions, 2, 2, cli::RunFlip},
    Command{"transform",
            "ARCHIVE NAME flip-h|flip-v|rotate-90|rotate-180|rotate-270",
            "Turns the picture: flip-h mirrors it left to right, flip-v top to bottom; rotate-90,\n"
            "rotate-180 and rotate-270 turn it clockwise by that many degrees (a quarter turn\n"
            "swaps its width and height).\n",
            NoOptions,
            3,
            3,
            cli::RunTransform,
            {},
            TransformNotes},
    Command{"crop",
            "ARCHIVE NAME X Y W H",
            "Keeps the W x H pixels whose top-left pixel is at column X and row Y, counted from 1\n"
            "(the picture's top-left pixel is 1 1); a rectangle reaching outside the picture is refused.\n",
            NoOptions,
            6,
            6,
            cli::RunCrop,
            {},
            TransformNotes},
    Command{"autocrop",
            "ARCHIVE NAME --background INDEX",
            "Crops the picture to the smallest rectangle holding every pixel that is not INDEX; a\n"
            "picture of INDEX alone is refused.\n"
            "  --background INDEX  the background index, 0 to 255 (needed)\n",
            AutocropOptions,
            2,
            2,
            cli::RunAutocrop,
            {},
            TransformNotes},
    Command{"resize",
            "ARCHIVE NAME W H [--anchor "
            "top-left|top|top-right|left|center|right|bottom-left|bottom|bottom-right] "
            "[--fill INDEX]",
            "Gives the picture a canvas of W x H pixels: the picture stays at the anchor, new pixels\n"
            "take the fill index, and pixels beyond a smaller canvas are cut away.\n"
            "  --anchor A    where the picture stays (default center; centred, an odd pixel more or\n"
            "                less goes on the right or at the bottom)\n"
            "  --fill INDEX  the index of the new pixels, 0 to 255 (default 0)\n",
            ResizeOptions,
            4,
            4,
            cli::RunResize,
            {},
            TransformNotes},
    Command{"set-palette", "ARCHIVE NAME PALETTE",
            "Makes the image use another palette (its header's palette field). NAME may be a shell\n"
            "pattern: every matching picture gets the palette.\n",
            NoOptions, 3, 3, cli::RunSetPalette},
    Command{"palette-export", "ARCHIVE PALETTE OUT",
            "Writes the palette's 256 colours as a palette file, its kind chosen by OUT's ending:\n"
            "  .gpl  GIMP palette       .pal  JASC palette       .act  Adobe colour table (768 bytes)\n",
            NoOptions, 3, 3, cli::RunPaletteExport},
    Command{
        "palette-import", "ARCHIVE PALETTE IN",
        "Writes the colours of the palette file IN (.gpl, .pal or .act, by its ending) into the\n"
        "palette's records: only their red, green and blue bytes change, nothing else in the file.\n"
        "A file of fewer than 256 colours changes the first ones only; more than 256 are refused.\n"
        "The archive is rewritten whole and swapped in at once; colours it already holds write nothing.\n",
        NoOptions, 3, 3, cli::RunPaletteImport},
    Command{"palette-swap",
            "ARCHIVE PALETTE A B [--remap] [--force]",
            "Exchanges colours A and B of the palette.\n",
            ReorderOptions,
            4,
            4,
            cli::RunPaletteSwap,
            {},
            ReorderNotes},
    Command{"palette-move",
            "ARCHIVE PALETTE FROM TO [--remap] [--force]",
            "Takes colour FROM out of the palette and puts it in at TO; the colours between move up\n"
            "or down by one.\n",
            ReorderOptions,
            4,
            4,
            cli::RunPaletteMove,
            {},
            ReorderNotes},
    Command{"palette-sort",
            "ARCHIVE PALETTE FIRST LAST --by lightness|hue|use [--remap] [--force]",
            "Sorts colours FIRST to LAST (FIRST before LAST); colours that tie keep their order.\n"
            "  --by lightness  dark to light (relative luminance)\n"
            "  --by hue        greys first, dark to light, then round the colour wheel from red\n"
            "  --by use        the colour most pixels of the palette's pictures use first\n",
            SortOptions,
            4,
            4,
            cli::RunPaletteSort,
            {},
            ReorderNotes},
    Command{"palette-merge", "ARCHIVE PALETTE [--force]",
            "Remaps every picture drawn with the palette so that each colour that an earlier entry\n"
            "has too is drawn with the first entry of that colour (red, green and blue alike); the\n"
            "palette itself does not change. Prints the entries no picture uses then, the ones\n"
            "freed: \"freed: 17 40-42\" (\"freed: none\").\n"
            "  --force  a picture whose rows do not hold exactly its pixels is left as it is, with a\n"
            "           warning line, instead of refusing the command\n",
            ForceOption, 2, 2, cli::RunPaletteMerge},
    Command{"palette-usage", "ARCHIVE PALETTE [--json]",
            "Prints which pictures use each colour of the palette and with how many pixels: a line\n"
            "\"INDEX: PIXELS pixels, NAME ...\" for each colour used, then the colours no picture\n"
            "uses. The pictures are those drawn with the palette; an alias (another entry of a\n"
            "picture's chunk) is listed with it and its pixels counted once. Pixels that no code\n"
            "reaches are not counted.\n"
            "  --json  one JSON object: palette, counts (256 pixel counts, by index), pictures (name\n"
            "          and indexes, the colours the picture uses)\n",
            JsonOption, 2, 2, cli::RunPaletteUsage},
    Command{"palette-add", "ARCHIVE NAME (--from PALETTE | --file FILE)",
            "Adds a palette NAME: its chunk after the last chunk before the index, its entry at the end\n"
            "of the index, so that it is the last palette. NAME must be taken by no entry, must not\n"
            "spell \"Indx\", and its first four characters (the name pictures name it by) must be no\n"
            "other palette's. set-palette then gives it to a picture.\n"
            "  --from PALETTE  a copy of that palette's chunk\n"
            "  --file FILE     the colours of a .gpl, .pal or .act file (by its ending) in a copy of\n"
            "                  the first palette's chunk; colours past the file's are black\n",
            PaletteAddOptions, 2, 2, cli::RunPaletteAdd, PaletteNameRule},
    Command{"collage", "ARCHIVE OUT.bmp [NAME ...] [--zoom N] [--strict]",
            "Tiles the named images (default: all images) as the editor's collage window does on a\n"
            "white 960 x 800 canvas, and saves the canvas (OUT ends in .bmp or .png). Each tile goes\n"
            "right of the one before, at most 16 a row; one that would cross the right edge starts a\n"
            "new row below the tallest tile of the row before. Images that fit nowhere, or cannot\n"
            "be drawn, are left out with a warning line; when every one is left out, nothing is written.\n"
            "  --zoom N  magnification 1 to 32 (default 1), up to 8192 x 8192 pixels a picture\n"
            "  --strict  an image left out is a failure: nothing is written\n",
            CollageOptions, 2, Unbounded, cli::RunCollage},
    Command{"extract", "ARCHIVE NAME OUT",
            "Writes the chunk of the first entry of that name, of any type, as the archive holds it\n"
            "(the bytes its index entry lists) to OUT; OUT \"-\" is standard output.\n",
            NoOptions, 3, 3, cli::RunExtract},
    Command{"extract-all", "ARCHIVE DIR --raw",
            "Writes the chunk of every entry, as extract does, into DIR (made when missing), named after\n"
            "its entry with \".bin\" appended (as export-all names pictures), and DIR/manifest.json, which\n"
            "lists each entry: number, name, type, file, offset and length. An entry whose chunk runs\n"
            "past the end of the file is left out with a warning line. All files are written, or none.\n"
            "  --raw  the chunks as they are (needed)\n",
            ExtractAllOptions, 2, 2, cli::RunExtractAll},
    Command{"replace-raw", "ARCHIVE NAME FILE",
            "Puts the bytes of FILE, as they are, in place of the chunk of the last entry of that name,\n"
            "of any type; every entry listing that chunk follows it. A chunk tagged \"RLEi\" or \"CPal\",\n"
            "or one for an entry of either type, must bear the entry's type as its tag and read as a\n"
            "picture (whose header names NAME's first four characters) or a palette, or it is refused.\n"
            "The archive is rewritten whole and swapped in at once (written in place, through a journal,\n"
            "when FILE is as long as the chunk).\n",
            NoOptions, 3, 3, cli::RunReplaceRaw},
    Command{"insert", "ARCHIVE NAME FILE",
            "Adds the bytes of FILE, as they are, as the chunk of a new entry NAME of any type, which no\n"
            "entry may bear yet: the chunk goes after the last chunk before the index, its entry at the\n"
            "end of the index. A chunk tagged \"RLEi\" or \"CPal\" is checked as for replace-raw.\n",
            NoOptions, 3, 3, cli::RunInsert},
    Command{"duplicate", "ARCHIVE NAME NEWNAME",
            "Adds a copy of the chunk of the first entry of that name as a new entry NEWNAME, which no\n"
            "entry may bear yet, placed as insert places it; a NEWNAME shorter than 8 characters gets the\n"
            "entry's own type appended, and the copy keeps that type. A picture's header name field\n"
            "takes NEWNAME's first four characters.\n",
            NoOptions, 3, 3, cli::RunDuplicate},
    Command{"move", "ARCHIVE NAME [--before OTHER] [--after OTHER] [--to N]",
            "Moves the first entry of that name within the index, as exactly one of the options says:\n"
            "right before or after the first entry named OTHER, or to place N (entries count from 1). The "
            "chunks stay where they are: only the\n"
            "index changes, written in place through a journal. Palettes are numbered in the new order.\n",
            MoveOptions, 2, 2, cli::RunMove},
    Command{"sheet-export", "ARCHIVE OUT.png [--only PATTERN] [--columns N] [--padding P] [--zoom Z]",
            "Packs the images into one sprite sheet OUT.png and writes its atlas OUT.json beside it.\n"
            "The images go in index order into a grid, left to right and top to bottom; each column\n"
            "is as wide as its widest image and each row as tall as its tallest, an image at its\n"
            "cell's top left. When every image is drawn with one palette the sheet is an 8-bit\n"
            "indexed PNG of that palette (pixels no code reaches and the space around the images\n"
            "are 0); otherwise it is drawn in colour as the editor's primary view draws each image.\n"
            "An image that cannot be drawn is left out with a warning line, as by export-all.\n"
            "OUT.json lists each image: entry number and name, x, y, width and height of its cell\n"
            "in sheet pixels, palette and the four flags. Both files are written, or neither.\n"
            "  --only PATTERN  only the images whose names match the shell pattern\n"
            "  --columns N     images a row (default: as near a square as the number allows)\n"
            "  --padding P     pixels between neighbouring cells, 0 to 1024 (default 0)\n"
            "  --zoom Z        magnification 1 to 32 (default 1); a sheet holds at most 32767\n"
            "                  pixels a side and 8192 x 8192 in all\n",
            SheetExportOptions, 2, 2, cli::RunSheetExport},
    Command{"sheet-import", "ARCHIVE SHEET.png [SHEET.json]",
            "Cuts the sheet up by its atlas (default: SHEET.json beside it) and replaces every image\n"
            "whose cell differs from what the archive holds, in one rewrite, or none: an untouched\n"
            "sheet writes nothing. The sheet may be any picture file import reads, read as import\n"
            "reads it for each palette the cells name: a file with a palette gives its indexes, any\n"
            "other is matched to the palette by colour. A cell drawn at a zoom must show each pixel\n"
            "as a square of one colour. An atlas entry goes to the entry of its number when that\n"
            "still bears its name, else to the first entry of the name.\n",
            NoOptions, 2, 3, cli::RunSheetImport},
    Command{"thumbnail", "ARCHIVE OUT.png --size N",
            "Draws the archive's first image, or the first four two a row, within N x N pixels\n"
            "(1 to 4096) as a PNG file, whatever OUT's ending, for a file manager's thumbnailer.\n"
            "An image smaller than its room grows by a whole factor, a larger one shrinks.\n"
            "Put -- before ARCHIVE and OUT.png when a name may start with \"-\".\n",
            ThumbnailOptions, 2, 2, cli::RunThumbnail},
    Command{"diff",
            "OLD NEW [--json]",
            "Prints what changed from the archive OLD to the archive NEW, a line a change: entries\n"
            "added, removed or renamed (the same chunk under another name; a picture's header name\n"
            "aside), pictures whose pixels changed (how many, and the box that holds them) or whose\n"
            "header fields did, palettes whose colours changed (which indexes), other entries whose\n"
            "bytes changed, and the entries the new index lists in other places. Pictures compare by\n"
            "their pixels: one coded another way that shows the same pixels is unchanged. Entries\n"
            "pair up by name, the first of a name in OLD with the first in NEW, and so on.\n"
            "Exit status: 0 when the archives hold the same, 1 when they differ, 2 on a usage error,\n"
            "3 on a failure (an archive that cannot be read), told by one line on standard error.\n"
            "  --json  one JSON object: old, new, same, added, removed, renamed, pictures, palettes,\n"
            "          chunks, and order (null, or the new index's names and the entries moved)\n",
            JsonOption,
            2,
            2,
            cli::RunDiff,
            {},
            {},
            3},
    Command{"patch-export", "OLD NEW DIR",
            "Writes into DIR (made when missing) a mod folder of what changed from OLD to NEW, as diff\n"
            "finds it: each changed or added picture as an indexed PNG file (its indexes, the colour\n"
            "table its palette), each palette whose colours alone changed as a GIMP palette file, every\n"
            "other changed or added entry as its chunk (\".bin\"), and DIR/patch.json: the base it\n"
            "applies to (OLD's entry names and a SHA-256 digest of each entry it changes), what each\n"
            "file replaces or adds (with a picture's header fields), what is removed or renamed, and\n"
            "the new index order when it changed. A picture whose rows leave pixels unset, or that has\n"
            "no pixels, goes as its chunk. All files are written, or none.\n",
            NoOptions, 3, 3, cli::RunPatchExport},
    Command{"patch-apply", "ARCHIVE DIR [--force]",
            "Applies the mod folder DIR that patch-export wrote to ARCHIVE in one rewrite, all or\n"
            "nothing. Every entry the patch changes must hold what the patch's base held (its digest),\n"
            "else the whole patch is refused with a line for each entry that differs; an entry that\n"
            "already holds what the patch gives is left as it is. A patch applied already changes\n"
            "nothing and says so. Entries the patch does not name stay as they are; when the patch\n"
            "orders the index, they follow the entries it lists. DIR/patch.json is an ordinary file\n"
            "of at most 16 MiB; its file names must be files of DIR itself.\n"
            "  --force  applies the patch over entries that differ from its base\n",
            PatchApplyOptions, 2, 2, cli::RunPatchApply},
};

// Messages are one line: the core separates the lines of some with carriage returns.
std::string OneLine(std::string_view message) {
    // Folds each run of blanks into one space and drops those at either end: "bad\r\n  name\n"
    // becomes "bad name".
    std::string line;
    for (char c : message) {
        // Only these three characters are turned into spaces. The bytes of a multi-byte UTF-8
        // character are all 128 or above, so names outside ASCII come through whole.
        char shown = (c == '\r' || c == '\n' || c == '\t') ? ' ' : c;
        // An empty line means the blank would lead the message, and a space at the back means it
        // would double one already there. The empty test must come first, as back() needs a
        // character.
        if (shown == ' ' && (line.empty() || line.back() == ' '))
            continue;
        line += shown;
    }
    // At most one space can be left at the end, since runs were folded above.
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    // A message of nothing but blanks would leave a bare "dat-tool: " on the screen, so a word is
    // put in its place.
    return line.empty() ? std::string("failed") : line;
}

// Puts a command's help together from its row: usage line, description, shared notes, then the
// naming rules its synopsis calls for. palette-add, with both words in its synopsis, gets
// PaletteNameRule followed by PaletteRule, while info gets neither.
void PrintCommandHelp(const Command& command, std::ostream& out) {
    out << "usage: dat-tool " << command.name << ' ' << command.synopsis << "\n\n"
        << command.description << command.notes;
    // A search for the bare letters, case included, so "NEWNAME" counts as well. A synopsis that
    // calls a picture's name something else would lose the rule.
    if (command.synopsis.find("NAME") != std::string_view::npos)
        out << (command.nameRule.empty() ? NameRule : command.nameRule);
    // Only the capitals match: the option name "--palette" alone would not bring in the rule, but
    // the PALETTE written after it does.
    if (command.synopsis.find("PALETTE") != std::string_view::npos)
        out << PaletteRule;
}

// Lists the commands straight from the table, so a new row shows up here by itself. The closing
// text on output files and exit statuses is written by hand and names commands, so it has to be
// kept in step with the table.
void PrintProgramHelp(std::ostream& out) {
    out << "usage: dat-tool COMMAND ARGUMENTS...\n"
           "       dat-tool COMMAND --help | --help | --version\n\n"
           "Reads and changes the pictures of a game data archive (Indx/CPal/RLEi chunks).\n\n"
           "commands:\n";
    // Name and synopsis only; the descriptions are left to "dat-tool COMMAND --help".
    for (const Command& command : Commands)
        out << "  " << command.name << ' ' << command.synopsis << '\n';
    // The general rules stand once for all commands. PaletteNameRule is not among them, as it
    // holds for palette-add alone.
    out << "\n"
        << NameRule << PaletteRule
        << "An output file (export, export-all, collage, palette-export, sheet-export, thumbnail) never\n"
           "replaces the archive it is drawn from, by its name or another (a hard link): such a\n"
           "command fails.\n"
           "Exit status: 0 on success, 1 on a failure (nothing is written), 2 on a usage error;\n"
           "diff: 0 the same, 1 they differ, 2 a usage error, 3 a failure.\n";
}

// A full disk or a closed pipe must not pass for success with a short output.
int OutputWritten(std::ostream& out, std::ostream& err) {
    // Text may still sit in the stream's buffer, where no error has shown yet. Testing the stream
    // before the flush could miss a full disk.
    out.flush();
    // A stream keeps its failed state until it is cleared, so this one test also covers writes
    // that failed earlier in the command.
    if (out)
        return 0;
    // Goes to the other stream, which may still work when standard output does not.
    err << "dat-tool: the output could not be written (standard output failed)\n";
    // Help and version return this 1 as it is; after a command has run, RunCommand replaces it
    // with the command's own failure status.
    return 1;
}

// Reports a command line that cannot be used and returns 2, so that callers can return its result
// directly. Pass the command once it is known and its synopsis is shown; pass null before that,
// and the general usage line is. Nothing is written to standard output.
int UsageFailure(std::ostream& err, std::string_view message, const Command* command) {
    // The message may quote what the user typed, such as an unknown option with a line break in
    // it, so it is folded to one line like the others.
    err << "dat-tool: " << OneLine(message) << '\n';
    if (command)
        err << "usage: dat-tool " << command->name << ' ' << command->synopsis << '\n';
    else
        err << "usage: dat-tool COMMAND ARGUMENTS... (see dat-tool --help)\n";
    return 2;
}

// Takes one command from its raw arguments to an exit status: parse, answer --help, check the
// number of arguments, run, then flush. The arguments must not include the command name. Each step
// returns at once when it fails, so the command's function never sees an unknown option or a wrong
// number of arguments.
int RunCommand(const Command& command, std::span<const std::string> arguments, std::ostream& out,
               std::ostream& err) {
    // Declared outside the try block because the steps after it still need the result.
    ParsedArguments parsed;
    try {
        parsed = cli::ParseArguments(arguments, command.options);
    } catch (const UsageError& error) {
        // The address of the row lets UsageFailure print this command's synopsis below the
        // message.
        return UsageFailure(err, error.what(), &command);
    }
    // Must come before the count below: "dat-tool export --help" has no positional argument and
    // would otherwise be answered with "too few arguments".
    if (parsed.help) {
        PrintCommandHelp(command, out);
        return OutputWritten(out, err);
    }
    // For crop, "a.dat NAME 1 1 8" makes 5 where 6 are needed, and the command is refused before
    // it opens anything.
    if (parsed.positional.size() < command.minimumPositional)
        return UsageFailure(err, "too few arguments", &command);
    // Also catches a shell pattern that the shell itself has expanded to several names, for
    // commands with a fixed number of arguments.
    if (parsed.positional.size() > command.maximumPositional)
        return UsageFailure(err, "too many arguments", &command);

    // exitStatus starts at 0, so a command that never touches it reports success when it returns.
    CommandStreams streams{out, err};
    try {
        command.run(parsed, streams);
        // The output is tested before the command's own status is believed. If diff finds
        // differences but its output is cut off, the result is 3 and not 1, so a script does not
        // take a partial list for a full answer.
        return OutputWritten(out, err) != 0 ? command.failureStatus : streams.exitStatus;
    } catch (const UsageError& error) {
        // Has to stand before the std::exception handler: UsageError derives from it through
        // std::runtime_error, and handlers are tried in order. A command throws it for arguments
        // that parsed well but make no sense to it, such as a number out of range.
        return UsageFailure(err, error.what(), &command);
    } catch (const std::bad_alloc&) {
        // Also derived from std::exception, so it too must come before the general handler. The
        // fixed text avoids OneLine, which builds a string and could run out of memory again.
        err << "dat-tool: out of memory\n";
    } catch (const std::exception& error) {
        // Other failures arrive here. Their text may span several lines, which OneLine joins.
        err << "dat-tool: " << OneLine(error.what()) << '\n';
    }
    // Reached only from the two handlers that do not return: 3 for diff, 1 for the other commands.
    return command.failureStatus;
}

} // namespace

// The tool's entry point, kept free of global streams so that a caller can pass its own. args
// starts with the command name, not the program's, and the return value is the process's exit
// status.
int RunDatTool(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    // Has to come first, because args[0] on an empty span is undefined behaviour.
    if (args.empty())
        return UsageFailure(err, "no command given", nullptr);
    // Refers to the caller's string without copying it, so args must stay valid for the whole
    // call.
    const std::string& first = args[0];
    // These words are tested before the table, so a command could not be given one of these names.
    // The plain word "help" counts only here: after a command name it is an ordinary argument.
    if (first == "--help" || first == "-h" || first == "help") {
        PrintProgramHelp(out);
        return OutputWritten(out, err);
    }
    // Arguments after --version are not looked at, and the same goes for the program help above.
    if (first == "--version") {
        out << "dat-tool " << DAT_VERSION << '\n';
        return OutputWritten(out, err);
    }
    // A plain search from the top is enough for a table this short, and it runs once per process.
    for (const Command& command : Commands) {
        // subspan(1) drops the command name. When nothing follows it the result is an empty span,
        // which is valid and leads to "too few arguments" for a command that needs some.
        if (command.name == first)
            return RunCommand(command, args.subspan(1), out, err);
    }
    // No row matched, so there is no synopsis to show; null selects the general usage line, which
    // points to --help.
    return UsageFailure(err, "unknown command \"" + first + "\"", nullptr);
}

} // namespace dat
