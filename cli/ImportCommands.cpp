// import, flip, set-palette: the commands that change the archive.
#include "ArchiveAccess.h"
#include "Commands.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "archive/PaletteAssignment.h"
#include "bitmap/BitmapImport.h"
#include "bitmap/PictureFile.h"
#include "host/DatError.h"
#include "image/ArchiveRewrite.h"
#include "image/FlipImage.h"
#include "image/ImageDecoder.h"
#include "image/ImageHeader.h"
#include "image/ZoomedRender.h"

#include "PictureImport.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_set>

namespace dat::cli {

namespace {

// A command over several pictures refuses before its first write when any of the entries
// it will write points at a chunk that is no picture.
void RequirePictureChunks(const OpenedArchive& archive, const std::vector<int>& entries) {
    for (int entry : entries)
        if (archive.channel.read(int64_t{archive.doc.IndexTable[entry].offset} + 1, 4) != ImageTag)
            throw DatError(archive.fileName + ": the chunk of " +
                           PrintableText(archive.doc.EntryNames[entry]) +
                           " is not tagged \"RLEi\"; nothing was changed");
}

// Every entry bearing one of names: the entries a mirror of those names writes.
std::vector<int> EntriesNamed(const Document& doc, const std::vector<std::string>& names) {
    const std::unordered_set<std::string_view> wanted(names.begin(), names.end());
    std::vector<int> entries;
    for (int entry = 0; entry < doc.EntryCount; ++entry)
        if (wanted.contains(doc.EntryNames[entry]))
            entries.push_back(entry);
    return entries;
}

} // namespace

PictureImportOptions ImportOptionsOf(const ParsedArguments& arguments) {
    PictureImportOptions options;
    if (auto text = arguments.value("--transparent"))
        options.transparentIndex = static_cast<uint8_t>(ParseBoundedNumber("--transparent", *text, 0, 255));
    options.keepIndexes = arguments.has("--keep-indexes");
    return options;
}

void ReportColourNote(const std::string& colourNote, std::ostream& err) {
    if (!colourNote.empty())
        err << "dat-tool: warning: " << PrintableText(colourNote) << " (--keep-indexes keeps them)\n";
}

void RunImport(const ParsedArguments& arguments, CommandStreams& streams) {
    const std::filesystem::path in = arguments.pathAt(2);
    const PictureImportOptions options = ImportOptionsOf(arguments);
    OpenedArchive archive;
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadWrite, streams.err);
    const int entry = FindImageEntry(archive, arguments.positional[1], true);
    const std::string inName = in.filename().string();
    const ImageHeader header = ReadImageHeader(archive.channel, archive.doc.IndexTable[entry].offset);

    // Colours are matched to a palette, by default the one the image names.
    ImportedPicture picture = ReadPictureForImport(
        in,
        [&] {
            const auto text = arguments.value("--palette");
            const int palette =
                text ? ResolvePalette(archive, *text) : SelectPalette(archive.doc, header.palette, 0);
            return PaletteColours(archive.doc, palette);
        },
        [&](int width, int height) {
            if (width != header.width || height != header.height)
                throw DatError(inName + ": the picture is " + std::to_string(width) + " x " +
                               std::to_string(height) + " pixels, the image " +
                               PrintableText(archive.doc.EntryNames[entry]) + " is " +
                               std::to_string(header.width) + " x " + std::to_string(header.height));
        },
        options);
    const std::string rows = ImportedRows(picture);
    const std::string colourNote = picture.colourNote;
    ReplaceImageChunk(archive.doc, archive.channel, entry, GridOfPicture(std::move(picture)), rows);
    ReportColourNote(colourNote, streams.err);
}

void RunFlip(const ParsedArguments& arguments, CommandStreams& streams) {
    OpenedArchive archive;
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadWrite, streams.err);
    // Names, not entry numbers: a mirror that rewrites the archive replaces the tables.
    std::vector<std::string> names;
    for (int entry : FindImageEntries(archive, arguments.positional[1]))
        names.push_back(archive.doc.EntryNames[entry]);
    if (names.size() > 1)
        RequirePictureChunks(archive, EntriesNamed(archive.doc, names));
    std::vector<int> entries; // every entry of each name, as the editor's mirror takes them
    for (const std::string& name : names)
        for (int entry : ResolveEntryName(archive.doc, name, NameMatch::Every))
            entries.push_back(entry);
    FlipEntries(archive.doc, archive.channel, entries);
}

void RunSetPalette(const ParsedArguments& arguments, CommandStreams& streams) {
    OpenedArchive archive;
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadWrite, streams.err);
    const Document& doc = archive.doc;
    const std::vector<int> entries = FindImageEntries(archive, arguments.positional[1]);
    const int palette = ResolvePalette(archive, arguments.positional[2]);

    // Every picture is checked before the first is written, so a refusal changes nothing.
    for (int entry : entries)
        if (std::find(doc.DamagedEntries.begin(), doc.DamagedEntries.end(), entry) !=
            doc.DamagedEntries.end())
            throw DatError(archive.fileName + ": the chunk of " + PrintableText(doc.EntryNames[entry]) +
                           " runs past the end of the file; its palette field is not written");
    if (entries.size() > 1)
        RequirePictureChunks(archive, entries);
    for (int entry : entries)
        SetImagePalette(archive.doc, archive.channel, entry, palette);
}

} // namespace dat::cli
