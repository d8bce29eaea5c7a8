// Feeds arbitrary bytes to the index and palette loaders as if they were an archive.
#include "FuzzSupport.h"

#include "archive/EntryLookup.h"
#include "archive/IndexLoader.h"
#include "host/DatError.h"
#include "host/FileChannel.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using dat::fuzz::Check;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dat::FileChannel archive;
    archive.openExisting(dat::fuzz::InputAsFile(data, size));
    dat::Document doc;
    try {
        dat::LoadIndex(doc, archive);
    } catch (const dat::DatError&) {
        // A refused index must leave the document empty, with no half-filled table behind.
        Check(doc.IndexTable.empty() && doc.EntryCount == 0);
        return 0;
    }
    dat::LoadPalettes(doc, archive);

    const auto rows = static_cast<size_t>(doc.EntryCount);
    Check(doc.IndexTable.size() == rows && doc.EntryNames.size() == rows);
    // The palette lists hold one slot more than PaletteCount, and the last name is empty: 3
    // palettes give 4 names and 4 colour tables.
    Check(doc.PaletteNames.size() == static_cast<size_t>(doc.PaletteCount) + 1);
    Check(doc.PaletteRGB.size() == doc.PaletteNames.size() && doc.PaletteNames.back().empty());
    // For an input of 100 bytes this allows an IndexPos from 1 to 91.
    Check(doc.IndexPos >= 1 && doc.IndexPos + 9 <= static_cast<int64_t>(size));
    for (size_t i = 0; i < rows; ++i)
        Check(doc.IndexTable[i].offset >= 0 && doc.IndexTable[i].length >= 0);
    (void)dat::DamageWarning(doc, "ART.DAT");
    if (doc.EntryCount > 0) {
        // Entry 0 bears the name searched for, so the first match has to be 0. The last match may
        // be higher when the name is repeated.
        const int first = dat::FindFirstEntry(doc, doc.EntryNames[0]);
        Check(first == 0 && dat::FindLastEntry(doc, doc.EntryNames[0]) >= first);
    }
    return 0;
}
