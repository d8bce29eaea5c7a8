/*
 * Applies sets of edits to small archives with ApplyArchiveEdits and checks the file and the
 * document that result. The main suite crosses each layout with each operation: it builds the
 * archive, applies the edits, undoes and redoes them from the change record, reopens the bytes and
 * hands the old and new archives to the operation's own check. Single tests cover special index
 * entries, names and palettes. A second suite gives edits that must be refused and checks that the
 * archive is left as it was.
 */
#include "image/ArchiveEdit.h"

#include "RewriteTestSupport.h"
#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "host/DatError.h"
#include "image/ImageHeader.h"

#include <gtest/gtest.h>

#include <functional>

namespace dat {
namespace {

using test::ArchiveBuilder;
using test::GridFrom;
using test::GridOf;
using test::PlainChunk;
using test::RewriteArchive;

// The test grids are function statics because the edits hold pointers to grids: the functions that
// build the edits return before the edits are applied, so a local grid would be gone by then.
const PixelGrid& OldB() {
    static const PixelGrid grid = GridFrom(6, 3, [](int x, int y) { return x * y; });
    return grid;
}
const PixelGrid& OldD() {
    static const PixelGrid grid = GridFrom(4, 2, [](int x, int) { return x < 3 ? 9 : 255; });
    return grid;
}
// Its 5 x 4 size differs from the 6 x 3 of bbbb, so replacing that picture changes the header's
// size fields as well as the rows. Three pixels are 255: (0,0), (4,1) and (1,2), where x + 3y is 0
// or 7.
const PixelGrid& NewPicture() {
    static const PixelGrid grid =
        GridFrom(5, 4, [](int x, int y) { return (x + 3 * y) % 7 == 0 ? 255 : x + y; });
    return grid;
}
// It has the same 6 x 3 size as OldB but other pixels, so a replacement with it leaves width and
// height alone.
const PixelGrid& NewB() {
    static const PixelGrid grid = GridFrom(6, 3, [](int x, int y) { return x == y ? 1 : 200 + x; });
    return grid;
}
const PixelGrid& NewD() {
    static const PixelGrid grid = GridFrom(4, 2, [](int, int) { return 3; });
    return grid;
}

// The expected form of a picture chunk, used both to build archives and to predict lengths after
// an edit. The palette is pal0 in each picture built here, matching the palette entry that Chunks
// puts first.
std::string ImageOf(const std::string& name4, const PixelGrid& grid) {
    return test::ImageChunk(name4, "pal0", grid.width(), grid.height(), test::RowsOf(grid));
}

// Layouts every operation is tried on. Entries: pal0CPal, bbbbRLEi, ccccDATA, ddddRLEi
// (and bcpyRLEi sharing bbbb's chunk where it says so).
struct Layout {
    // It becomes the first half of the test's name, so it may hold only letters, digits and
    // underscores and must differ between layouts.
    const char* what;
    std::function<ArchiveBuilder()> build;
};

// A chunk far larger than any the operations change, after bbbb's.
constexpr size_t LargeChunkLength = size_t{1} << 18;

// The builder comes in by value with its head, and perhaps its index, already set, because
// whatever is placed earlier lies earlier in the file. Without the large chunk the entries are
// numbered pal0CPal 0, bbbbRLEi 1, ccccDATA 2 and ddddRLEi 3. With it, the last two move up by
// one, which is why the operations look entries up by name.
ArchiveBuilder Chunks(ArchiveBuilder builder, bool gaps = false, bool largeChunk = false) {
    builder.palette("pal0", test::RampPalette());
    if (gaps)
        builder.gap("gap1");
    builder.chunk("bbbbRLEi", ImageOf("bbbb", OldB()));
    if (largeChunk)
        builder.chunk("llllDATA", PlainChunk("LLLL", LargeChunkLength));
    if (gaps)
        builder.gap("g2");
    builder.chunk("ccccDATA", PlainChunk("CCCC", 30)).chunk("ddddRLEi", ImageOf("dddd", OldD()));
    if (gaps)
        builder.gap("g3");
    return builder;
}

// The version heads are given with an explicit length of 13 because the literal holds zero bytes,
// at which a plain C string would end: 4 bytes of "Vers", 4 of a big-endian 5, then 5 more.
// placeIndex() fixes the index at the point of the call, so calling it before Chunks puts the
// index ahead of the chunks, while calling it after Chunks leaves only the tail gap behind it.
const Layout Layouts[] = {
    {"Plain", [] { return Chunks(ArchiveBuilder()); }},
    {"VersionHead", [] { return Chunks(ArchiveBuilder().head(std::string("Vers\0\0\0\5abcde", 13))); }},
    {"LongHeadAndGaps",
     [] { return Chunks(ArchiveBuilder().head(std::string(41, 'h')), true).placeIndex().gap("tail"); }},
    {"IndexFirst", [] { return Chunks(ArchiveBuilder().placeIndex()); }},
    {"LargeChunkAfterB", [] { return Chunks(ArchiveBuilder(), false, true); }},
    {"VersionHeadIndexFirst",
     [] { return Chunks(ArchiveBuilder().head(std::string("Vers\0\0\0\5abcde", 13)).placeIndex()); }},
    {"AliasSharingB",
     [] {
         ArchiveBuilder builder = Chunks(ArchiveBuilder());
         // bbbb's chunk follows the palette chunk and the 13-byte head.
         builder.entry("bcpyRLEi", 13 + static_cast<uint32_t>(test::PaletteChunk(test::RampPalette()).size()),
                       static_cast<uint32_t>(ImageOf("bbbb", OldB()).size()));
         return builder;
     }},
};

// Gives the first match when a name occurs more than once, and NoEntry when there is none. The
// checks rely on that second answer to see whether an entry is gone.
int EntryNamed(const Document& doc, const std::string& name) {
    return FindFirstEntry(doc, name);
}

// The bytes that lie in no entry's chunk and not in the index, in file order.
std::string UncoveredBytes(const std::string& bytes, const Document& doc) {
    std::vector<bool> covered(bytes.size(), false);
    auto cover = [&](int64_t from, int64_t length) {
        // The second bound matters for an entry that reaches past the end of the file, which would
        // otherwise write outside the vector.
        for (int64_t i = from; i < from + length && i < static_cast<int64_t>(bytes.size()); ++i)
            covered[static_cast<size_t>(i)] = true;
    };
    for (int i = 0; i < doc.EntryCount; ++i)
        cover(doc.IndexTable[static_cast<size_t>(i)].offset, doc.IndexTable[static_cast<size_t>(i)].length);
    // IndexPos counts from one, hence the minus one. The index takes 10 bytes and 16 more an
    // entry, so 74 bytes for four entries.
    cover(doc.IndexPos - 1, IndexHeaderLength + IndexEntryLength * doc.EntryCount);
    std::string rest;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (!covered[i])
            rest += bytes[i];
    return rest;
}

std::string ChunkOf(const std::string& bytes, const Document& doc, int entry) {
    // at() throws for an entry number outside the index, so a lookup that failed cannot quietly
    // read another row.
    const IndexRow& row = doc.IndexTable.at(static_cast<size_t>(entry));
    return bytes.substr(static_cast<size_t>(row.offset), static_cast<size_t>(row.length));
}

struct Operation {
    const char* what;
    // The edits are built from the document when the test runs, because entry numbers depend on
    // the layout.
    std::function<ArchiveEdits(const Document&)> edits;
    // Names of the entries whose chunks change; every other remaining chunk must keep its bytes.
    std::vector<std::string> changed;
    // Checks particular to the operation, on the old and new archives.
    std::function<void(const RewriteArchive& before, const RewriteArchive& after)> check;
};

// GoogleTest finds these by the type's namespace and uses them to print a parameter. Without them
// it would fall back to dumping the object's raw bytes.
void PrintTo(const Layout& layout, std::ostream* out) {
    *out << layout.what;
}
void PrintTo(const Operation& operation, std::ostream* out) {
    *out << operation.what;
}

class ArchiveEditLayouts : public ::testing::TestWithParam<std::tuple<Layout, Operation>> {};

// The parts that hold for each operation are checked here: no scratch files left, undo and redo
// exact, the document in memory equal to one loaded from the file, and the bytes of untouched
// chunks and gaps kept. The operation's own check comes last and sees two freshly opened archives.
TEST_P(ArchiveEditLayouts, LoadsAndKeepsEveryOtherChunk) {
    const auto& [layout, operation] = GetParam();
    RewriteArchive file(layout.build().build());
    // A copy, since applying the edits changes file.doc in place, while the old entry numbers and
    // offsets are still needed for the comparisons below.
    const Document before = file.doc;
    FileChange record;
    ApplyArchiveEdits(file.doc, file.archive, operation.edits(before), RealFileOps(), &record);
    EXPECT_TRUE(file.strayFiles().empty());

    // The record takes the rewrite back and does it again, holding only what changed: the
    // chunks and the index, never the stretch from the first change to the end.
    const std::string written = file.bytes();
    // In the LargeChunkAfterB layout a 262144-byte chunk shifts when bbbb changes length. Both
    // directions together must stay under 8192 bytes, so a record that stored the shifted bytes
    // would fail here.
    EXPECT_LT(record.forward.ownBytes() + record.backward.ownBytes(), 8 << 10);
    // The order matters: the backward change fits only the rewritten file, and the forward change
    // fits only the old one. After both steps the file is in its rewritten state again, which is
    // what the reopening below needs.
    WriteChange(file.archive, record, true);
    EXPECT_TRUE(file.bytes() == file.original) << "undone byte for byte";
    WriteChange(file.archive, record, false);
    EXPECT_TRUE(file.bytes() == written) << "redone byte for byte";

    RewriteArchive reopened(file.bytes()); // the archive loads from scratch
    // Guards against a document patched in memory that disagrees with what was written: the rows
    // were updated by the edit on one side and read from the file on the other.
    EXPECT_EQ(reopened.doc.IndexTable, file.doc.IndexTable) << "the document holds the new index";
    EXPECT_EQ(reopened.doc.EntryNames, file.doc.EntryNames);
    EXPECT_TRUE(reopened.doc.DamagedEntries.empty());
    EXPECT_EQ(UncoveredBytes(reopened.original, reopened.doc), UncoveredBytes(file.original, before))
        << "head, gaps and tail carried along";
    EXPECT_EQ(reopened.original.substr(0, 4), file.original.substr(0, 4));
    for (int i = 0; i < before.EntryCount; ++i) {
        const std::string& name = before.EntryNames[static_cast<size_t>(i)];
        // Entries are matched by name because deleting or reordering changes their numbers. One
        // that was deleted or renamed is not found under its old name and is skipped; the
        // operation's check covers it.
        const int now = EntryNamed(reopened.doc, name);
        const bool changed =
            std::find(operation.changed.begin(), operation.changed.end(), name) != operation.changed.end();
        if (now == NoEntry || changed)
            continue;
        EXPECT_TRUE(ChunkOf(reopened.original, reopened.doc, now) == ChunkOf(file.original, before, i))
            << name;
    }
    // The file on disk has been rewritten by now, so the old state is opened again from the bytes
    // kept at the start.
    RewriteArchive oldArchive(file.original);
    operation.check(oldArchive, reopened);
}

ArchiveEdits AddPicture(const Document&) {
    ArchiveEdits edits;
    edits.additions.push_back({"nnnnRLEi", "pal0", &NewPicture()});
    return edits;
}

// Expects the new picture as the last index entry but not necessarily as the last chunk of the
// file: its place depends on where the index lies. Flags of a new picture are zero, and its header
// name is the first four characters of the entry name.
void CheckAdded(const RewriteArchive& before, const RewriteArchive& after) {
    ASSERT_EQ(after.doc.EntryCount, before.doc.EntryCount + 1);
    EXPECT_EQ(after.doc.EntryNames.back(), "nnnnRLEi") << "the new entry ends the index";
    const int added = after.doc.EntryCount - 1;
    EXPECT_TRUE(test::SamePixels(after.decoded(added), NewPicture()));
    const ImageHeader header = ReadImageHeader(after.archive, after.entry(added).offset);
    EXPECT_EQ(header.name, "nnnn");
    EXPECT_EQ(header.palette, "pal0");
    EXPECT_EQ(header.flags, (std::array<uint8_t, 4>{0, 0, 0, 0}));
    // The size field counts what follows the first 8 bytes of the chunk, so the entry's length is
    // 8 more.
    EXPECT_EQ(int64_t{header.size} + 8, after.entry(added).length);
    // Right after the last chunk before the index.
    int64_t lastEnd = -1;
    // Looks for the end of the furthest chunk that lies wholly ahead of the index. With the index
    // first there is none, lastEnd stays -1, and the new chunk is expected where the old index
    // began. With a gap between the last chunk and the index, the new chunk goes ahead of the gap.
    for (int i = 0; i < before.doc.EntryCount; ++i) {
        const IndexRow& row = before.entry(i);
        if (row.offset + row.length <= before.doc.IndexPos - 1)
            lastEnd = std::max<int64_t>(lastEnd, row.offset + row.length);
    }
    EXPECT_EQ(after.entry(added).offset, lastEnd >= 0 ? lastEnd : before.doc.IndexPos - 1);
    // The file grows by the chunk and by one 16-byte index entry, nothing else.
    EXPECT_EQ(after.bytes().size(), before.bytes().size() + after.entry(added).length + 16);
}

ArchiveEdits DeleteC(const Document& doc) {
    ArchiveEdits edits;
    edits.removals.push_back(EntryNamed(doc, "ccccDATA"));
    return edits;
}

void CheckCGone(const RewriteArchive& before, const RewriteArchive& after) {
    EXPECT_EQ(EntryNamed(after.doc, "ccccDATA"), NoEntry);
    EXPECT_EQ(after.doc.EntryCount, before.doc.EntryCount - 1);
    // The whole chunk is 30 bytes and its index entry 16, so the file must be 46 bytes shorter.
    EXPECT_EQ(after.bytes().size(), before.bytes().size() - 30 - 16);
    // The tag can be searched for in the whole file because the entry's name spells it in lower
    // case, so only the chunk itself could match.
    EXPECT_EQ(after.bytes().find("CCCC"), std::string::npos);
}

ArchiveEdits DeleteB(const Document& doc) {
    ArchiveEdits edits;
    edits.removals.push_back(EntryNamed(doc, "bbbbRLEi"));
    return edits;
}

// A chunk may go only when no remaining entry lists it. In the AliasSharingB layout bcpyRLEi still
// does, so just the 16 bytes of the index entry disappear and the picture must still decode. In
// the other layouts the chunk goes too.
void CheckBGoneUnlessShared(const RewriteArchive& before, const RewriteArchive& after) {
    EXPECT_EQ(EntryNamed(after.doc, "bbbbRLEi"), NoEntry);
    const int alias = EntryNamed(after.doc, "bcpyRLEi");
    const int64_t chunk = static_cast<int64_t>(ImageOf("bbbb", OldB()).size());
    if (alias != NoEntry) { // the chunk stays for the entry that still names it
        EXPECT_EQ(after.bytes().size(), before.bytes().size() - 16);
        EXPECT_TRUE(test::SamePixels(after.decoded(alias), OldB()));
    } else {
        EXPECT_EQ(static_cast<int64_t>(after.bytes().size()),
                  static_cast<int64_t>(before.bytes().size()) - chunk - 16);
    }
}

// Renames one picture, which carries its name in its header too, and one plain chunk, which does
// not. The entry bcpyRLEi, where present, shares the picture's chunk and so sees the new header
// name; it is therefore in the operation's changed list.
ArchiveEdits RenameB(const Document& doc) {
    ArchiveEdits edits;
    edits.renames.push_back({EntryNamed(doc, "bbbbRLEi"), "zzzzRLEi"});
    edits.renames.push_back({EntryNamed(doc, "ccccDATA"), "yyyyDATA"});
    return edits;
}

void CheckRenamed(const RewriteArchive& before, const RewriteArchive& after) {
    const int b = EntryNamed(after.doc, "zzzzRLEi");
    ASSERT_NE(b, NoEntry);
    EXPECT_EQ(b, EntryNamed(before.doc, "bbbbRLEi")) << "the entry keeps its place";
    EXPECT_EQ(ReadImageHeader(after.archive, after.entry(b).offset).name, "zzzz");
    std::string chunk = ChunkOf(after.bytes(), after.doc, b);
    // The header holds the name in bytes 8 to 11. Putting the old name back must give the old
    // chunk exactly, which shows that nothing else in it moved or changed.
    chunk.replace(8, 4, "bbbb");
    EXPECT_TRUE(chunk == ChunkOf(before.bytes(), before.doc, b)) << "only the name field changes";
    const int c = EntryNamed(after.doc, "yyyyDATA");
    // A chunk that is not a picture has no name to update, so only its index entry may differ.
    EXPECT_TRUE(ChunkOf(after.bytes(), after.doc, c) == ChunkOf(before.bytes(), before.doc, c));
    EXPECT_EQ(after.bytes().size(), before.bytes().size());
}

// The later chunk is listed first on purpose to the effect that edits need not come in file order.
ArchiveEdits ReplaceBothImages(const Document& doc) {
    ArchiveEdits edits;
    edits.replacements.push_back({EntryNamed(doc, "ddddRLEi"), &NewD(), {}});
    edits.replacements.push_back({EntryNamed(doc, "bbbbRLEi"), &NewB(), {}});
    return edits;
}

void CheckBothReplaced(const RewriteArchive&, const RewriteArchive& after) {
    EXPECT_TRUE(test::SamePixels(after.decoded(EntryNamed(after.doc, "bbbbRLEi")), NewB()));
    EXPECT_TRUE(test::SamePixels(after.decoded(EntryNamed(after.doc, "ddddRLEi")), NewD()));
    if (const int alias = EntryNamed(after.doc, "bcpyRLEi"); alias != NoEntry) {
        // Comparing the rows covers offset and length together: an entry that shared the old chunk
        // must share the new one whole, not point at it with the old length.
        EXPECT_EQ(after.entry(alias), after.entry(EntryNamed(after.doc, "bbbbRLEi")));
    }
}

// bbbb (6 x 3) becomes NewPicture (5 x 4) and d (4 x 2) a 2 x 1 picture: the header takes the
// new width and height and keeps every other byte.
ArchiveEdits ReplaceWithOtherSizes(const Document& doc) {
    static const PixelGrid smallD = GridOf({{4, 5}});
    ArchiveEdits edits;
    edits.replacements.push_back({EntryNamed(doc, "bbbbRLEi"), &NewPicture(), {}});
    edits.replacements.push_back({EntryNamed(doc, "ddddRLEi"), &smallD, {}});
    return edits;
}

// Compares the first 26 bytes of each chunk, leaving out two fields that must change: bytes 4 to
// 7, the size, and bytes 20 to 23, the width and height. The latter are checked on their own as
// big-endian 16-bit numbers, so for NewPicture they are 0, 5, 0, 4.
void CheckOtherSizes(const RewriteArchive& before, const RewriteArchive& after) {
    for (const char* name : {"bbbbRLEi", "ddddRLEi"}) {
        const std::string oldHead =
            ChunkOf(before.bytes(), before.doc, EntryNamed(before.doc, name)).substr(0, 26);
        const int entry = EntryNamed(after.doc, name);
        const std::string newHead = ChunkOf(after.bytes(), after.doc, entry).substr(0, 26);
        const PixelGrid pixels = after.decoded(entry);
        const std::string size = test::BigEndian16(static_cast<uint16_t>(pixels.width())) +
                                 test::BigEndian16(static_cast<uint16_t>(pixels.height()));
        EXPECT_EQ(newHead.substr(0, 4) + newHead.substr(8, 12) + newHead.substr(24),
                  oldHead.substr(0, 4) + oldHead.substr(8, 12) + oldHead.substr(24))
            << name;
        EXPECT_TRUE(newHead.substr(20, 4) == size) << name;
    }
    EXPECT_TRUE(test::SamePixels(after.decoded(EntryNamed(after.doc, "bbbbRLEi")), NewPicture()));
    EXPECT_TRUE(test::SamePixels(after.decoded(EntryNamed(after.doc, "ddddRLEi")), GridOf({{4, 5}})));
    if (const int alias = EntryNamed(after.doc, "bcpyRLEi"); alias != NoEntry) {
        EXPECT_EQ(after.entry(alias), after.entry(EntryNamed(after.doc, "bbbbRLEi")));
    }
}

// The four kinds touch different entries, so none conflicts with another: nnnn is added, cccc
// deleted, dddd renamed and bbbb replaced. One addition and one deletion leave the entry count as
// it was.
ArchiveEdits EverythingAtOnce(const Document& doc) {
    ArchiveEdits edits = AddPicture(doc);
    edits.removals.push_back(EntryNamed(doc, "ccccDATA"));
    edits.renames.push_back({EntryNamed(doc, "ddddRLEi"), "eeeeRLEi"});
    edits.replacements.push_back({EntryNamed(doc, "bbbbRLEi"), &NewB(), {}});
    return edits;
}

void CheckEverything(const RewriteArchive& before, const RewriteArchive& after) {
    EXPECT_EQ(after.doc.EntryCount, before.doc.EntryCount);
    EXPECT_EQ(after.doc.EntryNames.back(), "nnnnRLEi");
    EXPECT_TRUE(test::SamePixels(after.decoded(after.doc.EntryCount - 1), NewPicture()));
    EXPECT_TRUE(test::SamePixels(after.decoded(EntryNamed(after.doc, "bbbbRLEi")), NewB()));
    const int e = EntryNamed(after.doc, "eeeeRLEi");
    EXPECT_TRUE(test::SamePixels(after.decoded(e), OldD()));
    EXPECT_EQ(ReadImageHeader(after.archive, after.entry(e).offset).name, "eeee");
}

// Cuts out only the 256 colour records, 2048 bytes, leaving aside the chunk's bytes ahead of them.
std::string RecordsOf(const std::string& bytes, const IndexRow& palette) {
    return bytes.substr(static_cast<size_t>(palette.offset + PaletteColoursOffset), 256 * ColourRecordLength);
}

// Colour records in reverse order, each record's 8 bytes kept whole.
std::string Reversed(const std::string& records) {
    // Record c ends up at place 255 - c, so applying this twice gives the records back.
    // CheckPaletteWork uses that to compare the new records with the old.
    std::string reversed;
    for (int c = 255; c >= 0; --c)
        reversed += records.substr(static_cast<size_t>(c) * ColourRecordLength, ColourRecordLength);
    return reversed;
}

Palette BluePalette() {
    Palette palette{};
    for (int c = 0; c < 256; ++c)
        palette[static_cast<size_t>(c)] = {0, 0, static_cast<uint8_t>(c)};
    return palette;
}

// Rewrites the records of one palette and adds another in the same edit, with a new picture and a
// replaced one beside them. The chunk of pal0CPal keeps its length, but its colours change, so it
// is listed as changed.
ArchiveEdits PaletteWorkAtOnce(const Document& doc) {
    static const std::string reversed =
        Reversed(test::PaletteChunk(test::RampPalette()).substr(PaletteColoursOffset));
    ArchiveEdits edits = AddPicture(doc);
    edits.paletteRecords.push_back({EntryNamed(doc, "pal0CPal"), reversed});
    edits.newPalettes.push_back({"npalCPal", test::PaletteChunk(BluePalette())});
    edits.replacements.push_back({EntryNamed(doc, "bbbbRLEi"), &NewB(), {}});
    return edits;
}

void CheckPaletteWork(const RewriteArchive& before, const RewriteArchive& after) {
    ASSERT_EQ(after.doc.EntryCount, before.doc.EntryCount + 2);
    EXPECT_EQ(after.doc.EntryNames[static_cast<size_t>(after.doc.EntryCount - 2)], "nnnnRLEi");
    EXPECT_EQ(after.doc.EntryNames.back(), "npalCPal") << "new palettes follow new pictures";
    ASSERT_EQ(after.doc.PaletteCount, 2);
    EXPECT_EQ(after.doc.PaletteNames[1], "npalCPal");
    // The colours come from the document rather than from the file, so this fails if the edit
    // writes the new chunk but keeps the old palette table in memory.
    EXPECT_EQ(after.doc.PaletteRGB[1], BluePalette()) << "the palettes are reloaded";
    const int palette = EntryNamed(after.doc, "pal0CPal");
    EXPECT_TRUE(ChunkOf(after.bytes(), after.doc, after.doc.EntryCount - 1) ==
                test::PaletteChunk(BluePalette()));
    EXPECT_TRUE(Reversed(RecordsOf(after.bytes(), after.entry(palette))) ==
                RecordsOf(before.bytes(), before.entry(palette)));
    // After the reversal the first record is the old last one, so colour 0 must now read as the
    // ramp's colour 255.
    EXPECT_EQ(after.doc.PaletteRGB[0][0], test::RampPalette()[255]);
    EXPECT_TRUE(test::SamePixels(after.decoded(EntryNamed(after.doc, "bbbbRLEi")), NewB()));
    EXPECT_TRUE(test::SamePixels(after.decoded(after.doc.EntryCount - 2), NewPicture()));
}

// Raw chunks, which the edits write as they are.
const std::string& LongerC() {
    static const std::string chunk = PlainChunk("CCCC", 50, 'r');
    return chunk;
}
const std::string& SameLengthC() {
    static const std::string chunk = PlainChunk("CCCC", 30, 'q');
    return chunk;
}
// A complete picture chunk whose header already says "bbbb". Raw bytes go in as given, so the name
// and the 5 x 4 size have to be right beforehand for the result to decode.
const std::string& PictureForB() {
    static const std::string chunk = ImageOf("bbbb", NewPicture());
    return chunk;
}
const std::string& Sound() {
    static const std::string chunk = PlainChunk("WAVE", 40, 's');
    return chunk;
}

ArchiveEdits ReplaceCRaw(const Document& doc) {
    ArchiveEdits edits;
    edits.rawReplacements.push_back({EntryNamed(doc, "ccccDATA"), LongerC()});
    return edits;
}

void CheckCReplaced(const RewriteArchive& before, const RewriteArchive& after) {
    EXPECT_TRUE(ChunkOf(after.bytes(), after.doc, EntryNamed(after.doc, "ccccDATA")) == LongerC());
    EXPECT_EQ(after.bytes().size(), before.bytes().size() + 20);
}

ArchiveEdits ReplaceCInPlace(const Document& doc) {
    ArchiveEdits edits;
    edits.rawReplacements.push_back({EntryNamed(doc, "ccccDATA"), SameLengthC()});
    return edits;
}

// With equal lengths no chunk moves, so the whole index table, offsets included, must stay as it
// was. A rewrite that put the chunk elsewhere would pass the byte comparison but fail this one.
void CheckCReplacedInPlace(const RewriteArchive& before, const RewriteArchive& after) {
    const int c = EntryNamed(after.doc, "ccccDATA");
    EXPECT_TRUE(ChunkOf(after.bytes(), after.doc, c) == SameLengthC());
    EXPECT_EQ(after.doc.IndexTable, before.doc.IndexTable) << "every byte keeps its place";
}

ArchiveEdits ReplaceBRaw(const Document& doc) {
    ArchiveEdits edits;
    edits.rawReplacements.push_back({EntryNamed(doc, "bbbbRLEi"), PictureForB()});
    return edits;
}

void CheckBReplacedRaw(const RewriteArchive&, const RewriteArchive& after) {
    const int b = EntryNamed(after.doc, "bbbbRLEi");
    EXPECT_TRUE(ChunkOf(after.bytes(), after.doc, b) == PictureForB());
    EXPECT_TRUE(test::SamePixels(after.decoded(b), NewPicture()));
    if (const int alias = EntryNamed(after.doc, "bcpyRLEi"); alias != NoEntry) {
        EXPECT_EQ(after.entry(alias), after.entry(b)) << "an entry listing the same chunk follows it";
    }
}

ArchiveEdits AddSound(const Document&) {
    ArchiveEdits edits;
    edits.rawAdditions.push_back({"wav0WAVE", Sound()});
    return edits;
}

void CheckSoundAdded(const RewriteArchive& before, const RewriteArchive& after) {
    ASSERT_EQ(after.doc.EntryCount, before.doc.EntryCount + 1);
    EXPECT_EQ(after.doc.EntryNames.back(), "wav0WAVE");
    EXPECT_TRUE(ChunkOf(after.bytes(), after.doc, after.doc.EntryCount - 1) == Sound());
    EXPECT_EQ(after.bytes().size(), before.bytes().size() + Sound().size() + 16);
}

// newOrder lists old entry numbers by their new place: its element k names the entry that goes to
// place k. For four entries this gives 3, 2, 1, 0.
ArchiveEdits Reverse(const Document& doc) {
    ArchiveEdits edits;
    for (int i = doc.EntryCount - 1; i >= 0; --i)
        edits.newOrder.push_back(i);
    return edits;
}

void CheckReversed(const RewriteArchive& before, const RewriteArchive& after) {
    ASSERT_EQ(after.doc.EntryCount, before.doc.EntryCount);
    const int count = before.doc.EntryCount;
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(after.doc.EntryNames[static_cast<size_t>(i)],
                  before.doc.EntryNames[static_cast<size_t>(count - 1 - i)]);
        // The row has to travel with the name. Its offset and length are unchanged, since
        // reordering moves index entries and not chunks.
        EXPECT_EQ(after.entry(i), before.entry(count - 1 - i));
    }
    // Only the index's entries change: every other byte stays where it was.
    const std::string old = before.bytes();
    std::string now = after.bytes();
    ASSERT_EQ(now.size(), old.size());
    const size_t entries = static_cast<size_t>(before.doc.IndexPos - 1 + IndexHeaderLength);
    const size_t length = static_cast<size_t>(IndexEntryLength * count);
    // Puts the old index entries over the new ones, 64 bytes for four entries, and then expects
    // the files to be equal. Any difference left would lie in a chunk, a gap or the index header.
    now.replace(entries, length, old, entries, length);
    EXPECT_TRUE(now == old);
    EXPECT_EQ(after.doc.PaletteNames, before.doc.PaletteNames);
}

// Every kind of new chunk at once: a picture, a raw chunk and a palette take the places and
// the index entries in that order.
ArchiveEdits NewChunksOfEveryKind(const Document& doc) {
    ArchiveEdits edits = PaletteWorkAtOnce(doc);
    // The raw chunk is added to the edits after the palette but still comes before it in the
    // file's index: the kind decides the order, not the sequence of calls.
    edits.rawAdditions.push_back({"wav0WAVE", Sound()});
    return edits;
}

void CheckNewChunksOfEveryKind(const RewriteArchive& before, const RewriteArchive& after) {
    ASSERT_EQ(after.doc.EntryCount, before.doc.EntryCount + 3);
    const int first = before.doc.EntryCount;
    EXPECT_EQ(after.doc.EntryNames[static_cast<size_t>(first)], "nnnnRLEi");
    EXPECT_EQ(after.doc.EntryNames[static_cast<size_t>(first + 1)], "wav0WAVE");
    EXPECT_EQ(after.doc.EntryNames[static_cast<size_t>(first + 2)], "npalCPal");
    EXPECT_TRUE(test::SamePixels(after.decoded(first), NewPicture()));
    EXPECT_TRUE(ChunkOf(after.bytes(), after.doc, first + 1) == Sound());
    EXPECT_TRUE(ChunkOf(after.bytes(), after.doc, first + 2) == test::PaletteChunk(BluePalette()));
    EXPECT_EQ(after.doc.PaletteRGB[1], BluePalette());
}

// The same new chunks, placed by the order among the others: the whole index reversed.
ArchiveEdits NewChunksPlacedByTheOrder(const Document& doc) {
    ArchiveEdits edits = NewChunksOfEveryKind(doc);
    // New entries can be named in newOrder before they exist, by the numbers they would get at the
    // end of the index. With four old entries the picture is 4, the raw chunk 5 and the palette 6,
    // so the order given is 6 down to 0.
    for (int i = doc.EntryCount + 2; i >= 0; --i)
        edits.newOrder.push_back(i);
    return edits;
}

void CheckNewChunksPlaced(const RewriteArchive& before, const RewriteArchive& after) {
    ASSERT_EQ(after.doc.EntryCount, before.doc.EntryCount + 3);
    const std::vector<std::string> front(after.doc.EntryNames.begin(), after.doc.EntryNames.begin() + 3);
    EXPECT_EQ(front, (std::vector<std::string>{"npalCPal", "wav0WAVE", "nnnnRLEi"}));
    EXPECT_TRUE(ChunkOf(after.bytes(), after.doc, 1) == Sound());
    EXPECT_TRUE(test::SamePixels(after.decoded(2), NewPicture()));
    // The three new entries fill places 0 to 2, so the old ones follow from place 3 in reverse:
    // old entry 3 of 4 is at place 3 and old entry 0 at place 6.
    for (int i = 0; i < before.doc.EntryCount; ++i)
        EXPECT_EQ(after.doc.EntryNames[static_cast<size_t>(3 + i)],
                  before.doc.EntryNames[static_cast<size_t>(before.doc.EntryCount - 1 - i)]);
    EXPECT_EQ(after.doc.PaletteRGB[0], BluePalette()) << "palettes are numbered in the new order";
}

// In each row the names are the entries whose bytes may differ, and a missing name makes the
// shared test demand equal bytes. Where bbbb's chunk changes, bcpyRLEi is listed too because it
// may share that chunk. Deletions list nothing: the deleted entry is skipped as not found, while
// an alias of it must keep its bytes.
const Operation Operations[] = {
    {"NewChunksOfEveryKind",
     NewChunksOfEveryKind,
     {"bbbbRLEi", "bcpyRLEi", "pal0CPal"},
     CheckNewChunksOfEveryKind},
    {"NewChunksPlacedByTheOrder",
     NewChunksPlacedByTheOrder,
     {"bbbbRLEi", "bcpyRLEi", "pal0CPal"},
     CheckNewChunksPlaced},
    {"RawReplaceLonger", ReplaceCRaw, {"ccccDATA"}, CheckCReplaced},
    {"RawReplaceInPlace", ReplaceCInPlace, {"ccccDATA"}, CheckCReplacedInPlace},
    {"RawReplaceImage", ReplaceBRaw, {"bbbbRLEi", "bcpyRLEi"}, CheckBReplacedRaw},
    {"RawAdd", AddSound, {}, CheckSoundAdded},
    {"Reorder", Reverse, {}, CheckReversed},
    {"Add", AddPicture, {}, CheckAdded},
    {"DeleteOtherType", DeleteC, {}, CheckCGone},
    {"DeleteImage", DeleteB, {}, CheckBGoneUnlessShared},
    {"Rename", RenameB, {"bbbbRLEi", "bcpyRLEi"}, CheckRenamed},
    {"ReplaceTwoImages", ReplaceBothImages, {"bbbbRLEi", "bcpyRLEi", "ddddRLEi"}, CheckBothReplaced},
    {"ReplaceWithOtherSizes", ReplaceWithOtherSizes, {"bbbbRLEi", "bcpyRLEi", "ddddRLEi"}, CheckOtherSizes},
    {"AllKindsAtOnce", EverythingAtOnce, {"bbbbRLEi", "bcpyRLEi", "ddddRLEi"}, CheckEverything},
    {"PaletteRecordsAndANewPalette",
     PaletteWorkAtOnce,
     {"bbbbRLEi", "bcpyRLEi", "pal0CPal"},
     CheckPaletteWork},
};

// Seven layouts and fifteen operations give 105 tests, named like "Plain_Add". The name function
// is needed because GoogleTest would otherwise only number them.
INSTANTIATE_TEST_SUITE_P(ArchiveEdit, ArchiveEditLayouts,
                         ::testing::Combine(::testing::ValuesIn(Layouts), ::testing::ValuesIn(Operations)),
                         [](const auto& param) {
                             return std::string(std::get<0>(param.param).what) + "_" +
                                    std::get<1>(param.param).what;
                         });

TEST(ArchiveEdit, IndexSizeFieldFollowsTheCountOnlyWhenItHeldTheLength) {
    // Two entries make an index of 10 + 32 = 42 bytes. The field may hold that whole length or 8
    // less, 34, and adding an entry must raise either by 16, to 58 or 50. The value 777 fits
    // neither reading, so it must be left alone.
    for (uint32_t sizeField : {10u + 16 * 2, 2u + 16 * 2, 777u}) {
        ArchiveBuilder builder;
        builder.palette("pal0", test::RampPalette()).chunk("bbbbRLEi", ImageOf("bbbb", OldB()));
        RewriteArchive file(builder.indexSizeField(sizeField).build());
        ArchiveEdits edits = AddPicture(file.doc);
        ApplyArchiveEdits(file.doc, file.archive, edits);
        const uint32_t expected = sizeField == 777u ? 777u : sizeField + 16;
        EXPECT_EQ(file.doc.IndexSizeField, expected) << sizeField;
    }
}

TEST(ArchiveEdit, AnEntryListingTheIndexFollowsItsLengthAndPlace) {
    const std::string plain = Chunks(ArchiveBuilder()).build();
    // The index ends the file in this layout, so its offset is the file's length less 74 bytes for
    // four entries. The two entries added below bring no chunks, so the offset holds for the
    // longer archive as well.
    const auto indexOffset = static_cast<uint32_t>(plain.size() - (IndexHeaderLength + IndexEntryLength * 4));
    // The index grows by the listing entries themselves: 6 entries, 106 bytes.
    RewriteArchive file(Chunks(ArchiveBuilder())
                            .entry("selfIndx", indexOffset, 106)
                            .entry("zeroDATA", indexOffset, 0)
                            .build());
    ArchiveEdits edits = AddPicture(file.doc);
    ApplyArchiveEdits(file.doc, file.archive, edits);
    // Adding the picture moves the index behind the new chunk and lengthens it by 16. The entry
    // that listed the whole index must follow in both, to 122 bytes, while the one of no length
    // follows the place but stays at zero.
    EXPECT_EQ(file.entry(4), (IndexRow{file.doc.IndexPos - 1, 106 + 16}));
    EXPECT_EQ(file.entry(5), (IndexRow{file.doc.IndexPos - 1, 0}));
}

// An entry of no bytes that starts where a picture's chunk does lists none after that
// chunk is replaced, whether by a picture of another size or by bytes as they are.
TEST(ArchiveEdit, AnEmptyEntryAtAReplacedChunkStaysEmpty) {
    // Builds the archive once just to learn where bbbb's chunk starts. The zero-length entry adds
    // only to the index at the end, so the offset is still right in the archive under test.
    const int32_t bOffset = RewriteArchive(Chunks(ArchiveBuilder()).build()).entry(1).offset;
    const std::string replacement = ImageOf("bbbb", NewPicture());
    for (const bool raw : {false, true}) {
        RewriteArchive file(
            Chunks(ArchiveBuilder()).entry("zeroDATA", static_cast<uint32_t>(bOffset), 0).build());
        const int b = EntryNamed(file.doc, "bbbbRLEi");
        const int zero = EntryNamed(file.doc, "zeroDATA");
        ArchiveEdits edits;
        if (raw)
            edits.rawReplacements.push_back({b, replacement});
        else
            edits.replacements.push_back({b, &NewPicture(), {}});
        ApplyArchiveEdits(file.doc, file.archive, edits);
        // The empty entry shares its offset with bbbb but not its length. Treating it as another
        // name for the same chunk would wrongly give it the replacement's length.
        EXPECT_EQ(file.entry(zero).length, 0) << raw;
        EXPECT_EQ(file.entry(b).length, static_cast<int32_t>(replacement.size())) << raw;
        EXPECT_TRUE(test::SamePixels(file.decoded(b), NewPicture())) << raw;
    }
    // An empty entry of its own takes the bytes that replace its none.
    // (The index comes first, and is one entry longer with it.)
    const auto end =
        static_cast<uint32_t>(Chunks(ArchiveBuilder().placeIndex()).build().size() + IndexEntryLength);
    RewriteArchive file(Chunks(ArchiveBuilder().placeIndex()).entry("zeroDATA", end, 0).build());
    const int zero = EntryNamed(file.doc, "zeroDATA");
    const std::string filled = PlainChunk("ZZZZ", 20);
    ArchiveEdits edits;
    edits.rawReplacements.push_back({zero, filled});
    ApplyArchiveEdits(file.doc, file.archive, edits);
    EXPECT_EQ(file.entry(zero).length, 20);
    // Taking the rest of the file from the entry's offset also proves that the 20 bytes are the
    // last ones in it.
    EXPECT_EQ(file.bytes().substr(static_cast<size_t>(file.entry(zero).offset)), filled);
}

TEST(ArchiveEdit, AddedRowsThatSpellIndxAheadOfTheIndexAreEncodedAgain) {
    // The values 73, 110, 100, 120 are the letters "Indx" as bytes, so a row stored literally
    // would spell the index's tag ahead of the real index.
    const PixelGrid spelling = GridOf({{73, 110, 100, 120}, {1, 73, 110, 100}});
    // Makes sure that the usual coding does spell the tag; otherwise the test would pass without
    // touching the case it is for.
    ASSERT_NE(test::RowsOf(spelling).find("Indx"), std::string::npos);
    RewriteArchive file(Chunks(ArchiveBuilder()).build());
    ArchiveEdits edits;
    edits.additions.push_back({"nnnnRLEi", "pal0", &spelling});
    ApplyArchiveEdits(file.doc, file.archive, edits);
    RewriteArchive reopened(file.bytes());
    // Reopening searches for the index afresh, so an equal position shows that the added picture
    // was not mistaken for it, and the pixels must still come out the same.
    EXPECT_EQ(reopened.doc.IndexPos, file.doc.IndexPos);
    EXPECT_TRUE(test::SamePixels(reopened.decoded(reopened.doc.EntryCount - 1), spelling));
}

TEST(ArchiveEdit, RenamingAnEntryWhoseChunkIsReplacedPutsTheNameIntoTheNewHead) {
    RewriteArchive file(Chunks(ArchiveBuilder()).build());
    ArchiveEdits edits;
    const int b = EntryNamed(file.doc, "bbbbRLEi");
    // The grid brings no name of its own, so the header of the new chunk has to take "qqqq" from
    // the rename made in the same edit, not the old "bbbb".
    edits.replacements.push_back({b, &NewB(), {}});
    edits.renames.push_back({b, "qqqqRLEi"});
    ApplyArchiveEdits(file.doc, file.archive, edits);
    EXPECT_EQ(ReadImageHeader(file.archive, file.entry(b).offset).name, "qqqq");
    EXPECT_TRUE(test::SamePixels(file.decoded(b), NewB()));
}

TEST(ArchiveEdit, SwappingTwoNamesIsAllowed) {
    RewriteArchive file(Chunks(ArchiveBuilder()).build());
    const int b = EntryNamed(file.doc, "bbbbRLEi");
    const int d = EntryNamed(file.doc, "ddddRLEi");
    ArchiveEdits edits;
    // Each new name is in use before the edit, but by an entry that gives it up in the same edit.
    // Names must therefore be judged by the state after all the renames, not one at a time.
    edits.renames = {{b, "ddddRLEi"}, {d, "bbbbRLEi"}};
    ApplyArchiveEdits(file.doc, file.archive, edits);
    EXPECT_EQ(file.doc.EntryNames[static_cast<size_t>(b)], "ddddRLEi");
    EXPECT_EQ(file.doc.EntryNames[static_cast<size_t>(d)], "bbbbRLEi");
}

TEST(ArchiveEdit, DeletingADamagedEntryLeavesItsBytesAndMendsTheArchive) {
    // The entry claims bytes 5000 to 5099, which lie past the end of this small file, so loading
    // marks it as damaged. Having no bytes to remove, its deletion shortens the file by its index
    // entry alone.
    RewriteArchive file(Chunks(ArchiveBuilder()).entry("brokRLEi", 5000, 100).build());
    ASSERT_EQ(file.doc.DamagedEntries.size(), 1u);
    ArchiveEdits edits;
    edits.removals.push_back(EntryNamed(file.doc, "brokRLEi"));
    ApplyArchiveEdits(file.doc, file.archive, edits);
    EXPECT_TRUE(file.doc.DamagedEntries.empty());
    EXPECT_EQ(file.bytes().size(), file.original.size() - 16);
}

TEST(ArchiveEdit, PalettesAreReloadedWhenEntriesChange) {
    RewriteArchive file(Chunks(ArchiveBuilder()).palette("pal1", test::RampPalette()).build());
    ASSERT_EQ(file.doc.PaletteCount, 2);
    ArchiveEdits edits;
    // Removing the first palette makes pal1CPal palette 0, so the document's palette tables have
    // to be built again instead of keeping their old numbering.
    edits.removals.push_back(EntryNamed(file.doc, "pal0CPal"));
    ApplyArchiveEdits(file.doc, file.archive, edits);
    EXPECT_EQ(file.doc.PaletteCount, 1);
    EXPECT_EQ(file.doc.PaletteNames, (std::vector<std::string>{"pal1CPal", ""}));
}

// Refusals: one DatError whose message says why; the archive untouched and open.
struct RefusalCase {
    const char* what;
    std::function<std::string()> archive;
    std::function<ArchiveEdits(const Document&)> edits;
    // Only a part of the message is matched, enough to tell that the edit was refused for the
    // intended reason and not by some other check.
    std::string messagePart;
};

class ArchiveEditRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Expects a DatError that gives both the reason and the fact that nothing was written. If no error
// comes, FAIL() ends the test. Afterwards the file's bytes, its folder, the open archive and the
// index table must all be as before, so the caller can go on working with them.
TEST_P(ArchiveEditRefusal, LeavesTheArchiveAsItWas) {
    const RefusalCase& c = GetParam();
    RewriteArchive file(c.archive());
    const Document before = file.doc;
    try {
        ApplyArchiveEdits(file.doc, file.archive, c.edits(file.doc));
        FAIL() << "rewritten";
    } catch (const DatError& error) {
        EXPECT_NE(std::string(error.what()).find(c.messagePart), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("nothing was written"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(file.bytes() == file.original);
    EXPECT_TRUE(file.strayFiles().empty());
    EXPECT_TRUE(file.archive.isOpen());
    EXPECT_EQ(file.doc.IndexTable, before.IndexTable);
}

std::string PlainArchive() {
    return Chunks(ArchiveBuilder()).build();
}
std::string VersArchive() {
    return Chunks(ArchiveBuilder().head(std::string("Vers\0\0\0\5abcde", 13))).build();
}

ArchiveEdits Add(const std::string& name) {
    ArchiveEdits edits;
    edits.additions.push_back({name, "pal0", &NewPicture()});
    return edits;
}

ArchiveEdits Rename(const Document& doc, const std::string& from, const std::string& to) {
    ArchiveEdits edits;
    edits.renames.push_back({EntryNamed(doc, from), to});
    return edits;
}

// An unknown name would put NoEntry into the removals, so the cases must name an entry that their
// archive holds.
ArchiveEdits Delete(const Document& doc, const std::string& name) {
    ArchiveEdits edits;
    edits.removals.push_back(EntryNamed(doc, name));
    return edits;
}

// An archive at the entry limit: one small chunk listed 32767 times.
std::string FullArchive() {
    ArchiveBuilder builder;
    builder.chunk("e000DATA", PlainChunk("DATA", 8));
    // The extra entries all share one name and list the first chunk again, so the file reaches
    // 32767 entries with hardly any data. Repeated names are accepted in an archive that is
    // loaded, though an edit may not add one.
    for (int i = 1; i < MaxEntryCount; ++i)
        builder.entry("e001DATA", 13, 8);
    return builder.build();
}

INSTANTIATE_TEST_SUITE_P(
    ArchiveEdit, ArchiveEditRefusal,
    ::testing::Values(
        RefusalCase{"AddTakenName", PlainArchive, [](const Document&) { return Add("ccccDATA"); },
                    "is taken"},
        RefusalCase{"AddTwiceTheSameName", PlainArchive,
                    [](const Document&) {
                        ArchiveEdits edits = Add("nnnnRLEi");
                        // Neither name is in the archive yet, so the clash is between the two
                        // additions themselves.
                        edits.additions.push_back(edits.additions[0]);
                        return edits;
                    },
                    "is taken"},
        RefusalCase{"AddShortName", PlainArchive, [](const Document&) { return Add("nnnn"); },
                    "8 characters"},
        RefusalCase{"AddBeyondTheEntryLimit", FullArchive, [](const Document&) { return Add("nnnnRLEi"); },
                    "at most 32767"},
        RefusalCase{"AddNameSpellingIndxAheadOfTheIndex", PlainArchive,
                    [](const Document&) { return Add("IndxRLEi"); }, "IndxRLEi"},
        RefusalCase{"AddNameSpellingIndxAfterTheIndexOfAVersArchive", VersArchive,
                    [](const Document&) { return Add("aIndxRLE"); }, "aIndxRLE"},
        RefusalCase{"RenameToTakenName", PlainArchive,
                    [](const Document& doc) { return Rename(doc, "bbbbRLEi", "ddddRLEi"); }, "is taken"},
        RefusalCase{"RenameSpellingIndx", PlainArchive,
                    [](const Document& doc) { return Rename(doc, "bbbbRLEi", "IndxRLEi"); }, "IndxRLEi"},
        RefusalCase{"DeleteTheIndex",
                    [] {
                        ArchiveBuilder builder = Chunks(ArchiveBuilder());
                        const size_t indexOffset = Chunks(ArchiveBuilder()).build().size() -
                                                   (IndexHeaderLength + IndexEntryLength * 4);
                        // The index lists itself; with the extra entry it is 16 bytes longer.
                        return builder.entry("indxIndx", static_cast<uint32_t>(indexOffset), 90).build();
                    },
                    [](const Document& doc) { return Delete(doc, "indxIndx"); },
                    "the index cannot be deleted"},
        RefusalCase{"DeleteAChunkAnotherReachesInto",
                    [] { return Chunks(ArchiveBuilder()).entry("wideDATA", 13, 2200).build(); },
                    [](const Document& doc) { return Delete(doc, "bbbbRLEi"); },
                    "overlaps the chunk of wideDATA"},
        RefusalCase{
            "DeleteTheVersChunk",
            [] {
                // With an empty head this chunk starts the file, where the other version archives
                // have their "Vers" head.
                return Chunks(ArchiveBuilder().head("").chunk("vvvvVers", PlainChunk("Vers", 12))).build();
            },
            [](const Document& doc) { return Delete(doc, "vvvvVers"); }, "how the index is found"},
        RefusalCase{"DeleteBringsIndxTogether",
                    [] {
                        std::string a = PlainChunk("AAAA", 20);
                        // The first chunk ends in "In" and the third starts with "dx". Only the 12
                        // bytes of bbbbDATA keep them apart, so deleting it would join them to
                        // "Indx" although neither chunk spells that on its own.
                        a.replace(18, 2, "In");
                        return ArchiveBuilder()
                            .chunk("aaaaDATA", a)
                            .chunk("bbbbDATA", PlainChunk("BBBB", 12))
                            .chunk("ccccDATA", "dx" + PlainChunk("CCCC", 18).substr(2))
                            .build();
                    },
                    [](const Document& doc) { return Delete(doc, "bbbbDATA"); }, "deleting bbbbDATA"},
        RefusalCase{"ReplaceAndDeleteOneEntry", PlainArchive,
                    [](const Document& doc) {
                        ArchiveEdits edits = Delete(doc, "bbbbRLEi");
                        edits.renames.push_back({EntryNamed(doc, "bbbbRLEi"), "xxxxRLEi"});
                        return edits;
                    },
                    "deleted and renamed"},
        RefusalCase{"ReplaceLargerThanAnImageCanBe", PlainArchive,
                    [](const Document& doc) {
                        // One pixel wider than the largest side, 32767. It is static because the
                        // edit keeps a pointer to it after the function returns.
                        static const PixelGrid wide(MaxImageSide + 1, 1, 0);
                        ArchiveEdits edits;
                        edits.replacements.push_back({EntryNamed(doc, "bbbbRLEi"), &wide, {}});
                        return edits;
                    },
                    "32768 x 1"},
        RefusalCase{"DamagedEntryNotDeleted",
                    [] { return Chunks(ArchiveBuilder()).entry("brokRLEi", 5000, 100).build(); },
                    [](const Document& doc) { return Rename(doc, "bbbbRLEi", "xxxxRLEi"); }, "past the end"},
        RefusalCase{"EntryNumberOutOfRange", PlainArchive,
                    [](const Document&) {
                        ArchiveEdits edits;
                        // Entry numbers count from zero here but from one in the message, so 8 is
                        // reported as entry 9.
                        edits.removals.push_back(8); // the ninth
                        return edits;
                    },
                    "no entry 9"},
        RefusalCase{"PaletteRecordsOfAPicture", PlainArchive,
                    [](const Document& doc) {
                        ArchiveEdits edits;
                        // The records have the right length, so the refusal can only come from the
                        // entry being a picture and not a palette.
                        edits.paletteRecords.push_back(
                            {EntryNamed(doc, "bbbbRLEi"), std::string(256 * ColourRecordLength, '\0')});
                        return edits;
                    },
                    "not a whole \"CPal\" chunk"},
        RefusalCase{"PaletteRecordsSpellingIndxAheadOfTheIndex", PlainArchive,
                    [](const Document& doc) {
                        // The first record's red and green bytes meet the first field's "In".
                        std::string records(256 * ColourRecordLength, '\0');
                        records.replace(0, 4, "Indx");
                        ArchiveEdits edits;
                        edits.paletteRecords.push_back({EntryNamed(doc, "pal0CPal"), records});
                        return edits;
                    },
                    "new colours of pal0CPal"},
        RefusalCase{"NewPaletteThatIsNoPaletteChunk", PlainArchive,
                    [](const Document&) {
                        ArchiveEdits edits;
                        // The tag is right, but 100 bytes cannot hold the 2048 bytes of 256 colour
                        // records.
                        edits.newPalettes.push_back({"npalCPal", PlainChunk("CPal", 100)});
                        return edits;
                    },
                    "not a whole \"CPal\" chunk"},
        RefusalCase{"RawChunkSpellingIndxAheadOfTheIndex", PlainArchive,
                    [](const Document& doc) {
                        // The chunk is well formed, with a size of 8 for its 8 bytes, so the four
                        // letters in its middle are the reason for the refusal.
                        static const std::string chunk = "CCCC" + test::BigEndian32(8) + "abIndxcd";
                        ArchiveEdits edits;
                        edits.rawReplacements.push_back({EntryNamed(doc, "ccccDATA"), chunk});
                        return edits;
                    },
                    "ccccDATA would spell \"Indx\""},
        RefusalCase{"RawChunkForEntriesListingItWithOtherLengths",
                    [] {
                        ArchiveBuilder builder = Chunks(ArchiveBuilder());
                        // This entry starts where bbbb's chunk does but lists only its first 26
                        // bytes. After a raw replacement there is no telling which length it
                        // should have, so the edit has to be refused.
                        builder.entry(
                            "bpfxRLEi",
                            13 + static_cast<uint32_t>(test::PaletteChunk(test::RampPalette()).size()), 26);
                        return builder.build();
                    },
                    [](const Document& doc) {
                        ArchiveEdits edits;
                        edits.rawReplacements.push_back({EntryNamed(doc, "bbbbRLEi"), LongerC()});
                        return edits;
                    },
                    "different lengths"},
        RefusalCase{"RawChunkAndRenameOfOneChunk", PlainArchive,
                    [](const Document& doc) {
                        // Renaming would write a new name into the picture's header, while a raw
                        // chunk must go in exactly as given. The two demands on one chunk cannot
                        // both be met.
                        ArchiveEdits edits = Rename(doc, "bbbbRLEi", "zzzzRLEi");
                        edits.rawReplacements.push_back({EntryNamed(doc, "bbbbRLEi"), PictureForB()});
                        return edits;
                    },
                    "renamed at once"},
        RefusalCase{"RawAddTakenName", PlainArchive,
                    [](const Document&) {
                        ArchiveEdits edits;
                        edits.rawAdditions.push_back({"ccccDATA", Sound()});
                        return edits;
                    },
                    "is taken"},
        RefusalCase{"NewOrderListingAnEntryTwice", PlainArchive,
                    [](const Document& doc) {
                        ArchiveEdits edits = Reverse(doc);
                        // Turns 3, 2, 1, 0 into 3, 2, 1, 3. The count is still right, so a check
                        // of the length alone would miss that entry 3 appears twice and entry 0
                        // not at all.
                        edits.newOrder.back() = edits.newOrder.front();
                        return edits;
                    },
                    "every entry once"}),
    [](const auto& param) { return std::string(param.param.what); });

} // namespace
} // namespace dat
