// palette-swap, palette-move, palette-sort, palette-merge, palette-usage, palette-add: palette
// work across every picture that a palette draws.
#include "ArchiveAccess.h"
#include "Commands.h"
#include "PaletteFileArgument.h"

#include "bitmap/PaletteFiles.h"
#include "host/DatError.h"
#include "host/Folders.h"
#include "host/NumberText.h"
#include "image/EntryEditRules.h"
#include "image/NewPalette.h"
#include "image/PaletteOrder.h"
#include "image/PaletteRemap.h"
#include "image/PaletteUsage.h"

#include <charconv>
#include <ostream>

namespace dat::cli {

namespace {

// Ends refusals thrown before Remap or AddPalette has been called, which is what makes its claim
// true. An error raised after an edit must not carry it.
constexpr const char* NothingWritten = "; nothing was written";
constexpr const char* ForceRemedy = "--force leaves such pictures as they are";

// The palette a command works on.
struct WorkedPalette {
    int number = 0;
    std::string name; // as messages show it
};

// Resolves text to a palette number once and keeps the printable name beside it for later
// messages. The number indexes PaletteNames without a further check, so ResolvePalette has to
// return a real palette or throw.
WorkedPalette PaletteArgument(const OpenedArchive& archive, std::string_view text) {
    const int number = ResolvePalette(archive, text);
    return {number, PrintableText(archive.doc.PaletteNames[static_cast<size_t>(number)])};
}

// A colour index argument: not a number is a usage error, a number past the palette's
// colours a refusal.
int ColourIndexArgument(const OpenedArchive& archive, const WorkedPalette& palette, std::string_view role,
                        std::string_view text) {
    long long number = 0;
    // from_chars takes no leading space or plus sign and stops at the first character that is no
    // digit. "12x" therefore leaves end short of the text's end and is a usage error, while "-1"
    // parses and is left to the range check. An overlong run of digits also reads to the end, with
    // result_out_of_range, and is let through as a number.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || end != text.data() + text.size() ||
        (error != std::errc{} && error != std::errc::result_out_of_range))
        throw UsageError(std::string(role) + " must be a colour index (0 to 255), not \"" +
                         std::string(text) + "\"");
    // The error test is needed beside the range test: on overflow from_chars leaves number at its
    // initial 0, which would otherwise pass as colour 0. So "300", "-1" and a thirty-digit number
    // all end in this refusal.
    if (error != std::errc{} || number < 0 || number > 255)
        throw DatError(archive.fileName + ": " + palette.name + " has no colour " + std::string(text) +
                       " (its colours are 0 to 255)" + NothingWritten);
    return static_cast<int>(number);
}

// Swap, move and sort call this before they open the archive, so a misplaced --force is reported
// without touching the file. Merge has no such call, because it always sets a pixel map and
// --force has a meaning there.
void CheckForce(const ParsedArguments& arguments, bool remaps) {
    if (arguments.has("--force") && !remaps)
        throw UsageError("--force goes with --remap");
}

// Applies remap and says which pictures --force left as they were.
RemapOutcome Remap(OpenedArchive& archive, PaletteRemap remap, const ParsedArguments& arguments,
                   CommandStreams& streams) {
    // remap is taken by value, so these settings change this copy and not the caller's. Both are
    // set on every call, whichever command built the remap.
    remap.leaveInexactPictures = arguments.has("--force");
    remap.remedy = ForceRemedy;
    RemapOutcome outcome = RemapPalette(archive.doc, archive.channel, remap);
    // Reached only when RemapPalette has returned; if it throws, no picture is reported as left.
    for (const PictureLeft& left : outcome.left)
        streams.err << "dat-tool: warning: "
                    << PrintableText(archive.doc.EntryNames[static_cast<size_t>(left.entry)])
                    << " was left as it is (" << left.fault << ")\n";
    return outcome;
}

// A reorder of the palette's records; with --remap the pictures keep their look.
void Reorder(OpenedArchive& archive, const WorkedPalette& palette, const PaletteOrder& order,
             const ParsedArguments& arguments, CommandStreams& streams) {
    // Only the records move unless --remap is given. After a swap of 3 and 7 without it, a pixel
    // holding 3 still holds 3 and shows the colour that was at 7; with it, the pixel becomes 7 and
    // looks as before.
    PaletteRemap remap;
    remap.palette = palette.number;
    remap.recordOrder = order;
    if (arguments.has("--remap"))
        remap.pixelMap = RemapOf(order);
    Remap(archive, remap, arguments, streams);
}

// The match is exact, so "Hue" is refused. A missing --by and an unknown value get separate
// messages, and there is no default key.
PaletteSortKey SortKeyArgument(const ParsedArguments& arguments) {
    const std::optional<std::string> key = arguments.value("--by");
    if (!key)
        throw UsageError("--by is needed: lightness, hue or use");
    if (*key == "lightness")
        return PaletteSortKey::Lightness;
    if (*key == "hue")
        return PaletteSortKey::Hue;
    if (*key == "use")
        return PaletteSortKey::Use;
    throw UsageError("--by must be lightness, hue or use, not \"" + *key + "\"");
}

} // namespace

