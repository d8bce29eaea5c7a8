// export, export-all, collage: pictures drawn as the primary view draws them.
#include "ArchiveAccess.h"
#include "Commands.h"
#include "ImageFiles.h"
#include "OutputFiles.h"

#include "archive/EntryLookup.h"
#include "bitmap/CollagePlacement.h"
#include "bitmap/StoredBitmapName.h"
#include "host/DatError.h"
#include "image/ImageDecoder.h"
#include "image/ImageHeader.h"
#include "image/ZoomedRender.h"

#include <algorithm>
#include <ostream>
#include <set>
#include <system_error>

namespace dat::cli {

namespace {

// The collage window's canvas colour where no tile lies.
constexpr uint32_t CollageBackgroundArgb = 0xFFFFFFFF;

constexpr int MaximumZoom = 16;

int ZoomOption(const ParsedArguments& arguments) {
    auto text = arguments.value("--zoom");
    return text ? ParseBoundedNumber("--zoom", *text, 1, MaximumZoom) : 1;
}

PictureFormat OutputFormat(const std::filesystem::path& path) {
    auto format = PictureFormatOf(path);
    if (!format)
        throw UsageError("the output file must end in .bmp or .png: " + path.string());
    return *format;
}

// One entry decoded into the primary view at the document's Zoom, the palette chosen
// from its palette field as the editor chooses it (PrimaryPalette carries over).
struct DrawnImage {
    int width = 0; // zoomed
    int height = 0;
    std::vector<uint32_t> argb;
};

ShownImage DecodeEntry(OpenedArchive& archive, int entry) {
    const IndexRow& row = archive.doc.IndexTable[entry];
    return DecodePrimary(archive.doc, archive.channel, row.offset, row.length);
}

DrawnImage DrawEntry(OpenedArchive& archive, int entry) {
    ShownImage shown = DecodeEntry(archive, entry);
    const PixelGrid& pixels = shown.image.pixels;
    const int zoom = archive.doc.Zoom;
    return {pixels.width() * zoom, pixels.height() * zoom,
            RenderZoomed(pixels, shown.image.reached, PaletteColours(archive.doc, pixels.paletteNumber()),
                         zoom, ViewBackgroundArgb)};
}

bool HasPixels(const OpenedArchive& archive, int entry) {
    const ImageHeader header = ReadImageHeader(archive.channel, archive.doc.IndexTable[entry].offset);
    return header.width > 0 && header.height > 0;
}

// The entry as a picture file: drawn in colour, or as its palette indexes with the
// image's palette as the colour table.
std::string EntryPicture(OpenedArchive& archive, int entry, PictureFormat format, bool indexed) {
    if (!HasPixels(archive, entry))
        throw DatError(archive.fileName + ": " + PrintableText(archive.doc.EntryNames[entry]) +
                       " has no pixels: there is no picture to write");
    if (!indexed) {
        DrawnImage drawn = DrawEntry(archive, entry);
        return EncodeColourPicture(format, drawn.width, drawn.height, drawn.argb);
    }
    ShownImage shown = DecodeEntry(archive, entry);
    const PixelGrid& pixels = shown.image.pixels;
    const int zoom = archive.doc.Zoom;
    // Drawn through a palette whose colour c is c itself, the zoomed picture carries
    // each pixel's index in its low byte; unreached pixels hold index 0 in the grid.
    Palette identity{};
    for (int c = 0; c < 256; ++c)
        identity[c] = {0, 0, static_cast<uint8_t>(c)};
    std::vector<uint32_t> drawn = RenderZoomed(pixels, {}, identity, zoom, 0);
    std::vector<uint8_t> indexes(drawn.size());
    std::transform(drawn.begin(), drawn.end(), indexes.begin(),
                   [](uint32_t value) { return uint8_t(value & 0xFF); });
    return EncodeIndexedPicture(format, pixels.width() * zoom, pixels.height() * zoom, indexes,
                                PaletteColours(archive.doc, pixels.paletteNumber()));
}

// A folder made for export-all is removed again when the command fails.
class CreatedFolder {
public:
    explicit CreatedFolder(const std::filesystem::path& folder) {
        std::error_code error;
        if (std::filesystem::is_directory(folder, error))
            return;
        if (std::filesystem::exists(folder, error))
            throw DatError(folder.string() + ": not a folder");
        if (!std::filesystem::create_directory(folder, error) || error)
            throw DatError(folder.string() + ": the folder cannot be made (" + error.message() + ")");
        created_ = folder;
    }
    ~CreatedFolder() {
        std::error_code error;
        if (!created_.empty())
            std::filesystem::remove(created_, error);
    }
    CreatedFolder(const CreatedFolder&) = delete;
    CreatedFolder& operator=(const CreatedFolder&) = delete;
    void keep() { created_.clear(); }

private:
    std::filesystem::path created_;
};

} // namespace

void RunExport(const ParsedArguments& arguments, CommandStreams& streams) {
    const std::filesystem::path out = arguments.positional[2];
    const PictureFormat format = OutputFormat(out);
    const int zoom = ZoomOption(arguments);
    OpenedArchive archive;
    OpenArchive(archive, arguments.positional[0], ArchiveAccess::ReadOnly, streams.err);
    archive.doc.Zoom = static_cast<int16_t>(zoom);
    const int entry = FindImageEntry(archive, arguments.positional[1], false);
    PendingFiles files;
    files.add(out, EntryPicture(archive, entry, format, arguments.has("--indexed")));
    files.commit();
}

void RunExportAll(const ParsedArguments& arguments, CommandStreams& streams) {
    const std::filesystem::path folder = arguments.positional[1];
    PictureFormat format = PictureFormat::Bmp;
    if (auto text = arguments.value("--format")) {
        if (*text == "bmp")
            format = PictureFormat::Bmp;
        else if (*text == "png")
            format = PictureFormat::Png;
        else
            throw UsageError("--format must be bmp or png, not \"" + *text + "\"");
    }
    const int zoom = ZoomOption(arguments);
    const bool indexed = arguments.has("--indexed");
    OpenedArchive archive;
    OpenArchive(archive, arguments.positional[0], ArchiveAccess::ReadOnly, streams.err);
    archive.doc.Zoom = static_cast<int16_t>(zoom);

    CreatedFolder createdFolder(folder);
    PendingFiles files;
    std::set<std::string> usedNames;
    std::vector<std::string> written;
    for (int i = 1; i <= archive.doc.EntryCount; ++i) {
        if (!IsImageEntryName(archive.doc.EntryNames[i]))
            continue;
        if (!HasPixels(archive, i)) {
            streams.err << "dat-tool: warning: " << PrintableText(archive.doc.EntryNames[i])
                        << " has no pixels and is not written\n";
            continue;
        }
        // A name met again (or equal once made safe) gets a number, so no image
        // silently replaces another.
        const std::string base = StoredBitmapBaseName(archive.doc.EntryNames[i]);
        std::string name = base + std::string(ExtensionOf(format));
        for (int copy = 2; usedNames.count(name); ++copy)
            name = base + "-" + std::to_string(copy) + std::string(ExtensionOf(format));
        usedNames.insert(name);
        files.add(folder / name, EntryPicture(archive, i, format, indexed));
        written.push_back(name);
    }
    files.commit();
    createdFolder.keep();
    for (const std::string& name : written)
        streams.out << PrintableText((folder / name).string()) << '\n';
}

void RunCollage(const ParsedArguments& arguments, CommandStreams& streams) {
    const std::filesystem::path out = arguments.positional[1];
    const PictureFormat format = OutputFormat(out);
    const int zoom = ZoomOption(arguments);
    OpenedArchive archive;
    OpenArchive(archive, arguments.positional[0], ArchiveAccess::ReadOnly, streams.err);
    archive.doc.Zoom = static_cast<int16_t>(zoom);

    std::vector<int> entries;
    if (arguments.positional.size() > 2) {
        for (size_t i = 2; i < arguments.positional.size(); ++i)
            entries.push_back(FindImageEntry(archive, arguments.positional[i], false));
    } else {
        for (int i = 1; i <= archive.doc.EntryCount; ++i) {
            if (IsImageEntryName(archive.doc.EntryNames[i]))
                entries.push_back(i);
        }
    }

    std::vector<uint32_t> canvas(size_t{CollageWidth} * CollageHeight, CollageBackgroundArgb);
    for (size_t k = 0; k < entries.size(); ++k) {
        DrawnImage tile = DrawEntry(archive, entries[k]);
        const TilePoint corner =
            TilePosition(static_cast<int>(std::min<size_t>(k, 1u << 30)), tile.width, tile.height);
        if (!TileTouchesCanvas(corner, tile.width, tile.height))
            continue;
        // Copied unscaled; whatever falls outside the canvas is cut off.
        const int64_t firstX = std::max<int64_t>(corner.x, 0);
        const int64_t lastX = std::min<int64_t>(corner.x + tile.width, CollageWidth);
        const int64_t lastY = std::min<int64_t>(corner.y + tile.height, CollageHeight);
        for (int64_t y = std::max<int64_t>(corner.y, 0); y < lastY; ++y) {
            const uint32_t* from = tile.argb.data() + (y - corner.y) * tile.width + (firstX - corner.x);
            std::copy(from, from + (lastX - firstX), canvas.data() + y * CollageWidth + firstX);
        }
    }
    PendingFiles files;
    files.add(out, EncodeColourPicture(format, CollageWidth, CollageHeight, canvas));
    files.commit();
}

} // namespace dat::cli
