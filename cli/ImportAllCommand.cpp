// import-all: the pictures of a folder that export-all wrote (and a modder changed) back
// into the archive, in one rewrite.
#include "ArchiveAccess.h"
#include "Commands.h"
#include "ExportManifest.h"
#include "ExportedPictures.h"
#include "PictureImport.h"
#include "PictureReplacements.h"

#include "archive/EntryLookup.h"
#include "bitmap/BitmapImport.h"
#include "bitmap/PaletteMatcher.h"
#include "bitmap/PictureFile.h"
#include "host/DatError.h"
#include "image/ImageDecoder.h"
#include "image/ImageHeader.h"
#include "image/RowDecoder.h"
#include "image/ZoomedRender.h"

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <system_error>

namespace dat::cli {

namespace {

namespace fs = std::filesystem;

// One file and the entry it goes to.
struct Mapping {
    int entry = 0;
    fs::path file;
    std::optional<int> palette; // the palette the manifest says the picture was drawn with
};

// A file name of the manifest must name a file of the folder itself.
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

class FolderMapping {
public:
    FolderMapping(const OpenedArchive& archive, const fs::path& folder)
        : archive_(archive), folder_(folder) {}

    void add(int entry, const fs::path& file, std::optional<int> palette) {
        const std::string fileName = file.filename().string();
        if (auto taken = byEntry_.find(entry); taken != byEntry_.end()) {
            const fs::path& other = mappings_[taken->second].file;
            if (other == file)
                return;
            throw DatError(PrintableText(other.string()) + " and " + PrintableText(file.string()) +
                           " both stand for " + PrintableText(archive_.doc.EntryNames[entry]) +
                           "; nothing was written");
        }
        byEntry_[entry] = mappings_.size();
        byFile_.insert(fileName);
        mappings_.push_back({entry, file, palette});
    }
    bool mapped(const std::string& fileName) const { return byFile_.count(fileName) > 0; }
    const std::vector<Mapping>& mappings() const { return mappings_; }

private:
    const OpenedArchive& archive_;
    fs::path folder_;
    std::vector<Mapping> mappings_;
    std::map<int, size_t> byEntry_;
    std::set<std::string> byFile_;
};

} // namespace

void RunImportAll(const ParsedArguments& arguments, CommandStreams& streams) {
    const fs::path folder = arguments.pathAt(1);
    const PictureImportOptions options = ImportOptionsOf(arguments);
    std::error_code error;
    if (!fs::is_directory(folder, error))
        throw DatError(PrintableText(folder.string()) + ": no such folder");
    // The manifest is read before the archive's write lock is taken: whatever it is, no
    // other writer waits on it.
    const fs::path manifestPath = folder / std::string(ManifestFileName);
    const std::string manifestName = PrintableText(manifestPath.string());
    std::optional<Manifest> manifest;
    if (fs::exists(manifestPath, error)) {
        manifest = ReadManifestFile(manifestPath, manifestName);
        if (manifest->zoom != 1)
            throw DatError(manifestName + ": the pictures were exported at zoom " +
                           std::to_string(manifest->zoom) +
                           "; import-all takes them at their own size (export-all without --zoom)");
    }
    OpenedArchive archive;
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadWrite, streams.err);
    const Document& doc = archive.doc;

    FolderMapping mapping(archive, folder);
    int listedMissing = 0;
    if (manifest) {
        std::set<int> used;
        for (const ManifestPicture& picture : manifest->pictures) {
            if (!IsPlainFileName(picture.file))
                throw DatError(manifestName + ": \"" + PrintableText(picture.file) +
                               "\" is not the name of a file in the folder; nothing was written");
            const int entry = ManifestEntry(archive, picture, used);
            if (entry == NoEntry)
                throw DatError(manifestName + ": the archive holds no entry " + PrintableText(picture.name) +
                               " for " + PrintableText(picture.file) + "; nothing was written");
            if (!IsImageEntryName(doc.EntryNames[entry]))
                throw DatError(manifestName + ": " + PrintableText(picture.name) +
                               " is not an image (RLEi) entry; nothing was written");
            const fs::path file = folder / picture.file;
            if (!fs::exists(file, error)) {
                ++listedMissing; // a file taken out of the folder is left alone
                continue;
            }
            std::optional<int> palette;
            if (!picture.palette.empty())
                palette = ResolvePalette(archive, picture.palette);
            used.insert(entry);
            mapping.add(entry, file, palette);
        }
        manifest.reset(); // all it says is in the mapping now
    }

