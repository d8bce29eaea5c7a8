// Adds, deletes and renames entries of arbitrary archives: nothing may crash, a refused
// edit changes nothing, and an edit that goes through leaves an archive that loads, with
// the expected entries and every chunk it did not touch byte for byte as it was. The last
// byte of the input picks the edits.
#include "FuzzSupport.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "archive/IndexLoader.h"
#include "host/DatError.h"
#include "host/FileChannel.h"
#include "host/FileOps.h"
#include "image/ArchiveEdit.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

using dat::fuzz::Check;

using dat::fuzz::NoFlushFileOps;
using dat::fuzz::ReadAll;

const fs::path& Folder() {
    return dat::fuzz::ScratchFolder("edit-fuzzer");
}

// Both ranges are half-open, so ranges that merely touch don't overlap: offset 0 with length 4
// against 4..8 gives 4 > 4, false.
bool Overlaps(int64_t offset, int64_t length, int64_t from, int64_t to) {
    return offset < to && offset + length > from;
}

} // namespace

// The in-memory doc, the file on disk and a copy of each from before the edit are compared in
// turn. Inputs under 2 bytes or over 1 MiB are skipped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 20))
        return 0;
    const fs::path path = Folder() / "ART.DAT";
    const std::string before(reinterpret_cast<const char*>(data), size);
    NoFlushFileOps ops;
    dat::FileChannel archive;
    dat::Document doc;
    if (!dat::fuzz::OpenInputAsArchive(data, size, path, archive, doc))
        return 0;
    // Copied before the edit, because ApplyArchiveEdits works on doc itself and the old offsets
    // are needed afterwards.
    const dat::Document old = doc;
    const uint8_t choice = data[size - 1];
    const int count = doc.EntryCount;

    dat::ArchiveEdits edits;
    // Width is 1..5 and height 1..4; a last byte of 255 gives 1 x 4.
    dat::PixelGrid grid(1 + choice % 5, 1 + choice / 64, 0);
    for (int y = 1; y <= grid.height(); ++y)
        for (int x = 1; x <= grid.width(); ++x)
            grid.set(x, y, data[static_cast<size_t>(x * 7 + y * 13) % size]);
    grid.markDecoded();
    // Eight raw input bytes from the given position, wrapping at the end, so the name may hold any
    // byte value.
    auto someName = [&](size_t from) {
        std::string name(8, 'a');
        for (size_t i = 0; i < 8; ++i)
            name[i] = static_cast<char>(data[(from + i) % size]);
        return name;
    };
    if (choice & 1)
        edits.additions.push_back({(choice & 8) ? someName(3) : std::string("zqzqRLEi"), "pal0", &grid});
    // The count test also keeps the modulo from dividing by zero in an archive without entries.
    if ((choice & 2) && count > 0)
        edits.removals.push_back(data[size / 2] % count);
    if ((choice & 4) && count > 0)
        edits.renames.push_back(
            {data[size / 3] % count, (choice & 16) ? someName(5) : std::string("qzqzRLEi")});

    try {
        dat::ApplyArchiveEdits(doc, archive, edits, ops);
    } catch (const dat::DatError&) {
        Check(ReadAll(path) == before);
        Check(archive.isOpen());
        for (const auto& item : fs::directory_iterator(Folder()))
            Check(item.path().filename() == "ART.DAT");
        return 0;
    }
    const std::string after = ReadAll(path);
    dat::Document loaded;
    dat::FileChannel check;
    // A second channel loads the file afresh, so the next check compares what was written with
    // what doc claims.
    check.openExisting(path);
    dat::LoadIndex(loaded, check);
    Check(loaded.IndexTable == doc.IndexTable && loaded.EntryNames == doc.EntryNames);
    Check(loaded.EntryCount ==
          count + static_cast<int>(edits.additions.size()) - static_cast<int>(edits.removals.size()));

    // The entries that stay, in order, and what they must still hold.
    const int64_t oldIndex = old.IndexPos - 1;
    const int64_t oldIndexEnd = oldIndex + dat::IndexHeaderLength + int64_t{dat::IndexEntryLength} * count;
    // Counts surviving entries only: with entry 1 of 4 removed, old 0, 2, 3 are compared with new
    // 0, 1, 2. Added entries must therefore come after them.
    int now = 0;
    for (int i = 0; i < count; ++i) {
        if (!edits.removals.empty() && edits.removals[0] == i)
            continue;
        const dat::IndexRow& was = old.IndexTable[static_cast<size_t>(i)];
        const dat::IndexRow& is = loaded.IndexTable[static_cast<size_t>(now++)];
        // Entries of arbitrary input may point at the index or overlap it, and the index is
        // rewritten by an edit.
        bool touched = was.offset == oldIndex || Overlaps(was.offset, was.length, oldIndex, oldIndexEnd);
        for (const dat::ArchiveEdits::Rename& rename : edits.renames) {
            const int64_t renamed = old.IndexTable[static_cast<size_t>(rename.entry)].offset;
            // A rename may change the four name bytes at 8..11 of the chunk, which another entry's
            // range can also cover.
            touched = touched || Overlaps(was.offset, was.length, renamed + 8, renamed + 12);
        }
        if (touched)
            continue;
        Check(is.length == was.length);
        // The offset may have moved, so each side is read at its own.
        Check(after.compare(static_cast<size_t>(is.offset), static_cast<size_t>(is.length), before,
                            static_cast<size_t>(was.offset), static_cast<size_t>(was.length)) == 0);
    }
    return 0;
}
