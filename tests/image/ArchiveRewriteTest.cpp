/*
 * Exercises replacing one image chunk inside an archive file on disk. A test builds a small
 * archive in memory, opens it through a document and a channel, saves a new picture by name or by
 * entry number, and then compares the file's bytes with the old ones. A successful save must
 * splice the chunk in place, shift what lies behind it and patch the index, while a refusal must
 * leave the file byte for byte as it was. The later tests hand over row records encoded
 * beforehand, and check pictures whose codes would imitate the index tag. Offsets in the index
 * rows count from 0, but IndexPos counts from 1, which is why 1 is subtracted before it is used on
 * a string.
 */
#include "image/ArchiveRewrite.h"
#include "image/SaveImage.h"

#include "RewriteTestSupport.h"
#include "archive/Format.h"
#include "host/DatError.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

namespace dat {
namespace {

using test::ArchiveBuilder;
using test::BigEndian32;
using test::Bytes;
using test::GridFrom;
using test::PlainChunk;
using test::RewriteArchive;

// Ten pixels 1..10 (plus shift): one literal group, 13 bytes with the row length.
int literalPixel(int x, int shift) {
    return x + shift;
}

// The old image: 10 x 6, 74 bytes of rows (five literal rows, one row of 9 bytes).
PixelGrid OldImage() {
    // The grid callbacks count columns and rows from 1, hence the x - 1 into the array. Row 6
    // takes 2 length bytes, 2 for the run of five 5s, 3 for the group 1 2 and 2 for the run of
    // three 3s: 9 bytes, and 5 * 13 + 9 = 74.
    return GridFrom(10, 6, [](int x, int y) {
        return y < 6 ? literalPixel(x, 0) : std::array{5, 5, 5, 5, 5, 1, 2, 3, 3, 3}[x - 1];
    });
}
// 80 bytes of rows: the last row holds an escape run between two groups.
PixelGrid LongerImage() {
    // Row 6 costs 2 length bytes, 6 for the group 1 to 5, 2 for the escape run of the single 255
    // and 5 for the group 6 to 9, so 15 bytes and 5 * 13 + 15 = 80 in total.
    return GridFrom(10, 6, [](int x, int y) {
        return y < 6 ? literalPixel(x, 20) : std::array{1, 2, 3, 4, 5, 255, 6, 7, 8, 9}[x - 1];
    });
}
// 74 bytes of rows again, other pixels.
PixelGrid SameLengthImage() {
    // Row 6 has the same pattern of runs and singles as in the old image, so the length stays at 9
    // bytes while the pixels differ from the old ones in all six rows.
    return GridFrom(10, 6, [](int x, int y) {
        return y < 6 ? literalPixel(x, 10) : std::array{6, 6, 6, 6, 6, 2, 3, 4, 4, 4}[x - 1];
    });
}
// 68 bytes of rows.
PixelGrid ShorterImage() {
    // Four literal rows give 52 bytes, row 5 gives 9, and row 6 gives 7 (length, the group 1 2,
    // one run of eight 1s), which makes 68, six fewer than the old image.
    return GridFrom(10, 6, [](int x, int y) {
        if (y < 5)
            return literalPixel(x, 30);
        if (y == 5)
            return std::array{5, 5, 5, 5, 5, 1, 2, 3, 3, 3}[x - 1];
        return std::array{1, 2, 1, 1, 1, 1, 1, 1, 1, 1}[x - 1];
    });
}

// The chunk is 100 bytes long: 26 bytes ahead of the rows and 74 bytes of rows. The offsets
// written out in the tests below depend on this length.
std::string ImageB() {
    return test::ImageChunk("bbbb", "pal0", 10, 6, test::RowsOf(OldImage()));
}

// The new file must be the old one with [chunkOffset, chunkOffset + oldLength) replaced
// by newLength bytes; only the offset and length fields of the index entries may differ
// elsewhere.
void ExpectSplice(const std::string& before, const std::string& after, int64_t chunkOffset, int64_t oldLength,
                  int64_t newLength, int64_t oldIndexOffset, int entryCount) {
    // Signed, since the chunk may shrink: a save from 100 to 94 bytes gives -6, and the file must
    // become that much shorter.
    const int64_t diff = newLength - oldLength;
    ASSERT_EQ(static_cast<int64_t>(after.size()), static_cast<int64_t>(before.size()) + diff);
    std::string oldBytes = before;
    std::string newBytes = after;
    // The index moves only when it lies behind the chunk. With the index at 213 and the chunk at
    // 53, growth by 6 puts it at 219; an index ahead of the chunk keeps its place.
    const int64_t newIndexOffset = oldIndexOffset > chunkOffset ? oldIndexOffset + diff : oldIndexOffset;
    for (int i = 0; i < entryCount; ++i) {
        // An index has a 10-byte header and 16-byte entries, each an 8-byte name followed by
        // offset and length. Both copies get the same filler over those last 8 bytes, so names and
        // header are still compared. For entry 1 of an index at 213 the filler starts at 213 + 10
        // + 16 + 8 = 247.
        oldBytes.replace(static_cast<size_t>(oldIndexOffset + 10 + 16 * i + 8), 8, 8, '#');
        newBytes.replace(static_cast<size_t>(newIndexOffset + 10 + 16 * i + 8), 8, 8, '#');
    }
    const auto a = static_cast<size_t>(chunkOffset);
    // The masked index falls into this part or into the one after the chunk, depending on where
    // the archive keeps it, so both comparisons are needed to cover it.
    EXPECT_EQ(newBytes.substr(0, a), oldBytes.substr(0, a)) << "bytes before the chunk";
    EXPECT_EQ(newBytes.substr(a + static_cast<size_t>(newLength)),
              oldBytes.substr(a + static_cast<size_t>(oldLength)))
        << "bytes after the chunk";
}

// Follows one save through the whole file with literal offsets. The old layout is a 13-byte head,
// A at 13, B at 53, C at 153 and the index at 213, whose 10 + 3 * 16 bytes end the file at 271.
TEST(ArchiveRewrite, WorkedRewriteGrowsTheFileBySixBytes) {
    // These two lengths carry the arithmetic below, so an encoder that packs rows differently
    // stops the test here instead of failing at some offset later.
    ASSERT_EQ(test::RowsOf(OldImage()).size(), 74u);
    ASSERT_EQ(test::RowsOf(LongerImage()).size(), 80u);
    const std::string old = ArchiveBuilder()
                                .chunk("aaaaDATA", PlainChunk("AAAA", 40))
                                .chunk("bbbbRLEi", ImageB())
                                .chunk("ccccDATA", PlainChunk("CCCC", 60))
                                .build();
    ASSERT_EQ(old.size(), 271u);
    RewriteArchive file(old);

    ASSERT_TRUE(test::SaveNamed(file.doc, file.archive, "bbbb", LongerImage()));

    const std::string now = file.bytes();
    ASSERT_EQ(now.size(), 277u);
    EXPECT_EQ(now.substr(53, 4), "RLEi");
    // The size field leaves out the tag and itself: a chunk of 26 + 80 = 106 bytes stores 98.
    EXPECT_EQ(now.substr(57, 4), BigEndian32(98));
    EXPECT_EQ(now.substr(61, 18), old.substr(61, 18)) << "name to extra copied";
    EXPECT_EQ(now.substr(79, 80), test::RowsOf(LongerImage()));
    EXPECT_EQ(now.substr(159, 60), old.substr(153, 60)) << "C moved by 6";
    EXPECT_EQ(now.substr(219, 10), old.substr(213, 10)) << "index header copied";
    // The index now starts at 219 and its entries at 229, one every 16 bytes, so these three reads
    // pick out just the names.
    EXPECT_EQ(now.substr(229, 8) + now.substr(245, 8) + now.substr(261, 8), "aaaaDATAbbbbRLEiccccDATA");
    // Counted from 1: the index tag starts at byte offset 219.
    EXPECT_EQ(file.doc.IndexPos, 220);
    // The document in memory must match the new file without being loaded again. A keeps its row,
    // B changes only its length, and C changes only its offset.
    EXPECT_EQ(file.doc.IndexTable, (std::vector<IndexRow>{{13, 40}, {53, 106}, {159, 60}}));
    EXPECT_TRUE(test::SamePixels(file.decoded(1), LongerImage()));
    EXPECT_TRUE(file.strayFiles().empty());
}

// One successful save. The new index is spelled out by hand, so the test does not derive its
// expectation from the code it checks.
struct SpliceCase {
    const char* what;
    // A function, so that the archive is put together when the test body runs and not while the
    // case table is being made.
    std::function<ArchiveBuilder()> archive;
    std::string secondaryName;
    std::function<PixelGrid()> grid;
    int target;                     // counted from 1, as the index lists the entries
    std::vector<IndexRow> newIndex; // rows 1..EntryCount
};

class Splice : public ::testing::TestWithParam<SpliceCase> {};

// Compares the file with its old bytes through ExpectSplice, then checks the document's own table
// and names, and finally decodes the picture from the file at the offset the new index gives.
TEST_P(Splice, KeepsEveryByteOutsideTheChunkAndPatchesTheIndex) {
    const SpliceCase& c = GetParam();
    RewriteArchive file(c.archive().build());
    // A copy, because the save updates file.doc and the old offsets are still needed afterwards.
    const Document before = file.doc;

    ASSERT_TRUE(test::SaveNamed(file.doc, file.archive, c.secondaryName, c.grid()));

    const IndexRow oldRow = before.IndexTable[static_cast<size_t>(c.target - 1)];
    // The new length comes from the expected row, so a chunk of another length fails the size
    // check in ExpectSplice.
    const int64_t newLength = c.newIndex[static_cast<size_t>(c.target - 1)].length;
    ExpectSplice(file.original, file.bytes(), oldRow.offset, oldRow.length, newLength, before.IndexPos - 1,
                 before.EntryCount);
    const std::vector<IndexRow>& expected = c.newIndex;
    EXPECT_EQ(file.doc.IndexTable, expected);
    EXPECT_EQ(file.doc.EntryNames, before.EntryNames);
    EXPECT_TRUE(test::SamePixels(
        DecodeImage(file.archive, expected[static_cast<size_t>(c.target - 1)].offset).pixels, c.grid()));
}

// The usual archive: A at 13 with 40 bytes, B at 53 with 100, C at 153 with 60, the index at 213.
// Many literals below, such as 57 for B's size field, are only right for this layout.
ArchiveBuilder Abc() {
    return ArchiveBuilder()
        .chunk("aaaaDATA", PlainChunk("AAAA", 40))
        .chunk("bbbbRLEi", ImageB())
        .chunk("ccccDATA", PlainChunk("CCCC", 60));
}

// The names "bbbb" and "bbbbRLEi" reach the same entry. The last case adds a fourth entry over B's
// bytes, 53 to 153; since it describes the same chunk, its length has to change to 106 along with
// B's.
INSTANTIATE_TEST_SUITE_P(
    ArchiveRewrite, Splice,
    ::testing::Values(
        SpliceCase{"EqualLength", Abc, "bbbb", SameLengthImage, 2, {{13, 40}, {53, 100}, {153, 60}}},
        SpliceCase{"SixShorter", Abc, "bbbb", ShorterImage, 2, {{13, 40}, {53, 94}, {147, 60}}},
        SpliceCase{"EightCharacterName", Abc, "bbbbRLEi", LongerImage, 2, {{13, 40}, {53, 106}, {159, 60}}},
        SpliceCase{
            "TargetLastBeforeIndex",
            [] {
                // Nothing but the index follows the chunk, so no other row changes and the index
                // itself is what moves by 6.
                return ArchiveBuilder().chunk("aaaaDATA", PlainChunk("AAAA", 40)).chunk("bbbbRLEi", ImageB());
            },
            "bbbb",
            LongerImage,
            2,
            {{13, 40}, {53, 106}}},
        SpliceCase{"IndexBeforeTarget",
                   [] {
                       // The index sits at 53 and takes 10 + 3 * 16 = 58 bytes, which puts B at
                       // 111. It must be patched where it stands, while C behind B goes from 211
                       // to 217.
                       return ArchiveBuilder()
                           .chunk("aaaaDATA", PlainChunk("AAAA", 40))
                           .placeIndex()
                           .chunk("bbbbRLEi", ImageB())
                           .chunk("ccccDATA", PlainChunk("CCCC", 60));
                   },
                   "bbbb",
                   LongerImage,
                   2,
                   {{13, 40}, {111, 106}, {217, 60}}},
        SpliceCase{"FortyByteHead",
                   [] { return Abc().head(std::string(40, 'h')); },
                   "bbbb",
                   LongerImage,
                   2,
                   {{40, 40}, {80, 106}, {186, 60}}},
        SpliceCase{"GapBytesKept",
                   [] {
                       // Bytes that no entry covers have to survive and move too. The 6-byte gap
                       // puts B at 59, and C goes from 59 + 100 + 3 = 162 to 168.
                       return ArchiveBuilder()
                           .chunk("aaaaDATA", PlainChunk("AAAA", 40))
                           .gap("gapgap")
                           .chunk("bbbbRLEi", ImageB())
                           .gap("GAP")
                           .chunk("ccccDATA", PlainChunk("CCCC", 60))
                           .gap("tail");
                   },
                   "bbbb",
                   LongerImage,
                   2,
                   {{13, 40}, {59, 106}, {168, 60}}},
        SpliceCase{"LaterOfTwoNamesakes",
                   [] {
                       // With two entries of one name the later one is replaced: the first stays
                       // at 53 with 100 bytes, the second at 153 grows, and C moves from 253 to
                       // 259.
                       return ArchiveBuilder()
                           .chunk("aaaaDATA", PlainChunk("AAAA", 40))
                           .chunk("bbbbRLEi", ImageB())
                           .chunk("bbbbRLEi", ImageB())
                           .chunk("ccccDATA", PlainChunk("CCCC", 60));
                   },
                   "bbbb",
                   LongerImage,
                   3,
                   {{13, 40}, {53, 100}, {153, 106}, {259, 60}}},
        SpliceCase{"EntrySharingTheChunkGetsTheNewLength",
                   [] { return Abc().entry("bbbbCOPY", 53, 100); },
                   "bbbb",
                   LongerImage,
                   2,
                   {{13, 40}, {53, 106}, {159, 60}, {53, 106}}}),
    [](const auto& param) { return std::string(param.param.what); });

// A name that is not found is reported by a false return, unlike the refusals below, which throw.
TEST(ArchiveRewrite, NameThatMatchesNothingWritesNothing) {
    RewriteArchive file(Abc().build());
    EXPECT_FALSE(test::SaveNamed(file.doc, file.archive, "zzzz", LongerImage()));
    EXPECT_FALSE(test::SaveNamed(file.doc, file.archive, "bbbbRLE", LongerImage())); // completed: bbbbRLERLEi
    EXPECT_EQ(file.bytes(), file.original);
}

// Refusals: one DatError whose message says why, and the archive untouched and open.
struct RefusalCase {
    const char* what;
    // Returns finished bytes and not a builder, so a case can damage a field after the archive has
    // been built.
    std::function<std::string()> archive;
    std::string secondaryName;
    std::function<PixelGrid()> grid;
    // Each of these has to occur somewhere in the message; the rest of the wording is free to
    // change.
    std::vector<std::string> messageParts;
};

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, LeavesTheArchiveAsItWas) {
    const RefusalCase& c = GetParam();
    RewriteArchive file(c.archive());
    // Caught by hand because the message is examined. FAIL is reached when the save returns at
    // all, with true or false, and it ends the test at once.
    try {
        test::SaveNamed(file.doc, file.archive, c.secondaryName, c.grid());
        FAIL() << "saved";
    } catch (const DatError& error) {
        for (const std::string& part : c.messageParts)
            EXPECT_NE(std::string(error.what()).find(part), std::string::npos) << error.what();
    }
    EXPECT_EQ(file.bytes(), file.original);
    // A refused save may not leave a scratch file next to the archive.
    EXPECT_TRUE(file.strayFiles().empty());
    EXPECT_TRUE(file.archive.isOpen());
}

// The damaged entry points at bytes 200 to 700 of a 287-byte file and is not the one being saved,
// yet it stops the save. The entry "ddddRLEi" is named like an image but covers A's plain chunk,
// so the name alone is not enough.
INSTANTIATE_TEST_SUITE_P(
    ArchiveRewrite, Refusal,
    ::testing::Values(RefusalCase{"LargerThanAnImageCanBe",
                                  [] { return Abc().build(); },
                                  "bbbb",
                                  [] { return GridFrom(MaxImageSide + 1, 1, [](int, int) { return 1; }); },
                                  {"ART.DAT", "32768 x 1", "larger than an image can be"}},
                      RefusalCase{"NotAnImageEntry",
                                  [] { return Abc().build(); },
                                  "aaaaDATA",
                                  LongerImage,
                                  {"aaaaDATA", "not an image"}},
                      RefusalCase{"ImageNameOnAnotherChunk",
                                  [] { return Abc().entry("ddddRLEi", 13, 40).build(); },
                                  "dddd",
                                  LongerImage,
                                  {"not an image"}},
                      RefusalCase{"DamagedEntry",
                                  [] { return Abc().entry("eeeeRLEi", 200, 500).build(); },
                                  "bbbb",
                                  LongerImage,
                                  {"past the end"}},
                      RefusalCase{"ChunkSizeRunsPastTheEnd",
                                  [] {
                                      std::string bytes = Abc().build();
                                      // The index still gives the right 100 bytes for B; only the
                                      // chunk's own field, at 53 + 4, disagrees with the file.
                                      bytes.replace(57, 4, BigEndian32(5000)); // B's size field
                                      return bytes;
                                  },
                                  "bbbb",
                                  LongerImage,
                                  {"runs past the end"}},
                      RefusalCase{"ChunkSizeReachesIntoTheNextChunk",
                                  [] {
                                      std::string bytes = Abc().build();
                                      // The true value is 92. With 100 the chunk would end at 161,
                                      // while C starts at 153.
                                      bytes.replace(57, 4, BigEndian32(100)); // 108 bytes: into C
                                      return bytes;
                                  },
                                  "bbbb",
                                  LongerImage,
                                  {"overlaps the chunk of ccccDATA"}},
                      RefusalCase{"ChunkSizeReachesIntoTheIndex",
                                  [] {
                                      // Without C the index itself starts at 153, so the same
                                      // false size now reaches into the index and calls for a
                                      // different message.
                                      std::string bytes = ArchiveBuilder()
                                                              .chunk("aaaaDATA", PlainChunk("AAAA", 40))
                                                              .chunk("bbbbRLEi", ImageB())
                                                              .build();
                                      bytes.replace(57, 4, BigEndian32(100));
                                      return bytes;
                                  },
                                  "bbbb",
                                  LongerImage,
                                  {"overlaps the index"}}),
    [](const auto& param) { return std::string(param.param.what); });

// Uses a document that was never loaded and a channel that was never opened: the call must answer
// with a DatError and not with a false return.
TEST(ArchiveRewrite, NoArchiveOpenWritesNothing) {
    Document doc;
    FileChannel closed;
    EXPECT_THROW(SaveImage(doc, closed, 2, LongerImage()), DatError);
}

TEST(ArchiveRewrite, ReadOnlyChannelWritesNothing) {
    RewriteArchive file(Abc().build());
    // Opens the same file again without write access. The document stays valid, so the channel is
    // the only reason for the refusal.
    file.archive.openExisting(file.path);
    EXPECT_THROW(test::SaveNamed(file.doc, file.archive, "bbbb", LongerImage()), DatError);
    EXPECT_EQ(file.bytes(), file.original);
}

// Rows that spell "Indx" ahead of the index would make the forward search stop there.
struct TrapCase {
    const char* what;
    bool versionHead;
    // Puts the index ahead of the image chunk, so the imitation tag lies behind the real one.
    bool indexFirst;
    std::function<PixelGrid()> grid;
};

class IndxTrap : public ::testing::TestWithParam<TrapCase> {};

// Saves a picture whose plain encoding contains the index tag, then opens the resulting bytes as a
// fresh archive, which has to search for the index again. Names and pixels only come out right if
// that search reached the true index.
TEST_P(IndxTrap, SavedArchiveStillFindsItsIndex) {
    const TrapCase& c = GetParam();
    const PixelGrid grid = c.grid();
    // Guards the case itself: if the encoder stopped producing the tag for this picture, the rest
    // would pass without testing anything.
    ASSERT_NE(test::RowsOf(grid).find("Indx"), std::string::npos) << "the plain encoding must spell it";
    // The old picture has the same size but is all 7s, so the archive can be loaded before the
    // save.
    const PixelGrid old = GridFrom(grid.width(), grid.height(), [](int, int) { return 7; });
    ArchiveBuilder builder;
    if (c.versionHead)
        builder.head(std::string("Vers\0\0\0\5abcde", 13));
    if (c.indexFirst)
        builder.placeIndex();
    builder
        .chunk("bbbbRLEi", test::ImageChunk("bbbb", "pal0", grid.width(), grid.height(), test::RowsOf(old)))
        .chunk("ccccDATA", PlainChunk("CCCC", 20));
    RewriteArchive file(builder.build());
    const int32_t indexPos = file.doc.IndexPos;

    ASSERT_TRUE(test::SaveNamed(file.doc, file.archive, "bbbb", grid));

    // Built from the saved bytes, so nothing is carried over from the document that did the
    // saving.
    RewriteArchive reopened(file.bytes());
    EXPECT_TRUE(test::SamePixels(reopened.decoded(0), grid));
    EXPECT_EQ(reopened.doc.EntryNames, file.doc.EntryNames);
    // An index ahead of the chunk may not move. In the other cases it follows the chunk and shifts
    // with its length, so there is no fixed position to compare.
    if (c.indexFirst) {
        EXPECT_EQ(reopened.doc.IndexPos, indexPos);
    }
}

PixelGrid LiteralIndx() {
    // The four pixel values are the character codes of I, n, d and x, and a literal group stores
    // them side by side.
    return test::GridOf({{73, 110, 100, 120}});
}
PixelGrid RunsSpellingIndx() {
    // Here the run lengths take part: 73 pixels of 110 and then 100 pixels of 120 are stored as 73
    // 110 100 120, the same four bytes. That is why the picture is 173 wide.
    return GridFrom(173, 2, [](int x, int) { return x <= 73 ? 110 : 120; });
}

INSTANTIATE_TEST_SUITE_P(ArchiveRewrite, IndxTrap,
                         ::testing::Values(TrapCase{"LiteralGroup", false, false, LiteralIndx},
                                           TrapCase{"TwoRuns", false, false, RunsSpellingIndx},
                                           TrapCase{"VersionHeadIndexFirst", true, true, LiteralIndx}),
                         [](const auto& param) { return std::string(param.param.what); });

// The last row's codes end in "Ind" and the chunk after begins with "x": together they
// would spell a tag before the index, so the row is split differently.
TEST(ArchiveRewrite, ATagAcrossTheEndOfTheChunkIsSplitAway) {
    const PixelGrid grid = test::GridOf({{1, 1, 1}, {73, 110, 100}});
    RewriteArchive file(
        ArchiveBuilder()
            .chunk("aaaaDATA", PlainChunk("AAAA", 20))
            .image("bbbb", "pal0", 3, 2, test::RowsOf(GridFrom(3, 2, [](int, int) { return 7; })))
            .chunk("xtraDATA", PlainChunk("xtra", 20))
            .build());
    // Adds the first bytes of the following chunk by hand, because the rows alone end in "Ind" and
    // do not hold the tag.
    ASSERT_NE((test::RowsOf(grid) + "xtr").find("Indx"), std::string::npos) << "the plain encoding spells it";
    ReplaceImageChunk(file.doc, file.archive, 1, grid);
    RewriteArchive reopened(file.bytes());
    EXPECT_EQ(reopened.doc.IndexPos, file.doc.IndexPos);
    // The first occurrence in the whole file must be the index itself, which also covers the seam
    // between the two chunks.
    EXPECT_EQ(file.bytes().find("Indx"), static_cast<size_t>(file.doc.IndexPos - 1));
    EXPECT_TRUE(test::SamePixels(reopened.decoded(1), grid));
}

TEST(ArchiveRewrite, KeepsPermissionBits) {
    RewriteArchive file(Abc().build());
    // Read and write for the owner, read for the group and nothing for others: a mode that a newly
    // created file would not get under the common umask of 022.
    ASSERT_EQ(::chmod(file.path.c_str(), 0640), 0);
    ASSERT_TRUE(test::SaveNamed(file.doc, file.archive, "bbbb", LongerImage()));
    struct stat info {};
    ASSERT_EQ(::stat(file.path.c_str(), &info), 0);
    // The mask drops the file type bits, which stat returns in the same field.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(ArchiveRewrite, ReplacesTheFileBehindASymbolicLinkAndKeepsTheLink) {
    test::TempFolder folder;
    // The real file gets a folder of its own, so that counting the entries there later shows
    // whether anything was left behind.
    std::filesystem::create_directory(folder / "store");
    const auto real = folder / "store" / "REAL.DAT";
    test::WriteWholeFile(real, Abc().build());
    const auto link = folder / "ART.DAT";
    std::filesystem::create_symlink(real, link);

    Document doc;
    // The document and the channel are both given the link and not its target; the save has to
    // find the real file by itself.
    doc.ArchivePath = link;
    FileChannel archive;
    archive.open(link);
    LoadIndex(doc, archive);
    ASSERT_TRUE(test::SaveNamed(doc, archive, "bbbb", LongerImage()));

    // Renaming a new file onto the link's path would have put a plain file in its place and left
    // the target with the old 271 bytes.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(test::ReadWholeFile(real).size(), 277u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "store"), {}), 1);
    EXPECT_EQ(doc.IndexTable[1], (IndexRow{53, 106}));
}

TEST(ArchiveRewrite, TakenScratchNameIsLeftAlone) {
    RewriteArchive file(Abc().build());
    // Occupies a name the save might pick for its temporary file. The save must still succeed,
    // without overwriting or removing this file.
    test::WriteWholeFile(file.folder / "ART.out", "someone else's");
    ASSERT_TRUE(test::SaveNamed(file.doc, file.archive, "bbbb", LongerImage()));
    EXPECT_EQ(test::ReadWholeFile(file.folder / "ART.out"), "someone else's");
    EXPECT_EQ(file.strayFiles(), std::vector<std::string>{"ART.out"});
}

TEST(ArchiveRewrite, GivenRowRecordsAreWrittenAsTheyAre) {
    RewriteArchive file(Abc().build());
    const PixelGrid grid = LongerImage();
    std::string rows;
    for (int y = 1; y <= grid.height(); ++y) // split at three-pixel groups, as another encoder might
        rows += EncodeRow({grid.row(y), 10}, RowEncoding{128, 3, 255});
    // With the rows passed in, the pixels serve to check them and not to produce them. Entry 1 is
    // B, counted from 0.
    ReplaceImageChunk(file.doc, file.archive, 1, grid, rows);
    // The rows start 26 bytes into B, at 53 + 26 = 79.
    EXPECT_EQ(file.bytes().substr(79, rows.size()), rows);
    EXPECT_TRUE(test::SamePixels(file.decoded(1), grid));
}

// The records lie end to end; a buffer that does not split into one whole record a row
// is refused before anything is written.
TEST(ArchiveRewrite, GivenRowRecordsMustBeOneWholeRecordARow) {
    const PixelGrid grid = LongerImage();
    std::string rows;
    for (int y = 1; y <= grid.height(); ++y)
        rows += EncodeRow({grid.row(y), 10});
    // The 15-byte record of row 6; taking it off leaves five whole records, 65 bytes.
    const std::string lastRecord = EncodeRow({grid.row(6), 10});
    const std::string withoutLast = rows.substr(0, rows.size() - lastRecord.size());
    // A length field counts its own two bytes, so 1 is impossible. Cutting a byte leaves 14 where
    // the last record claims 15, and the added x is a rest after 80 used bytes. The final case
    // splits cleanly into records, so only the row count can give it away.
    const struct {
        const char* what;
        std::string records;
        const char* message;
    } cases[] = {
        {"length field below 2", withoutLast + std::string("\0\1", 2), "malformed"},
        {"last record cut short", rows.substr(0, rows.size() - 1), "malformed"},
        {"a byte after the last record", rows + 'x', "malformed"},
        {"a row missing", withoutLast, "5 rows were encoded for an image of 6"},
    };
    for (const auto& c : cases) {
        // A fresh archive for each case, so one that was wrongly written cannot affect the next.
        RewriteArchive file(Abc().build());
        try {
            ReplaceImageChunk(file.doc, file.archive, 1, grid, c.records);
            // Unlike FAIL this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": taken";
        } catch (const DatError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << c.what << ": " << error.what();
        }
        EXPECT_EQ(file.bytes(), file.original) << c.what;
    }
}

// A given row that spells "Indx" ahead of the index is encoded again; the other given
// rows are written as they were given.
TEST(ArchiveRewrite, AGivenRowSpellingIndxIsSplitAwayAndTheOthersKept) {
    const PixelGrid grid = test::GridOf({{5, 5, 5, 5}, {73, 110, 100, 120}});
    // Stored as 0 6 2 5 2 5, where the plain encoding would be the single run 0 4 4 5. The
    // difference shows later whether this row was kept or encoded anew.
    const std::string firstRow = EncodeRow({grid.row(1), 4}, RowEncoding{2, 126, 255}); // two runs of 2
    const std::string rows = firstRow + EncodeRow({grid.row(2), 4});
    ASSERT_NE(rows.find("Indx"), std::string::npos) << "the given rows must spell it";
    RewriteArchive file(
        ArchiveBuilder()
            .image("bbbb", "pal0", 4, 2, test::RowsOf(GridFrom(4, 2, [](int, int) { return 7; })))
            .chunk("ccccDATA", PlainChunk("CCCC", 20))
            .build());
    ReplaceImageChunk(file.doc, file.archive, 0, grid, rows);
    RewriteArchive reopened(file.bytes());
    EXPECT_EQ(file.bytes().find("Indx"), static_cast<size_t>(reopened.doc.IndexPos - 1));
    // The rows follow the 26 bytes at the start of the chunk, so this reads exactly the place of
    // the first given row.
    EXPECT_EQ(
        file.bytes().substr(static_cast<size_t>(reopened.doc.IndexTable[0].offset) + 26, firstRow.size()),
        firstRow);
    EXPECT_TRUE(test::SamePixels(reopened.decoded(0), grid));
}

// Given rows are checked against the image they stand for, as the file will decode
// them: a last code that spills past the chunk takes its second byte from the next one.
TEST(ArchiveRewrite, GivenRowRecordsMustDecodeToTheImageAsTheFileHoldsThem) {
    const PixelGrid longer = LongerImage();
    std::string spilling;
    for (int y = 1; y <= 5; ++y)
        spilling += EncodeRow({longer.row(y), 10});
    // Length 3 covers the two length bytes and the code 10, so the record is whole although its
    // code lacks the index byte. This only works because C directly follows B.
    spilling += std::string("\0\3\x0A", 3); // a run of 10 whose index is the next chunk's 'C'
    // What a reader of the file will see: the sixth row filled with the character code of C.
    const PixelGrid withCs = GridFrom(10, 6, [&](int x, int y) { return y < 6 ? longer.at(x, y) : 'C'; });
    {
        RewriteArchive file(Abc().build());
        ReplaceImageChunk(file.doc, file.archive, 1, withCs, spilling);
        EXPECT_TRUE(test::SamePixels(file.decoded(1), withCs));
    }
    const PixelGrid same = SameLengthImage();
    // Well-formed records, six in number, but of a different picture; splitting them into records
    // finds nothing wrong.
    std::string others;
    for (int y = 1; y <= 6; ++y)
        others += EncodeRow({same.row(y), 10});
    // Both buffers are offered for the longer image. The first differs from it in each row, the
    // second only in the last, where the file would show the borrowed index.
    for (const auto& [grid, records] : {std::pair{longer, others}, std::pair{longer, spilling}}) {
        RewriteArchive file(Abc().build());
        try {
            ReplaceImageChunk(file.doc, file.archive, 1, grid, records);
            ADD_FAILURE() << "rows of another picture were taken";
        } catch (const DatError& error) {
            EXPECT_NE(std::string(error.what()).find("decodes to other pixels"), std::string::npos)
                << error.what();
        }
        EXPECT_EQ(file.bytes(), file.original);
        EXPECT_TRUE(file.strayFiles().empty());
    }
}

// A tall picture's rows are checked in stretches on several threads: a wrong row far down
// is still found, and a last row that takes its index from the next chunk is still read as
// the file holds it.
TEST(ArchiveRewrite, TallPicturesAreReadBackRowForRow) {
    constexpr int Height = 1024;
    // Neighbouring pixels differ and stay below 250, so rows contain neither runs nor escapes and
    // there is room to add 1 to a pixel.
    const PixelGrid tall = GridFrom(10, Height, [](int x, int y) { return (x * 7 + y * 13) % 250; });
    // Called once for each half of the test, since each needs an untouched archive. The plain
    // chunk must come right after the image, as the spilling row borrows its first byte.
    const auto tallArchive = [] {
        return ArchiveBuilder()
            .chunk("bbbbRLEi",
                   test::ImageChunk("bbbb", "pal0", 10, Height,
                                    test::RowsOf(test::GridFrom(10, Height, [](int, int) { return 1; }))))
            .chunk("ccccDATA", PlainChunk("CCCC", 60));
    };
    PixelGrid other = tall;
    other.set(4, 700, static_cast<uint8_t>(other.at(4, 700) + 1));
    std::string wrongRow;
    std::string spilling; // the last row a run of 10 whose index is the next chunk's 'C'
    for (int y = 1; y <= Height; ++y) {
        // Only row 700 comes from the changed copy, one pixel off at column 4 (129 in place of
        // 128), so the check has to reach that very row.
        wrongRow += EncodeRow({(y == 700 ? other : tall).row(y), 10});
        spilling += y < Height ? EncodeRow({tall.row(y), 10}) : std::string("\0\3\x0A", 3);
    }
    {
        RewriteArchive file(tallArchive().build());
        EXPECT_THROW(ReplaceImageChunk(file.doc, file.archive, 0, tall, wrongRow), DatError);
        EXPECT_EQ(file.bytes(), file.original);
    }

    // The spilling rows are only acceptable for a picture whose last row really is all C, so the
    // expected picture is changed to match.
    PixelGrid withCs = tall;
    for (int x = 1; x <= 10; ++x)
        withCs.set(x, Height, 'C');
    RewriteArchive file(tallArchive().build());
    ReplaceImageChunk(file.doc, file.archive, 0, withCs, spilling);
    EXPECT_TRUE(test::SamePixels(file.decoded(0), withCs));
}

TEST(ArchiveRewrite, PalettesAreNotReloaded) {
    RewriteArchive file(Abc().palette("pal0", test::RampPalette()).build());
    // Makes the palette in memory differ from the one in the file; a reload during the save would
    // put the file's colour back.
    file.doc.PaletteRGB[0][5] = {1, 2, 3}; // what the user sees stays until the next open
    ASSERT_TRUE(test::SaveNamed(file.doc, file.archive, "bbbb", LongerImage()));
    EXPECT_EQ(file.doc.PaletteRGB[0][5], (Rgb{1, 2, 3}));
    EXPECT_EQ(file.doc.PaletteCount, 1);
}

} // namespace
} // namespace dat
