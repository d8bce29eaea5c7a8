// export, export-all, collage: pictures drawn as the primary view draws them.
#include "ArchiveAccess.h"
#include "Commands.h"

#include "exchange/ExportAll.h"
#include "exchange/ExportedPictures.h"
#include "exchange/ImageFiles.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "archive/NamePattern.h"
#include "bitmap/CollagePlacement.h"
#include "bitmap/IndexedBitmapWriter.h"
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

// An indexed bitmap goes to the file band by band as the image is decoded, so that the
// picture is never held whole (not as indexes, colours, nor the encoded file), and the
// disk is busy from the first rows on.
void AddIndexedBitmap(OpenedArchive& archive, int entry, OutputFileSet& files,
                      const std::filesystem::path& out) {
    if (!HasPixels(archive.doc, archive.channel, entry))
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
    if (format == PictureFormat::Bmp && arguments.has("--indexed")) {
        AddIndexedBitmap(archive, entry, files, out);
    } else {
        ExportSource source{archive.doc, archive.channel, archive.fileName, zoom, archive.shownPalette};
        files.add(out, EntryPicture(source, entry, format, arguments.has("--indexed")));
    }
    files.commit();
}

void RunExportAll(const ParsedArguments& arguments, CommandStreams& streams) {
    const std::filesystem::path folder = arguments.pathAt(1);
    ExportAllOptions options;
    if (auto text = arguments.value("--format")) {
        if (*text == "bmp")
            options.format = PictureFormat::Bmp;
        else if (*text == "png")
            options.format = PictureFormat::Png;
        else
            throw UsageError("--format must be bmp or png, not \"" + *text + "\"");
    }
    const int zoom = ZoomOption(arguments);
    options.indexed = arguments.has("--indexed");
    if (auto pattern = arguments.value("--only"))
        options.only = CompleteEntryName(*pattern);
    OpenedArchive archive;
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadOnly, streams.err);
    ExportSource source{archive.doc, archive.channel, archive.fileName, zoom, archive.shownPalette};
    Skips skips(streams.err, arguments.has("--strict"));
    const std::vector<std::string> written =
        ExportAllPictures(source, folder, options, [&](const std::string& reason) { skips.skip(reason); });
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
    ExportSource source{archive.doc, archive.channel, archive.fileName, zoom, archive.shownPalette};
    Skips skips(streams.err, arguments.has("--strict"));
    std::vector<std::string> missed;
    int placed = 0;
    RowBuffer rows;
    for (int entry : entries) {
        if (const std::string reason = ExportSkipReason(archive.doc, archive.channel, zoom, entry);
            !reason.empty()) {
            skips.skip(reason);
            continue;
        }
        const ImageHeader header = ReadImageHeader(archive.channel, archive.doc.IndexTable[entry].offset);
        const std::optional<TilePoint> corner = layout.place(header.width * zoom, header.height * zoom);
        if (!corner) {
            missed.push_back(PrintableText(archive.doc.EntryNames[entry]));
            continue;
        }
        const DrawnImage tile = DrawEntry(source, entry, &rows);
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
