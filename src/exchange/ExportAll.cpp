/*
 * Exports the chosen pictures of an archive in index order. Each one passes a header check, is
 * encoded, gets a file name and is described for the manifest; the output set is committed only
 * after the manifest has joined it. The source's shown palette carries over from picture to
 * picture, so the order of the loop affects the result.
 */
#include "exchange/ExportAll.h"

#include "exchange/CreatedFolder.h"
#include "exchange/ExchangeText.h"
#include "exchange/ExportManifest.h"
#include "exchange/ExportedPictures.h"

#include "archive/EntryLookup.h"
#include "archive/NamePattern.h"
#include "host/DatError.h"
#include "host/KeptFile.h"
#include "host/OutputFiles.h"
#include "image/RowDecoder.h"

#include <algorithm>

namespace dat {

std::vector<std::string> ExportAllPictures(ExportSource& source, const std::filesystem::path& folder,
                                           const ExportAllOptions& options,
                                           const std::function<void(const std::string& reason)>& skip) {
    const Document& doc = source.doc;
    const auto wanted = [&](int entry) {
        return IsImageEntryName(doc.EntryNames[entry]) &&
               (!options.only || MatchesNamePattern(*options.only, doc.EntryNames[entry])) &&
               (!options.entries ||
                std::find(options.entries->begin(), options.entries->end(), entry) != options.entries->end());
    };
    // A pattern that matches nothing is a failure.
    if (options.only) {
        // Looks at image names alone, before the folder is made; options.entries plays no part
        // here.
        bool any = false;
        for (int i = 0; i < doc.EntryCount && !any; ++i)
            any = IsImageEntryName(doc.EntryNames[i]) && MatchesNamePattern(*options.only, doc.EntryNames[i]);
        if (!any)
            throw DatError(source.fileName + ": no picture matches \"" + PrintableText(*options.only) + "\"");
    }

    // Declared before files, so it is destroyed after it: the folder is removed last when an
    // exception leaves this function.
    CreatedFolder createdFolder(folder);
    OutputFileSet files;
    files.keep(KeptFileOf(source.channel));
    ExportFileNames fileNames(ExtensionOf(options.format));
    std::vector<ManifestPicture> manifest;
    std::vector<std::string> written;
    RowBuffer rows;
    for (int i = 0; i < doc.EntryCount; ++i) {
        if (!wanted(i))
            continue;
        if (const std::string reason = ExportSkipReason(doc, source.channel, source.zoom, i);
            !reason.empty()) {
            skip(reason);
            continue;
        }
        std::string picture;
        try {
            picture = EntryPicture(source, i, options.format, options.indexed, &rows);
        } catch (const ReadError&) {
            // A failed read ends the whole export; this handler must stay ahead of the one for
            // DatError, which only leaves the picture out.
            throw;
        } catch (const DatError& error) {
            skip(error.what());
            continue;
        }
        // Taken only once the picture is encoded, so a skipped one uses up no "-2" or "-3".
        const std::string name = fileNames.next(doc.EntryNames[i]);
        files.add(folder / name, picture);
        // Must follow EntryPicture for the same entry, which sets the shown palette recorded here.
        manifest.push_back(DescribeExportedPicture(source, i, name));
        written.push_back(name);
    }
    files.add(folder / std::string(ManifestFileName), ManifestText(source.fileName, source.zoom, manifest));
    files.commit();
    createdFolder.keep();
    return written;
}

} // namespace dat
