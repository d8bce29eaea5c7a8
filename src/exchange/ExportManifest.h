#pragma once

#include "exchange/ExportSource.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace dat {

// The file names export-all gives pictures: the entry name made safe for a file name
// (StoredBitmapBaseName) and the extension; a name met again gets "-2", "-3", ... so
// that no picture replaces another.
class ExportFileNames {
public:
    explicit ExportFileNames(std::string_view extension) : extension_(extension) {}
    std::string next(std::string_view entryName);

private:
    std::string extension_;
    std::set<std::string> used_;
};

// What export-all wrote for one picture, and what import-all maps back.
struct ManifestPicture {
    int number = 0;      // 1-based entry number in the index
    std::string name;    // the entry name, raw bytes
    std::string file;    // the file's name within the folder
    std::string palette; // the palette entry the picture was drawn with; may be empty
    int width = 0;       // the image's own size, before any zoom
    int height = 0;
    std::array<int, 4> flags{};
};

inline constexpr std::string_view ManifestFileName = "manifest.json";

// The picture of entry as export-all has just written it to file: the palette it was
// drawn with is the source's shown palette.
ManifestPicture DescribeExportedPicture(const ExportSource& source, int entry, const std::string& file);

// The manifest: one JSON object with the archive's file name, the zoom and one object a
// picture, one a line. Raw bytes outside printable ASCII are written as \u00XX.
std::string ManifestText(std::string_view archiveName, int zoom,
                         const std::vector<ManifestPicture>& pictures);

// What extract-all --raw wrote for one entry.
struct ManifestChunk {
    int number = 0;   // 1-based entry number in the index
    std::string name; // the entry name, raw bytes
    std::string file; // the file's name within the folder
    int64_t offset = 0;
    int64_t length = 0;
};

// The manifest of raw entries, as ManifestText writes one of pictures: the archive's file
// name and one object an entry, one a line, with the entry's type beside its name.
std::string RawManifestText(std::string_view archiveName, const std::vector<ManifestChunk>& chunks);

struct Manifest {
    int zoom = 1; // the magnification the pictures were written at
    std::vector<ManifestPicture> pictures;
};

// The longest manifest read: one of every entry an archive can hold is a few megabytes.
inline constexpr int64_t MaxManifestBytes = int64_t{16} << 20;

// Reads a manifest back. "name" and "file" must be given for every picture; "number",
// "palette", "width", "height" and "flags" may be left out, as may "zoom". \u00XX is the
// byte XX. Throws DatError naming fileName for text that is not such a manifest.
Manifest ParseManifest(std::string_view text, std::string_view fileName);

// The entry a manifest picture stands for: its number (counted from 1, as dat-tool lists
// them) when that entry still bears its name, otherwise the first entry of the name not in
// used; NoEntry when there is none.
int ManifestEntry(const Document& doc, const ManifestPicture& picture, const std::set<int>& used);

// The manifest file at path, read as picture files are read (an ordinary file, never a
// FIFO or a device, of at most MaxManifestBytes) and parsed; messages name it shownName.
Manifest ReadManifestFile(const std::filesystem::path& path, std::string_view shownName);

} // namespace dat