    // Files named as export-all names them, in any format import reads, numbered over the
    // pictures it writes. A file the manifest maps is its entry's already; every other file
    // is mapped by name or noted.
    std::map<std::string, int> entryOfStem;
    ExportFileNames stems("");
    for (int i = 0; i < doc.EntryCount; ++i)
        if (IsImageEntryName(doc.EntryNames[i]) && ExportSkipReason(archive, i).empty())
            entryOfStem.emplace(stems.next(doc.EntryNames[i]), i);
    const std::set<std::string> extensions = ReadablePictureExtensions();
    std::vector<fs::directory_entry> items;
    for (const auto& item : fs::directory_iterator(folder, error))
        items.push_back(item);
    std::sort(items.begin(), items.end());
    std::vector<std::string> leftAlone; // "FILE: why", one a file no entry takes
    for (const fs::directory_entry& item : items) {
        const fs::path& file = item.path();
        const std::string fileName = file.filename().string();
        if (fileName.starts_with('.') || fileName == ManifestFileName || item.is_directory(error) ||
            mapping.mapped(fileName))
            continue;
        std::string reason;
        if (!item.is_regular_file(error))
            reason = "not a regular file";
        else if (!HasPictureExtension(file, extensions))
            reason = "not a picture file by its extension";
        else if (auto entry = entryOfStem.find(file.stem().string()); entry != entryOfStem.end())
            mapping.add(entry->second, file, std::nullopt);
        else
            reason = "no image of that name";
        if (!reason.empty())
            leftAlone.push_back(PrintableText(file.string()) + ": " + reason);
    }
    // Let go before the pictures are read: a folder of thousands of files holds megabytes
    // of paths here.
    std::vector<fs::directory_entry>().swap(items);
    entryOfStem.clear();
    if (!leftAlone.empty() && arguments.has("--strict"))
        throw DatError(leftAlone.front() + " (--strict: nothing was written)");

    // Every file read and checked before anything is written.
    PictureReplacements batch;
    std::vector<std::string> colourNotes; // said once the pictures are in
    int unchanged = 0;
    // One matcher per palette and one rows buffer serve every file: made per file, they
    // split the heap among the pictures kept for the rewrite.
    std::map<int, PaletteMatcher> matchers;
    RowBuffer heldRows;
    for (const Mapping& item : mapping.mappings()) {
        const IndexRow& row = doc.IndexTable[item.entry];
        const ImageHeader header = ReadImageHeader(archive.channel, row.offset);
        const int palette = item.palette ? *item.palette : SelectPalette(doc, header.palette, 0);
        const Palette& colours = PaletteColours(doc, palette);
        PaletteMatcher& matcher = matchers.try_emplace(palette, colours).first->second;
        const std::string shown = PrintableText(item.file.string());
        ImportedPicture picture = ReadPictureForImport(
            item.file, [&] { return colours; },
            [&](int width, int height) {
                if (width != header.width || height != header.height)
                    throw DatError(shown + ": the picture is " + std::to_string(width) + " x " +
                                   std::to_string(height) + " pixels, the image " +
                                   PrintableText(doc.EntryNames[item.entry]) + " is " +
                                   std::to_string(header.width) + " x " + std::to_string(header.height) +
                                   "; nothing was written");
            },
            options, &matcher);
        if (!picture.colourNote.empty())
            colourNotes.push_back(picture.colourNote);
        if (picture.width == 0 || picture.height == 0) {
            ++unchanged;
            continue;
        }
        if (ShowsHeldPicture(archive, item.entry, picture, colours, heldRows)) {
            ++unchanged;
            continue;
        }
        batch.add(item.entry, item.file.string(), std::move(picture));
    }
    batch.apply(archive);

    for (const std::string& note : leftAlone)
        streams.err << "dat-tool: warning: " << note << "; it is left alone\n";
    for (const std::string& note : colourNotes)
        ReportColourNote(note, streams.err);
    batch.report(doc, unchanged, streams.out);
    if (listedMissing > 0)
        streams.out << ", " << listedMissing << " listed in " << ManifestFileName << " not in the folder";
    streams.out << '\n';
}

} // namespace dat::cli
