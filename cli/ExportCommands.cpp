// export, export-all, collage: pictures drawn as the primary view draws them.
#include "ArchiveAccess.h"
#include "Commands.h"
#include "CreatedFolder.h"
#include "ExportManifest.h"
#include "ExportedPictures.h"
#include "ImageFiles.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "archive/NamePattern.h"
#include "bitmap/CollagePlacement.h"
#include "bitmap/IndexedBitmapWriter.h"
#include "bitmap/StoredBitmapName.h"
#include "host/DatError.h"
#include "host/KeptFile.h"
#include "host/OutputFiles.h"
#include "host/WriteBehind.h"
#include "image/ImageDecoder.h"
#include "image/ImageHeader.h"
#include "image/RowDecoder.h"
#include "image/ZoomedRender.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <set>
#include <system_error>

namespace dat::cli {

namespace {

// The collage window's canvas colour where no tile lies.
constexpr uint32_t CollageBackgroundArgb = 0xFFFFFFFF;

// The editor's zoom steps reach MaxZoom; a picture too large at the zoom asked is refused
// by its size (CheckViewSize), not by the zoom.
int ZoomOption(const ParsedArguments& arguments) {
    auto text = arguments.value("--zoom");
    return text ? ParseBoundedNumber("--zoom", *text, 1, MaxZoom) : 1;
}

PictureFormat OutputFormat(const std::filesystem::path& path) {
    auto format = PictureFormatOf(path);
    if (!format)
        throw UsageError("the output file must end in .bmp or .png: " + path.string());
    return *format;
}

// One entry decoded as the primary view shows it at the command's zoom, the palette chosen
// from its palette field as the editor chooses it (the one shown last carries over).
struct DrawnImage {
    int width = 0; // zoomed
    int height = 0;
    std::vector<uint32_t> argb;
};

// A batch passes one rows buffer for all its pictures (see RowBuffer).
ShownImage DecodeEntry(OpenedArchive& archive, int entry, RowBuffer* rows = nullptr) {
    ShownImage shown = DecodeForView(archive.doc, archive.channel, archive.doc.IndexTable[entry].offset,
                                     archive.zoom, archive.shownPalette, rows);
    archive.shownPalette = shown.palette;
    return shown;
}

DrawnImage DrawEntry(OpenedArchive& archive, int entry, RowBuffer* rows = nullptr) {
    ShownImage shown = DecodeEntry(archive, entry, rows);
    const PixelGrid& pixels = shown.image.pixels;
    const int zoom = archive.zoom;
    return {pixels.width() * zoom, pixels.height() * zoom,
            RenderZoomed(pixels, shown.image.reached, PaletteColours(archive.doc, pixels.paletteNumber()),
                         zoom, ViewBackgroundArgb)};
}

// Pictures a batch leaves out: each reported on its own warning line once the batch is
// written, or with --strict the first one fails the command before anything is written.
// A batch that fails later says only why it failed.
class Skips {
public:
    Skips(std::ostream& err, bool strict) : err_(err), strict_(strict) {}
    void skip(const std::string& reason) {
        if (strict_)
            throw DatError(reason + " (--strict: nothing was written)");
        reasons_.push_back(reason);
    }
    const std::vector<std::string>& reasons() const { return reasons_; }
    void report() const {
        for (const std::string& reason : reasons_)
            err_ << "dat-tool: warning: " << reason << "; it is left out\n";
    }

private:
    std::ostream& err_;
    bool strict_;
    std::vector<std::string> reasons_;
};

// The entry as a picture file: drawn in colour, or as its palette indexes with the
// image's palette as the colour table.
std::string EntryPicture(OpenedArchive& archive, int entry, PictureFormat format, bool indexed,
                         RowBuffer* rows = nullptr) {
    if (!HasPixels(archive, entry))
        throw DatError(archive.fileName + ": " + PrintableText(archive.doc.EntryNames[entry]) +
                       " has no pixels: there is no picture to write");
    if (!indexed) {
        DrawnImage drawn = DrawEntry(archive, entry, rows);
        return EncodeColourPicture(format, drawn.width, drawn.height, drawn.argb);
    }
    ShownImage shown = DecodeEntry(archive, entry, rows);
    const PixelGrid& pixels = shown.image.pixels;
    const int zoom = archive.zoom;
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

// An indexed bitmap goes to the file band by band as the image is decoded, so that the
// picture is never held whole (not as indexes, colours, nor the encoded file), and the
// disk is busy from the first rows on.
void AddIndexedBitmap(OpenedArchive& archive, int entry, OutputFileSet& files,
                      const std::filesystem::path& out) {
    if (!HasPixels(archive, entry))
        throw DatError(archive.fileName + ": " + PrintableText(archive.doc.EntryNames[entry]) +
                       " has no pixels: there is no picture to write");
    Document& doc = archive.doc;
    const int32_t offset = doc.IndexTable[entry].offset;
    const ImageHeader header = ReadImageHeader(archive.channel, offset);
    const int zoom = archive.zoom;
    CheckViewSize(archive.fileName + ": " + doc.EntryNames[entry], header.width, header.height, zoom);
    const int16_t palette = SelectPalette(doc, header.palette, archive.shownPalette);
    const auto width = static_cast<size_t>(header.width);
    constexpr int BandRows = 32;

    files.add(out, [&](ScratchWriter& file) {
        // The kernel copies each piece into the file on another thread while the next
        // rows are decoded.
        WriteBehind behind([&](int64_t at, std::string_view piece) { file.write(at, piece); });
        const auto write = [&](int64_t at, std::span<const uint8_t> piece) { behind.put(at, piece); };
        IndexedBitmapWriter writer(header.width * zoom, header.height * zoom, PaletteColours(doc, palette),
                                   write);
        std::vector<uint8_t> zoomedRow(width * static_cast<size_t>(zoom));
        // Pixels no code reaches are index 0, which is what the file shows for them.
        DecodeImageInBands(archive.channel, offset, BandRows, [&](int, int count, const uint8_t* cells) {
            for (int k = 0; k < count; ++k) {
                const uint8_t* row = cells + static_cast<size_t>(k) * width;
                if (zoom > 1) {
                    for (size_t x = 0; x < width; ++x)
                        std::fill_n(zoomedRow.data() + x * static_cast<size_t>(zoom), zoom, row[x]);
                    row = zoomedRow.data();
                }
                for (int copy = 0; copy < zoom; ++copy)
                    writer.addRow(row);
            }
        });
        writer.finish();
        behind.finish();
    });
}

} // namespace

void RunExport(const ParsedArguments& arguments, CommandStreams& streams) {
    const std::filesystem::path out = arguments.pathAt(2);
    const PictureFormat format = OutputFormat(out);
    const int zoom = ZoomOption(arguments);
    OpenedArchive archive;
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadOnly, streams.err);
    archive.zoom = zoom;
    const int entry = FindImageEntry(archive, arguments.positional[1], false);
    OutputFileSet files;
    files.keep(KeptFileOf(archive.channel));
    if (format == PictureFormat::Bmp && arguments.has("--indexed"))
        AddIndexedBitmap(archive, entry, files, out);
    else
        files.add(out, EntryPicture(archive, entry, format, arguments.has("--indexed")));
    files.commit();
}

void RunExportAll(const ParsedArguments& arguments, CommandStreams& streams) {
    const std::filesystem::path folder = arguments.pathAt(1);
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
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadOnly, streams.err);
    archive.zoom = zoom;

