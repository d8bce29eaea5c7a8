#pragma once

#include "exchange/ExportManifest.h"
#include "exchange/PictureImport.h"
#include "exchange/PictureReplacements.h"

#include "archive/Document.h"
#include "host/FileChannel.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dat {

// import-all: the pictures of a folder that export-all wrote (and a modder changed) back
// into the archive, all in one rewrite. The manifest is read first, before the archive's
// write lock is taken; then the folder's files are mapped to entries, and the pictures read
// and compared with what the entries hold, before anything is written.

// The folder's manifest, or none when it holds no manifest.json. Throws DatError for a
// folder that is none, a manifest that is no manifest, and one written at a zoom.
std::optional<Manifest> ReadFolderManifest(const std::filesystem::path& folder);

// One file and the entry it goes to.
struct FolderFile {
    int entry = 0;
    std::filesystem::path file;
    std::optional<int> palette; // the palette the manifest says the picture was drawn with
};

struct FolderFiles {
    std::vector<FolderFile> files;
    std::vector<std::string> leftAlone; // "FILE: why", one a file no entry takes
    int listedMissing = 0;              // files the manifest lists that are not in the folder
};

// The manifest's files, then every other file named as export-all names them (in any
// format import reads, numbered over the pictures it writes). Throws DatError, naming
// archiveName's entries, for a manifest that names an entry the archive lacks or that is
// no picture, or two files that stand for one entry.
FolderFiles MapFolderFiles(const Document& doc, const FileChannel& channel, std::string_view archiveName,
                           const std::filesystem::path& folder, std::optional<Manifest> manifest);

struct FolderPictures {
    PictureReplacements batch; // the pictures that changed
    std::vector<std::string> colourNotes;
    int unchanged = 0;
};

// Every mapped file read by import's rules for its entry's palette (the manifest's, else
// the one the image names) and compared with what the entry holds. Throws DatError for a
// file that cannot be read or is not the image's size.
FolderPictures ReadFolderPictures(const Document& doc, const FileChannel& channel,
                                  const std::vector<FolderFile>& files, const PictureImportOptions& options);

} // namespace dat
