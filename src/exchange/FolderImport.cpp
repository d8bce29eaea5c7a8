/*
 * Brings a folder of picture files back to the image entries of an archive. ReadFolderManifest
 * comes first, MapFolderFiles then pairs files with entries, by the manifest where there is one
 * and by file name for the rest, and ReadFolderPictures reads the pairs and keeps those that would
 * change something. The result is a batch for the caller; the archive is only read here. A
 * conflict or a wrong size throws and so ends the whole import.
 */
#include "exchange/FolderImport.h"

#include "exchange/ExchangeText.h"
#include "exchange/ExportedPictures.h"
#include "exchange/PaletteReference.h"

#include "archive/EntryLookup.h"
#include "bitmap/PaletteMatcher.h"
#include "bitmap/PictureFile.h"
#include "host/DatError.h"
#include "image/ImageDecoder.h"
#include "image/ImageHeader.h"
#include "image/RowDecoder.h"

#include <algorithm>
#include <map>
#include <set>
#include <system_error>

namespace dat {

namespace {

namespace fs = std::filesystem;

// A file name of the manifest must name a file of the folder itself.
bool IsPlainFileName(const std::string& name) {
    // Refuses "..", which leads out of the folder, and "sub/a.bmp", which leads below it. A zero
    // byte would end the name early in system calls that take C strings.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Collects the pairs of entry and file, and holds that no entry gets two files. byEntry_ stores
// positions in mappings_ rather than pointers, since the vector may move its items as it grows.
class FolderMapping {
public:
    explicit FolderMapping(const Document& doc) : doc_(doc) {}

    // Adding the same pair again does nothing, and the palette of the first call stays. A second
    // file for the entry throws, as when a.bmp and a.png lie side by side and both stand for the
    // image "a".
    void add(int entry, const fs::path& file, std::optional<int> palette) {
        const std::string fileName = file.filename().string();
        if (auto taken = byEntry_.find(entry); taken != byEntry_.end()) {
            const fs::path& other = mappings_[taken->second].file;
            if (other == file)
                return;
            throw DatError(PrintableText(other.string()) + " and " + PrintableText(file.string()) +
                           " both stand for " + PrintableText(doc_.EntryNames[entry]) +
                           "; nothing was written");
        }
        // The size before push_back is the position the new item will have.
        byEntry_[entry] = mappings_.size();
        byFile_.insert(fileName);
        mappings_.push_back({entry, file, palette});
    }
    bool mapped(const std::string& fileName) const { return byFile_.count(fileName) > 0; }
    // Empties the mapping, leaving the positions in byEntry_ without their items, so it must be
    // the last call.
    std::vector<FolderFile> take() { return std::move(mappings_); }

private:
    const Document& doc_;
    std::vector<FolderFile> mappings_;
    std::map<int, size_t> byEntry_;
    std::set<std::string> byFile_;
};

} // namespace

// No manifest is a normal case and gives nullopt, after which files are matched by name alone. The
// folder is tested first so that a mistyped path is reported as such and not taken for a folder
// without a manifest.
std::optional<Manifest> ReadFolderManifest(const fs::path& folder) {
    std::error_code error;
    if (!fs::is_directory(folder, error))
        throw DatError(PrintableText(folder.string()) + ": no such folder");
    const fs::path manifestPath = folder / std::string(ManifestFileName);
    const std::string manifestName = PrintableText(manifestPath.string());
    if (!fs::exists(manifestPath, error))
        return std::nullopt;
    Manifest manifest = ReadManifestFile(manifestPath, manifestName);
    if (manifest.zoom != 1)
        throw DatError(manifestName + ": the pictures were exported at zoom " +
                       std::to_string(manifest.zoom) +
                       "; import-all takes them at their own size (export-all without --zoom)");
    return manifest;
}

// The manifest's pairs go in first, because the pass over the folder skips the files already
// mapped. That second pass still runs when there is a manifest, and picks up files added since the
// export.
FolderFiles MapFolderFiles(const Document& doc, const FileChannel& channel, std::string_view archiveName,
                           const fs::path& folder, std::optional<Manifest> manifest) {
    std::error_code error;
    const std::string manifestName = PrintableText((folder / std::string(ManifestFileName)).string());
    FolderMapping mapping(doc);
    FolderFiles result;
    if (manifest) {
        // Entries already given to a file, so that further pictures of the same name go on to the
        // next entry.
        std::set<int> used;
        for (const ManifestPicture& picture : manifest->pictures) {
            if (!IsPlainFileName(picture.file))
                throw DatError(manifestName + ": \"" + PrintableText(picture.file) +
                               "\" is not the name of a file in the folder; nothing was written");
            const int entry = ManifestEntry(doc, picture, used);
            if (entry == NoEntry)
                throw DatError(manifestName + ": the archive holds no entry " + PrintableText(picture.name) +
                               " for " + PrintableText(picture.file) + "; nothing was written");
            if (!IsImageEntryName(doc.EntryNames[entry]))
                throw DatError(manifestName + ": " + PrintableText(picture.name) +
                               " is not an image (RLEi) entry; nothing was written");
            const fs::path file = folder / picture.file;
            if (!fs::exists(file, error)) {
                ++result.listedMissing; // a file taken out of the folder is left alone
                continue;
            }
            // Left unset when the manifest names no palette; ReadFolderPictures then goes by the
            // image's own header.
            std::optional<int> palette;
            if (!picture.palette.empty())
                palette = ResolvePalette(doc, archiveName, picture.palette);
            used.insert(entry);
            mapping.add(entry, file, palette);
        }
        manifest.reset(); // all it says is in the mapping now
    }

    // Files named as export-all names them, in any format import reads, numbered over the
    // pictures it writes. A file the manifest maps is its entry's already; every other file
    // is mapped by name or noted.
    std::map<std::string, int> entryOfStem;
    // An empty extension makes next return bare stems, to compare with file.stem(), so a.bmp and
    // a.png both look up "a".
    ExportFileNames stems("");
    // Pictures that export would skip must not take a number. If the first of two images named "a"
    // has no pixels, export wrote the second as "a", and counting the first here would make it
    // "a-2".
    for (int i = 0; i < doc.EntryCount; ++i)
        if (IsImageEntryName(doc.EntryNames[i]) && ExportSkipReason(doc, channel, 1, i).empty())
            entryOfStem.emplace(stems.next(doc.EntryNames[i]), i);
    const std::set<std::string> extensions = ReadablePictureExtensions();
    std::vector<fs::directory_entry> items;
    for (const auto& item : fs::directory_iterator(folder, error))
        items.push_back(item);
    // Directory order is unspecified; sorting gives the same mapping, messages and first error on
    // each run.
    std::sort(items.begin(), items.end());
    for (const fs::directory_entry& item : items) {
        const fs::path& file = item.path();
        const std::string fileName = file.filename().string();
        // Passed over without a note: hidden files, the manifest itself, folders and files the
        // manifest has mapped.
        if (fileName.starts_with('.') || fileName == ManifestFileName || item.is_directory(error) ||
            mapping.mapped(fileName))
            continue;
        // Stays empty only when the file is mapped; otherwise it tells why the file was left
        // alone. The add in this chain throws if the manifest has given the entry to another file.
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
            result.leftAlone.push_back(PrintableText(file.string()) + ": " + reason);
    }
    result.files = mapping.take();
    return result;
}

// Reads each file against the palette and size of its entry. A file that would change nothing is
// counted and dropped, so its pixels do not stay in memory with the batch.
FolderPictures ReadFolderPictures(const Document& doc, const FileChannel& channel,
                                  const std::vector<FolderFile>& files, const PictureImportOptions& options) {
    FolderPictures result;
    // One matcher per palette and one rows buffer serve every file: made per file, they
    // split the heap among the pictures kept for the rewrite.
    std::map<int, PaletteMatcher> matchers;
    RowBuffer heldRows;
    for (const FolderFile& item : files) {
        const IndexRow& row = doc.IndexTable[item.entry];
        const ImageHeader header = ReadImageHeader(channel, row.offset);
        // The manifest's palette wins over the header's. The last argument is 0 for every file, so
        // unlike in export the choice does not hang on the pictures before it.
        const int palette = item.palette ? *item.palette : SelectPalette(doc, header.palette, 0);
        const Palette& colours = PaletteColours(doc, palette);
        // try_emplace builds a matcher only the first time a palette turns up. The reference stays
        // good because a map does not move its items when others are added.
        PaletteMatcher& matcher = matchers.try_emplace(palette, colours).first->second;
        const std::string shown = PrintableText(item.file.string());
        ImportedPicture picture = ReadPictureForImport(
            item.file, [&] { return colours; },
            [&](int width, int height) {
                // The size must be equal both ways; nothing is scaled or cropped to fit.
                if (width != header.width || height != header.height)
                    throw DatError(shown + ": the picture is " + std::to_string(width) + " x " +
                                   std::to_string(height) + " pixels, the image " +
                                   PrintableText(doc.EntryNames[item.entry]) + " is " +
                                   std::to_string(header.width) + " x " + std::to_string(header.height) +
                                   "; nothing was written");
            },
            options, &matcher);
        // Kept before the test for a change, so a file that turns out unchanged still gives its
        // note.
        if (!picture.colourNote.empty())
            result.colourNotes.push_back(picture.colourNote);
        // A picture without area has nothing to compare or store and counts as unchanged; testing
        // it first also spares the comparison with the archive.
        if (picture.width == 0 || picture.height == 0 ||
            ShowsHeldPicture(doc, channel, item.entry, picture, colours, heldRows)) {
            ++result.unchanged;
            continue;
        }
        // The picture is moved from here, so everything that looks at it has to come earlier.
        result.batch.add(item.entry, item.file.string(), std::move(picture));
    }
    return result;
}

} // namespace dat