    // --only PATTERN: the pictures whose names match; one that matches nothing is a failure.
    std::optional<std::string> only;
    if (auto pattern = arguments.value("--only")) {
        only = CompleteEntryName(*pattern);
        bool any = false;
        for (int i = 0; i < archive.doc.EntryCount && !any; ++i)
            any = IsImageEntryName(archive.doc.EntryNames[i]) &&
                  MatchesNamePattern(*only, archive.doc.EntryNames[i]);
        if (!any)
            throw DatError(archive.fileName + ": no picture matches \"" + PrintableText(*only) + "\"");
    }

    CreatedFolder createdFolder(folder);
    OutputFileSet files;
    files.keep(KeptFileOf(archive.channel));
    ExportFileNames fileNames(ExtensionOf(format));
    std::vector<ManifestPicture> manifest;
    std::vector<std::string> written;
    RowBuffer rows;
    Skips skips(streams.err, arguments.has("--strict"));
    for (int i = 0; i < archive.doc.EntryCount; ++i) {
        if (!IsImageEntryName(archive.doc.EntryNames[i]))
            continue;
        if (only && !MatchesNamePattern(*only, archive.doc.EntryNames[i]))
            continue;
        if (const std::string reason = ExportSkipReason(archive, i); !reason.empty()) {
            skips.skip(reason);
            continue;
        }
        std::string picture;
        try {
            picture = EntryPicture(archive, i, format, indexed, &rows);
        } catch (const ReadError&) {
            throw;
        } catch (const DatError& error) {
            skips.skip(error.what());
            continue;
        }
        const std::string name = fileNames.next(archive.doc.EntryNames[i]);
        files.add(folder / name, picture);
        manifest.push_back(DescribeExportedPicture(archive, i, name));
        written.push_back(name);
    }
    files.add(folder / std::string(ManifestFileName), ManifestText(archive.fileName, zoom, manifest));
    files.commit();
    createdFolder.keep();
    skips.report();
    for (const std::string& name : written)
        streams.out << PrintableText((folder / name).string()) << '\n';
}

