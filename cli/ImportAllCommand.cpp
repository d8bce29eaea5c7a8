// import-all: the pictures of a folder that export-all wrote (and a modder changed) back
// into the archive, in one rewrite.
#include "ArchiveAccess.h"
#include "Commands.h"
#include "PictureImport.h"

#include "exchange/FolderImport.h"
#include "host/DatError.h"

#include <ostream>

namespace dat::cli {

void RunImportAll(const ParsedArguments& arguments, CommandStreams& streams) {
    const std::filesystem::path folder = arguments.pathAt(1);
    const PictureImportOptions options = ImportOptionsOf(arguments);
    // The manifest is read before the archive's write lock is taken: whatever it is, no
    // other writer waits on it.
    std::optional<Manifest> manifest = ReadFolderManifest(folder);
    OpenedArchive archive;
    OpenArchive(archive, arguments.pathAt(0), ArchiveAccess::ReadWrite, streams.err);
    const Document& doc = archive.doc;

    const FolderFiles mapped =
        MapFolderFiles(doc, archive.channel, archive.fileName, folder, std::move(manifest));
    if (!mapped.leftAlone.empty() && arguments.has("--strict"))
        throw DatError(mapped.leftAlone.front() + " (--strict: nothing was written)");

    // Every file read and checked before anything is written.
    const FolderPictures pictures = ReadFolderPictures(doc, archive.channel, mapped.files, options);
    pictures.batch.apply(archive.doc, archive.channel);

    for (const std::string& note : mapped.leftAlone)
        streams.err << "dat-tool: warning: " << note << "; it is left alone\n";
    for (const std::string& note : pictures.colourNotes)
        ReportColourNote(note, streams.err);
    pictures.batch.report(doc, pictures.unchanged, streams.out);
    if (mapped.listedMissing > 0)
        streams.out << ", " << mapped.listedMissing << " listed in " << ManifestFileName
                    << " not in the folder";
    streams.out << '\n';
}

} // namespace dat::cli
