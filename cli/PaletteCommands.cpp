// palette-export, palette-import: palettes as files other editors read.
#include "ArchiveAccess.h"
#include "Commands.h"
#include "PaletteFileArgument.h"

#include "archive/PaletteRewrite.h"
#include "bitmap/PaletteFiles.h"
#include "host/DatError.h"
#include "host/FileChannel.h"
#include "host/KeptFile.h"
#include "host/OutputFiles.h"

#include <algorithm>
#include <system_error>

namespace dat::cli {

// Role is the argument's name as the usage error shows it, "OUT" or "IN". Both commands call this
// before they open the archive, so a wrong extension is refused without touching it.
PaletteFileFormat PaletteFileFormatArgument(const std::filesystem::path& path, const char* role) {
    if (auto format = PaletteFileFormatOf(path))
        return *format;
    throw UsageError(std::string(role) +
                     " must end in .gpl (GIMP), .pal (JASC) or .act (Adobe colour table)");
}

namespace {

// The palette's number, refused when its chunk is damaged (its colours would read as zeros).
int UsablePalette(const OpenedArchive& archive, std::string_view text) {
    // Throws if text names no palette it can resolve.
    const int palette = ResolvePalette(archive, text);
    const Document& doc = archive.doc;
    // DamagedEntries holds entry numbers, not palette numbers, so the palette has to be translated
    // before the search.
    const int entry = PaletteEntryNumber(doc, palette);
    if (std::find(doc.DamagedEntries.begin(), doc.DamagedEntries.end(), entry) != doc.DamagedEntries.end())
        throw DatError(archive.fileName + ": the chunk of palette " +
                       PrintableText(doc.PaletteNames[palette]) + " runs past the end of the file");
    return palette;
}

} // namespace

void RunPaletteExport(const ParsedArguments& arguments, CommandStreams& streams) {
    const std::filesystem::path out = arguments.pathAt(2);
    const PaletteFileFormat format = PaletteFileFormatArgument(out, "OUT");
    OpenedArchive archive;
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadOnly, streams.err);
    // Checked before the output set is made, so a damaged palette yields no file of zeros.
    const int palette = UsablePalette(archive, arguments.positional[1]);
    OutputFileSet files;
    files.keep(KeptFileOf(archive.channel));
    files.add(out, WritePaletteFile(format, archive.doc.PaletteRGB[static_cast<size_t>(palette)],
                                    PrintableText(archive.doc.PaletteNames[static_cast<size_t>(palette)])));
    files.commit();
}

void RunPaletteImport(const ParsedArguments& arguments, CommandStreams& streams) {
    const std::filesystem::path in = arguments.pathAt(2);
    const PaletteFileFormat format = PaletteFileFormatArgument(in, "IN");
    // The palette file is read and parsed in full before the archive is opened for writing. If it
    // cannot be read or parsed, the command ends with the archive unopened.
    const std::vector<Rgb> colours =
        ParsePaletteFile(format, ReadPaletteFileBytes(in), in.filename().string());
    OpenedArchive archive;
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadWrite, streams.err);
    // ReplacePaletteColours refuses a damaged palette chunk itself.
    const int palette = ResolvePalette(archive, arguments.positional[1]);
    // Colours were parsed before the palette was looked up, so the archive is changed only here,
    // once both are known.
    ReplacePaletteColours(archive.doc, archive.channel, palette, colours);
}

} // namespace dat::cli