void RunCollage(const ParsedArguments& arguments, CommandStreams& streams) {
    const std::filesystem::path out = arguments.pathAt(1);
    const PictureFormat format = OutputFormat(out);
    const int zoom = ZoomOption(arguments);
    OpenedArchive archive;
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadOnly, streams.err);
    archive.zoom = zoom;

    std::vector<int> entries;
    if (arguments.positional.size() > 2) {
        for (size_t i = 2; i < arguments.positional.size(); ++i)
            entries.push_back(FindImageEntry(archive, arguments.positional[i], false));
    } else {
        for (int i = 0; i < archive.doc.EntryCount; ++i) {
            if (IsImageEntryName(archive.doc.EntryNames[i]))
                entries.push_back(i);
        }
    }

    // Placed from the headers first: only tiles that land on the canvas are decoded, so the
    // work is bounded by the canvas, whatever sizes the headers claim.
    std::vector<uint32_t> canvas(size_t{CollageWidth} * CollageHeight, CollageBackgroundArgb);
    CollageLayout layout;
    Skips skips(streams.err, arguments.has("--strict"));
    std::vector<std::string> missed;
    int placed = 0;
    RowBuffer rows;
    for (int entry : entries) {
        if (const std::string reason = ExportSkipReason(archive, entry); !reason.empty()) {
            skips.skip(reason);
            continue;
        }
        const ImageHeader header = ReadImageHeader(archive.channel, archive.doc.IndexTable[entry].offset);
        const std::optional<TilePoint> corner = layout.place(header.width * zoom, header.height * zoom);
        if (!corner) {
            missed.push_back(PrintableText(archive.doc.EntryNames[entry]));
            continue;
        }
        const DrawnImage tile = DrawEntry(archive, entry, &rows);
        for (int y = 0; y < tile.height; ++y) {
            const uint32_t* from = tile.argb.data() + static_cast<size_t>(y) * tile.width;
            std::copy(from, from + tile.width, canvas.data() + (corner->y + y) * CollageWidth + corner->x);
        }
        ++placed;
    }
    if (!missed.empty()) {
        std::string names;
        for (size_t i = 0; i < missed.size() && i < 8; ++i)
            names += (i ? ", " : "") + missed[i];
        if (missed.size() > 8)
            names += " and " + std::to_string(missed.size() - 8) + " more";
        skips.skip(std::to_string(missed.size()) + (missed.size() == 1 ? " picture does" : " pictures do") +
                   " not fit on the " + std::to_string(CollageWidth) + " x " + std::to_string(CollageHeight) +
                   " canvas: " + names);
    }
    // A canvas with no tile on it is no collage of the pictures asked for.
    if (entries.empty())
        throw DatError(archive.fileName +
                       ": the archive holds no pictures for a collage; nothing was written");
    if (placed == 0)
        throw DatError(archive.fileName + ": no picture goes on the collage, " +
                       (entries.size() == 1 ? std::string("the one asked for is")
                                            : "all " + std::to_string(entries.size()) + " are") +
                       " left out (" + skips.reasons().front() + "); nothing was written");
    OutputFileSet files;
    files.keep(KeptFileOf(archive.channel));
    files.add(out, EncodeColourPicture(format, CollageWidth, CollageHeight, canvas));
    files.commit();
    skips.report();
}

} // namespace dat::cli
