// import, flip, set-palette: the commands that change the archive.
#include "ArchiveAccess.h"
#include "Commands.h"
#include "ImageFiles.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "archive/PaletteAssignment.h"
#include "bitmap/BitmapImport.h"
#include "bitmap/BitmapReader.h"
#include "host/DatError.h"
#include "image/ArchiveRewrite.h"
#include "image/FlipImage.h"
#include "image/ImageDecoder.h"
#include "image/ImageHeader.h"
#include "image/ZoomedRender.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

namespace dat::cli {

namespace {

std::string ReadInputFile(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw DatError(path.string() + ": no such file");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in && !in.eof())
        throw DatError(path.string() + ": cannot be read");
    return bytes.str();
}

void ImportIndexes(OpenedArchive& archive, int entry, const ReadPicture& picture, const std::string& inName) {
    const ImageHeader header = ReadImageHeader(archive.channel, archive.doc.IndexTable[entry].offset);
    if (picture.width != header.width || picture.height != header.height)
        throw DatError(inName + ": the picture is " + std::to_string(picture.width) + " x " +
                       std::to_string(picture.height) + " pixels, the image " +
                       PrintableText(archive.doc.EntryNames[entry]) + " is " + std::to_string(header.width) +
                       " x " + std::to_string(header.height));
    PixelGrid grid(picture.width, picture.height, 0);
    for (int y = 1; y <= picture.height; ++y)
        std::memcpy(grid.row(y), picture.indexes.data() + static_cast<size_t>(y - 1) * picture.width,
                    static_cast<size_t>(picture.width));
    grid.markDecoded();
    ReplaceImageChunk(archive.doc, archive.channel, entry, grid);
}

} // namespace

void RunImport(const ParsedArguments& arguments, CommandStreams& streams) {
    const std::filesystem::path in = arguments.positional[2];
    OpenedArchive archive;
    OpenArchive(archive, arguments.positional[0], ArchiveAccess::ReadWrite, streams.err);
    const int entry = FindImageEntry(archive, arguments.positional[1], true);
    const std::string bytes = ReadInputFile(in);
    const std::string inName = in.filename().string();

    const ReadPicture picture = ReadPictureFile(bytes);
    if (picture.indexed) {
        ImportIndexes(archive, entry, picture, inName);
        return;
    }
    if (bytes.size() < 2 || bytes.compare(0, 2, "BM") != 0)
        throw DatError(inName + ": not an 8-bit indexed PNG or BMP picture, nor a 24-bit BMP file");

    // A true-colour bitmap is matched to a palette, by default the one the image names.
    int palette = 0;
    if (auto text = arguments.value("--palette")) {
        palette = ResolvePalette(archive, *text);
    } else {
        const ImageHeader header = ReadImageHeader(archive.channel, archive.doc.IndexTable[entry].offset);
        palette = SelectPalette(archive.doc, header.palette, 0);
    }
    try {
        ReplaceWithBitmapUsingPalette(archive.doc, archive.channel, in, archive.doc.EntryNames[entry],
                                      PaletteColours(archive.doc, palette));
    } catch (const BitDepthError&) {
        throw DatError(
            inName +
            ": not an 8-bit indexed picture, and bitmap files should otherwise be 24 bits per pixel");
    }
}

void RunFlip(const ParsedArguments& arguments, CommandStreams& streams) {
    OpenedArchive archive;
    OpenArchive(archive, arguments.positional[0], ArchiveAccess::ReadWrite, streams.err);
    const int entry = FindImageEntry(archive, arguments.positional[1], false);
    FlipNamedImages(archive.doc, archive.channel, archive.doc.EntryNames[entry]);
}

void RunSetPalette(const ParsedArguments& arguments, CommandStreams& streams) {
    OpenedArchive archive;
    OpenArchive(archive, arguments.positional[0], ArchiveAccess::ReadWrite, streams.err);
    const Document& doc = archive.doc;
    const int entry = FindImageEntry(archive, arguments.positional[1], false);
    const int palette = ResolvePalette(archive, arguments.positional[2]);

    if (std::find(doc.DamagedEntries.begin(), doc.DamagedEntries.end(), entry) != doc.DamagedEntries.end())
        throw DatError(archive.fileName + ": the chunk of " + PrintableText(doc.EntryNames[entry]) +
                       " runs past the end of the file; its palette field is not written");
    SetImagePalette(archive.doc, archive.channel, entry, palette);
}

} // namespace dat::cli