// Needs four positional arguments: archive, palette, A and B. The indexes are parsed after the
// archive is open because a refusal names the file and the palette, so even a malformed index is
// reported only then. Equal indexes are not refused here; they go on to SwapOrder.
void RunPaletteSwap(const ParsedArguments& arguments, CommandStreams& streams) {
    CheckForce(arguments, arguments.has("--remap"));
    OpenedArchive archive;
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadWrite, streams.err);
    const WorkedPalette palette = PaletteArgument(archive, arguments.positional[1]);
    const int a = ColourIndexArgument(archive, palette, "A", arguments.positional[2]);
    const int b = ColourIndexArgument(archive, palette, "B", arguments.positional[3]);
    Reorder(archive, palette, SwapOrder(a, b), arguments, streams);
}

// Follows the same steps as RunPaletteSwap, with MoveOrder supplying the order. FROM is parsed
// before TO, so when both are bad the message is about FROM.
void RunPaletteMove(const ParsedArguments& arguments, CommandStreams& streams) {
    CheckForce(arguments, arguments.has("--remap"));
    OpenedArchive archive;
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadWrite, streams.err);
    const WorkedPalette palette = PaletteArgument(archive, arguments.positional[1]);
    const int from = ColourIndexArgument(archive, palette, "FROM", arguments.positional[2]);
    const int to = ColourIndexArgument(archive, palette, "TO", arguments.positional[3]);
    Reorder(archive, palette, MoveOrder(from, to), arguments, streams);
}

void RunPaletteSort(const ParsedArguments& arguments, CommandStreams& streams) {
    CheckForce(arguments, arguments.has("--remap"));
    // Read before the archive is opened, so a missing or unknown --by fails without taking write
    // access.
    const PaletteSortKey key = SortKeyArgument(arguments);
    OpenedArchive archive;
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadWrite, streams.err);
    const WorkedPalette palette = PaletteArgument(archive, arguments.positional[1]);
    const int first = ColourIndexArgument(archive, palette, "FIRST", arguments.positional[2]);
    const int last = ColourIndexArgument(archive, palette, "LAST", arguments.positional[3]);
    const std::string range = std::to_string(first) + " to " + std::to_string(last);
    // FIRST and LAST both belong to the range. 10 to 5 is refused here and 5 to 5 by the next
    // test, so the smallest range that reaches SortOrder is two neighbours such as 5 to 6.
    if (first > last)
        throw DatError(archive.fileName + ": the range " + range + " runs backwards; give FIRST before LAST" +
                       NothingWritten);
    if (first == last)
        throw DatError(archive.fileName + ": the range " + range + " holds one colour, nothing to sort" +
                       NothingWritten);
    // The counts stay zero unless the key is Use, which spares the other keys a count over the
    // pictures. SortOrder takes the argument in each case.
    IndexCounts use{};
    if (key == PaletteSortKey::Use)
        use = CountPaletteUsage(archive.doc, archive.channel, palette.number).counts;
    // A reference into the document that Reorder is about to change. That is sound because
    // SortOrder runs to its end, as an argument, before Reorder's body starts.
    const Palette& colours = archive.doc.PaletteRGB[static_cast<size_t>(palette.number)];
    Reorder(archive, palette, SortOrder(colours, first, last, key, use), arguments, streams);
}

// Points pixels at one of several identical colours. No recordOrder is set, so this command asks
// for no reordering of the palette's records, only for a change of pixel indexes.
void RunPaletteMerge(const ParsedArguments& arguments, CommandStreams& streams) {
    OpenedArchive archive;
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadWrite, streams.err);
    const WorkedPalette palette = PaletteArgument(archive, arguments.positional[1]);
    PaletteRemap remap;
    remap.palette = palette.number;
    remap.pixelMap = MergeOfIdenticalColours(archive.doc.PaletteRGB[static_cast<size_t>(palette.number)]);
    const IndexMap merge = *remap.pixelMap;
    const RemapOutcome outcome = Remap(archive, remap, arguments, streams);
    // The map alone does not tell which indexes came free: a picture that --force left as it was
    // keeps its old pixels. The outcome is passed along for that reason.
    const std::vector<int> freed = FreedByMerge(merge, outcome);
    streams.out << "freed: " << (freed.empty() ? std::string("none") : IndexRanges(freed)) << '\n';
}

void RunPaletteUsage(const ParsedArguments& arguments, CommandStreams& streams) {
    OpenedArchive archive;
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadOnly, streams.err);
    const Document& doc = archive.doc;
    // Resolved directly rather than through PaletteArgument, because the JSON output needs the
    // name as stored. JsonText and PrintableText each escape it for their own form.
    const int palette = ResolvePalette(archive, arguments.positional[1]);
    const PaletteUsage usage = CountPaletteUsage(doc, archive.channel, palette);
    const std::string& paletteName = doc.PaletteNames[static_cast<size_t>(palette)];

    // Each entry of a picture (aliases too) with the indexes its chunk uses.
    struct Listed {
        std::string name;
        // Points into usage.pictures, so usage must outlive listed and stay unmodified. The loop
        // below has to bind picture by reference, as the address of a copy would dangle after each
        // pass.
        const IndexCounts* counts;
    };
    std::vector<Listed> listed;
    for (const PictureUsage& picture : usage.pictures) {
        // Warnings name a picture by its first entry even when several share the chunk. entries
        // must not be empty here.
        const std::string first =
            PrintableText(doc.EntryNames[static_cast<size_t>(picture.picture.entries[0])]);
        // An uncounted picture is dropped from listed, so its names appear in neither output and
        // the picture total leaves it out. A picture with a fault that was still counted gets a
        // warning and stays in.
        if (!picture.counted) {
            streams.err << "dat-tool: warning: " << first << " is not counted (" << picture.fault << ")\n";
            continue;
        }
        if (!picture.fault.empty())
            streams.err << "dat-tool: warning: " << first << ": only the pixels its codes reach are counted ("
                        << picture.fault << ")\n";
        // Entries sharing a chunk each get an element with the same counts pointer. One chunk
        // under three names adds three to the printed picture total, but the pixel figures come
        // from usage.counts and are not summed from this list.
        for (int entry : picture.picture.entries)
            listed.push_back({doc.EntryNames[static_cast<size_t>(entry)], &picture.counts});
    }

    if (arguments.has("--json")) {
        // The counts array includes the zeros, so a value's place in it is its colour index.
        // Warnings went to err, which leaves out with the JSON alone.
        streams.out << "{\"palette\":\"" << JsonText(paletteName) << "\",\"counts\":[";
        for (size_t i = 0; i < usage.counts.size(); ++i)
            streams.out << (i ? "," : "") << usage.counts[i];
        streams.out << "],\"pictures\":[";
        for (size_t p = 0; p < listed.size(); ++p) {
            streams.out << (p ? "," : "") << "{\"name\":\"" << JsonText(listed[p].name) << "\",\"indexes\":[";
            // i cannot decide the comma here as it does above, since unused indexes are skipped. A
            // picture using 4 and 9 gives [4,9], and its first printed index is not 0.
            bool first = true;
            for (size_t i = 0; i < listed[p].counts->size(); ++i)
                if ((*listed[p].counts)[i] > 0) {
                    streams.out << (first ? "" : ",") << i;
                    first = false;
                }
            streams.out << "]}";
        }
        streams.out << "]}\n";
        return;
    }
    std::vector<int> unused;
    for (size_t i = 0; i < usage.counts.size(); ++i)
        if (usage.counts[i] == 0)
            unused.push_back(static_cast<int>(i));
    // The literal 256 has to agree with the length of IndexCounts: with 6 unused indexes the line
    // says 250 of 256. The subtraction is unsigned and would wrap if there were more.
    streams.out << PrintableText(paletteName) << ": " << listed.size()
                << (listed.size() == 1 ? " picture" : " pictures") << ", " << 256 - unused.size()
                << " of 256 colours used\n";
    for (size_t i = 0; i < usage.counts.size(); ++i) {
        if (usage.counts[i] == 0)
            continue;
        // Gives lines such as "12: 340 pixels, NAME1 NAME2", with names in the order of listed.
        streams.out << i << ": " << usage.counts[i] << (usage.counts[i] == 1 ? " pixel," : " pixels,");
        for (const Listed& picture : listed)
            if ((*picture.counts)[i] > 0)
                streams.out << ' ' << PrintableText(picture.name);
        streams.out << '\n';
    }
    streams.out << "unused: " << (unused.empty() ? std::string("none") : IndexRanges(unused)) << '\n';
}

void RunPaletteAdd(const ParsedArguments& arguments, CommandStreams& streams) {
    const std::optional<std::string> from = arguments.value("--from");
    const std::optional<std::string> file = arguments.value("--file");
    // Equal answers mean both options or neither, and each case is refused.
    if (from.has_value() == file.has_value())
        throw UsageError("give either --from PALETTE or --file FILE");
    std::vector<Rgb> colours;
    // The palette file is read and parsed before the archive is opened for writing, so an
    // unreadable or malformed file never gets that far.
    if (file) {
        const std::filesystem::path in = PathFromUtf8(*file);
        colours = ParsePaletteFile(PaletteFileFormatArgument(in, "FILE"), ReadPaletteFileBytes(in),
                                   in.filename().string());
    }
    OpenedArchive archive;
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadWrite, streams.err);
    const EntryEditRules rules{archive.doc, archive.channel, archive.fileName, &PrintableText};
    // The name is settled and checked before the chunk is built, and AddPalette comes last, so a
    // refusal in any earlier step leaves the archive unedited.
    const std::string name = rules.newPaletteName(arguments.positional[1]);
    rules.checkNewPalette(name);
    // colours is filled only for --file; with --from it is empty and this expression does not read
    // it.
    const std::string chunk =
        from ? CopyOfPaletteChunk(archive.doc, archive.channel, ResolvePalette(archive, *from))
             : PaletteChunkWithColours(archive.doc, archive.channel, colours);
    AddPalette(archive.doc, archive.channel, name, chunk);
}

} // namespace dat::cli
