/*
 * Loads the index and palettes of small archives from disk into a Document and checks every table
 * that comes out. LoadIndex finds the index and fills the entry tables, then LoadPalettes reads
 * the colours of the palette entries listed there, so the two run in that order. An index that
 * cannot be read throws DatError and leaves the Document as it was, whereas damaged entries are
 * listed and the archive still opens. Positions count from 1, so a tag behind eight bytes is at
 * position 9.
 */
#include "archive/IndexLoader.h"

#include "OpenArchive.h"
#include "archive/Format.h"
#include "host/DatError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace dat {
namespace {

using test::ArchiveBuilder;
using test::BigEndian16;
using test::BigEndian32;
using test::Bytes;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The image length expected in the first test counts these four bytes.
const std::string OnePixelRows = Bytes({0, 4, 1, 7});

// All 256 colours are the same, so one comparison shows which palette landed in which slot.
Palette OneColourPalette(uint8_t red, uint8_t green, uint8_t blue) {
    Palette palette{};
    palette.fill({red, green, blue});
    return palette;
}

// The index must come first, as LoadPalettes finds the palettes through the entries it lists.
Document Load(const FileChannel& channel) {
    Document doc;
    LoadIndex(doc, channel);
    LoadPalettes(doc, channel);
    return doc;
}

TEST(LoadIndex, FillsTheTablesFromEntryZero) {
    test::TempFolder folder;
    const std::string bytes = ArchiveBuilder()
                                  .image("u000", "pal0", 1, 1, OnePixelRows)
                                  .palette("pal0", test::RampPalette())
                                  .entry("odd Tag!", 5, 6)
                                  .indexSizeField(4242)
                                  .build();
    FileChannel channel = test::OpenArchive(folder, bytes);
    const Document doc = Load(channel);

    // The added 1 turns the offset found in the string into a position counted from 1.
    const int64_t indexAt = static_cast<int64_t>(bytes.rfind("Indx")) + 1;
    EXPECT_EQ(doc.IndexPos, indexAt);
    EXPECT_EQ(doc.EntryCount, 3);
    EXPECT_THAT(doc.EntryNames, ElementsAre("u000RLEi", "pal0CPal", "odd Tag!"));
    // An image takes 26 bytes ahead of its rows, here 30 in all, so the palette chunk after it
    // starts at 13 + 30 = 43.
    const int32_t imageLength = 26 + 4;
    EXPECT_THAT(doc.IndexTable,
                ElementsAre(IndexRow{13, imageLength}, IndexRow{13 + imageLength, PaletteChunkMinimumLength},
                            IndexRow{5, 6}));
    // The size field is kept as stored, though 4242 does not fit three entries; their number comes
    // from the count field alone.
    EXPECT_EQ(doc.IndexSizeField, 4242u);
    EXPECT_EQ(doc.PaletteCount, 1);
    EXPECT_TRUE(doc.DamagedEntries.empty());
    EXPECT_EQ(DamageWarning(doc, "ART.DAT"), "");
}

TEST(LoadIndex, EntryCountZeroGivesEmptyTables) {
    test::TempFolder folder;
    FileChannel channel = test::OpenArchive(folder, ArchiveBuilder().build());
    const Document doc = Load(channel);
    EXPECT_EQ(doc.EntryCount, 0);
    EXPECT_TRUE(doc.IndexTable.empty());
    EXPECT_TRUE(doc.EntryNames.empty());
    // With no entries the index is just its tag (4 bytes), size field (4) and count (2), which
    // makes 10.
    EXPECT_EQ(doc.IndexSizeField, 10u);
    EXPECT_EQ(doc.PaletteCount, 0);
    // Even without palettes the lists hold one empty slot, so their size is always PaletteCount +
    // 1 once LoadPalettes has run.
    EXPECT_THAT(doc.PaletteNames, ElementsAre(""));
    ASSERT_EQ(doc.PaletteRGB.size(), 1u);
    EXPECT_EQ(doc.PaletteRGB[0], Palette{});
}

TEST(LoadIndex, KeepsAnIndexSizeFieldOf2To31AsItsBits) {
    test::TempFolder folder;
    FileChannel channel = test::OpenArchive(folder, ArchiveBuilder().indexSizeField(0x80000000u).build());
    Document doc;
    LoadIndex(doc, channel);
    // As a signed 32-bit number this would be negative. Unlike an entry's offset, which is refused
    // at the same value, the size field may have its top bit set.
    EXPECT_EQ(doc.IndexSizeField, 0x80000000u);
}

TEST(LoadPalettes, TakesTheHighByteOfEachIntensity) {
    test::TempFolder folder;
    // The colours start after the tag, the length and 14 bytes of filler. They take 256 * 8 = 2048
    // bytes. The filler is 55 rather than 00, so that a read starting too early shows up as a
    // wrong first colour.
    std::string chunk = "CPal" + BigEndian32(14 + 2048) + std::string(14, '\x55');
    // A colour is two bytes that are passed over, then red, green and blue in two bytes each. Red
    // 12 34 gives 12, green 56 78 gives 56 and blue 9A BC gives 9A.
    chunk += Bytes({0x00, 0x00, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC});
    chunk += std::string(255 * 8, '\0');
    // The last colour proves that low bytes are dropped, not rounded: 01 FE gives 01, not 02. Its
    // leading FF FF must not reach the result either.
    chunk.replace(chunk.size() - 8, 8, Bytes({0xFF, 0xFF, 0x01, 0xFE, 0x02, 0xFD, 0x03, 0xFC}));
    FileChannel channel = test::OpenArchive(folder, ArchiveBuilder().chunk("pal0CPal", chunk).build());
    const Document doc = Load(channel);
    ASSERT_EQ(doc.PaletteRGB.size(), 2u);
    EXPECT_EQ(doc.PaletteRGB[0][0], (Rgb{0x12, 0x56, 0x9A}));
    EXPECT_EQ(doc.PaletteRGB[0][1], (Rgb{0, 0, 0}));
    EXPECT_EQ(doc.PaletteRGB[0][255], (Rgb{0x01, 0x02, 0x03}));
}

TEST(LoadPalettes, NumbersPalettesInIndexOrderWithAnEmptyOneAfterTheLast) {
    test::TempFolder folder;
    ArchiveBuilder builder;
    const Palette second = OneColourPalette(10, 20, 30);
    const Palette third = OneColourPalette(40, 50, 60);
    builder
        .image("u000", "pal0", 1, 1, OnePixelRows) // 1
        .palette("pal0", test::RampPalette())      // 2
        .image("u001", "pal0", 1, 1, OnePixelRows) // 3
        .chunk("misc0001", "other bytes")          // 4
        .palette("pal1", second)                   // 5
        .image("u002", "pal1", 1, 1, OnePixelRows) // 6
        .image("u003", "pal1", 1, 1, OnePixelRows) // 7
        .image("u004", "pal1", 1, 1, OnePixelRows) // 8
        .palette("pal2", third);                   // 9
    FileChannel channel = test::OpenArchive(folder, builder.build());
    const Document doc = Load(channel);

    // Only palette entries are counted. Those numbered 2, 5 and 9 above become palettes 0, 1 and
    // 2, and slot 3 is the empty one.
    EXPECT_EQ(doc.PaletteCount, 3);
    EXPECT_THAT(doc.PaletteNames, ElementsAre("pal0CPal", "pal1CPal", "pal2CPal", ""));
    ASSERT_EQ(doc.PaletteRGB.size(), 4u);
    EXPECT_EQ(doc.PaletteRGB[0], test::RampPalette());
    EXPECT_EQ(doc.PaletteRGB[1], second);
    EXPECT_EQ(doc.PaletteRGB[2], third);
    EXPECT_EQ(doc.PaletteRGB[3], Palette{});
}

TEST(LoadIndex, ASecondArchiveReplacesTheTables) {
    test::TempFolder folder;
    FileChannel first = test::OpenArchive(folder,
                                          ArchiveBuilder()
                                              .palette("pal0", test::RampPalette())
                                              .palette("pal1", OneColourPalette(1, 2, 3))
                                              .image("u000", "pal0", 1, 1, OnePixelRows)
                                              .build(),
                                          "FIRST.DAT");
    // The second archive has no palette at all, so anything left over from the first one shows.
    FileChannel second = test::OpenArchive(
        folder, ArchiveBuilder().image("v000", "none", 1, 1, OnePixelRows).build(), "SECOND.DAT");

    Document doc = Load(first);
    ASSERT_EQ(doc.PaletteCount, 2);

    // LoadIndex alone (after a rewrite) keeps the palettes read before.
    LoadIndex(doc, second);
    EXPECT_THAT(doc.EntryNames, ElementsAre("v000RLEi"));
    // The count already follows the new index while names and colours are still the old ones. The
    // three agree again only after LoadPalettes, so a caller that changes archives needs both
    // calls.
    EXPECT_EQ(doc.PaletteCount, 0);
    EXPECT_THAT(doc.PaletteNames, ElementsAre("pal0CPal", "pal1CPal", ""));

    LoadPalettes(doc, second);
    EXPECT_THAT(doc.EntryNames, ElementsAre("v000RLEi"));
    EXPECT_THAT(doc.PaletteNames, ElementsAre(""));
    EXPECT_EQ(doc.PaletteRGB.size(), 1u);
}

// An index chunk written by hand: tag, size field, count, then entries.
std::string IndexChunk(uint16_t count, const std::string& entries) {
    // The size field counts the whole chunk: 10 bytes of tag, size and count, plus 16 for each
    // entry.
    return "Indx" + BigEndian32(10 + static_cast<uint32_t>(entries.size())) + BigEndian16(count) + entries;
}

std::string IndexEntry(const std::string& name, uint32_t offset, uint32_t length) {
    return name + BigEndian32(offset) + BigEndian32(length);
}

// Each case breaks one thing, and its message must tell which. The count is checked before the
// entries are: 32768 with a single entry behind it is reported as too many, not as cut off.
// Entries in messages are numbered from 1, and a character that cannot be printed appears as a
// question mark.
TEST(LoadIndex, RefusesAnIndexThatCannotBeReadAndKeepsTheDocument) {
    const std::string head = "Head1234";
    // One entry is 16 bytes. The case with cut off entries has 16 + 15 of them, so only one entry
    // is complete out of the three claimed.
    const std::string goodEntry = IndexEntry("u000RLEi", 0, 8);
    const struct {
        const char* what;
        std::string bytes;
        // Compared as a part of the text, since some messages run on after the words given here.
        std::string message;
    } cases[] = {
        {"empty file", "", "ART.DAT: no index (\"Indx\" tag) was found in the file"},
        {"no tag", head + "indx INDX Ind", "ART.DAT: no index (\"Indx\" tag) was found in the file"},
        {"header cut off", head + "Indx" + Bytes({0, 0, 0, 10, 0}),
         "ART.DAT: the index at position 9 is cut off by the end of the file"},
        {"entries cut off", head + IndexChunk(3, goodEntry + goodEntry.substr(0, 15)),
         "ART.DAT: the index at position 9 claims 3 entries but the file ends after 1 of them"},
        {"count 32768", head + IndexChunk(32768, goodEntry),
         "ART.DAT: the index at position 9 claims 32768 entries; an archive holds at most 32767"},
        {"count 65535", head + IndexChunk(65535, goodEntry),
         "ART.DAT: the index at position 9 claims 65535 entries; an archive holds at most 32767"},
        {"offset 2^31", head + IndexChunk(2, goodEntry + IndexEntry("u001RLEi", 0x80000000u, 8)),
         "ART.DAT: entry 2 (u001RLEi) has offset 2147483648, beyond"},
        {"length 2^32 - 1",
         head + IndexChunk(1, IndexEntry("u\x01"
                                         "00RLEi",
                                         0, 0xFFFFFFFFu)),
         "ART.DAT: entry 1 (u?00RLEi) has length 4294967295, beyond"},
    };

    test::TempFolder folder;
    // Has a name of its own because every bad file below is written as ART.DAT, the default.
    FileChannel good = test::OpenArchive(folder,
                                         ArchiveBuilder()
                                             .palette("pal0", test::RampPalette())
                                             .image("u000", "pal0", 1, 1, OnePixelRows)
                                             .build(),
                                         "GOOD.DAT");
    const Document before = Load(good);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FileChannel bad = test::OpenArchive(folder, c.bytes);
        // Starts from a filled document, as an empty one could not show that a failed load had
        // wiped something.
        Document doc = before;
        try {
            LoadIndex(doc, bad);
            ADD_FAILURE() << "accepted";
        } catch (const DatError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.message));
        }
        // These hold only if LoadIndex checks the whole index before it changes the document. A
        // fault in entry 2 must not leave entry 1 behind.
        EXPECT_EQ(doc.IndexPos, before.IndexPos);
        EXPECT_EQ(doc.EntryCount, before.EntryCount);
        EXPECT_EQ(doc.IndexTable, before.IndexTable);
        EXPECT_EQ(doc.EntryNames, before.EntryNames);
        EXPECT_EQ(doc.PaletteCount, before.PaletteCount);
    }
}

TEST(LoadIndexAt, ReadsTheIndexAtAGivenPositionAndRefusesOneWithoutTheTag) {
    test::TempFolder folder;
    const std::string bytes = ArchiveBuilder()
                                  .palette("pal0", test::RampPalette())
                                  .image("u000", "pal0", 1, 1, OnePixelRows)
                                  .build();
    FileChannel channel = test::OpenArchive(folder, bytes);
    const Document searched = Load(channel);
    Document atPosition;
    LoadIndexAt(atPosition, channel, searched.IndexPos);
    EXPECT_EQ(atPosition.IndexPos, searched.IndexPos);
    EXPECT_EQ(atPosition.IndexTable, searched.IndexTable);
    EXPECT_EQ(atPosition.EntryNames, searched.EntryNames);
    EXPECT_EQ(atPosition.PaletteCount, searched.PaletteCount);

    // In turn: before the first position, the start of the file, one byte into the tag, the last
    // four bytes, and far past the end. A tag elsewhere in the file is not searched for.
    for (int64_t position : {int64_t{0}, int64_t{1}, int64_t{searched.IndexPos} + 1,
                             static_cast<int64_t>(bytes.size()) - 3, int64_t{1} << 40}) {
        Document doc = searched;
        EXPECT_THROW(LoadIndexAt(doc, channel, position), DatError) << position;
        EXPECT_EQ(doc.IndexTable, searched.IndexTable) << "the document is left as it was";
    }
}

TEST(LoadIndex, OpensADamagedArchiveAndNamesTheDamagedEntries) {
    test::TempFolder folder;
    const Palette ramp = test::RampPalette();
    // The palette chunk comes after the index and loses its last 100 bytes.
    std::string bytes = ArchiveBuilder()
                            .image("u000", "pal0", 1, 1, OnePixelRows)
                            .entry("u001RLEi", 13, 5000)
                            .entry("pal1CPal", 13, 100)
                            .placeIndex()
                            .palette("pal0", ramp)
                            .build();
    // At 8 bytes a colour, 100 bytes are twelve and a half colours, so colour 200 is still whole
    // and colour 255 is gone.
    bytes.resize(bytes.size() - 100);
    FileChannel channel = test::OpenArchive(folder, bytes);
    const Document doc = Load(channel);

    EXPECT_EQ(doc.EntryCount, 4);
    // The list is in index order, counted from 0, while the warning groups by kind of damage:
    // entries 1 and 3 run past the end, and entry 2 lies inside the file but is too short.
    EXPECT_THAT(doc.DamagedEntries, ElementsAre(1, 2, 3));
    EXPECT_EQ(DamageWarning(doc, "ART.DAT"),
              "ART.DAT: 2 entries run past the end of the file and read as zeros: u001RLEi, pal0CPal; "
              "1 palette is too short for 256 colours: pal1CPal");

    // pal0 is palette 1; its last colours lie past the end and read as zeros.
    ASSERT_THAT(doc.PaletteNames, ElementsAre("pal1CPal", "pal0CPal", ""));
    EXPECT_EQ(doc.PaletteRGB[1][200], ramp[200]);
    EXPECT_EQ(doc.PaletteRGB[1][255], (Rgb{0, 0, 0}));
}

TEST(DamageWarning, SaysOneEntryInTheSingular) {
    test::TempFolder folder;
    FileChannel channel =
        test::OpenArchive(folder, ArchiveBuilder().entry("u001RLEi", 13, 5000).build(), "SPLASH.DAT");
    const Document doc = Load(channel);
    // Number and verbs change together: "1 entry runs" and "reads" here, "2 entries run" and
    // "read" above.
    EXPECT_EQ(DamageWarning(doc, "SPLASH.DAT"),
              "SPLASH.DAT: 1 entry runs past the end of the file and reads as zeros: u001RLEi");
}

} // namespace
} // namespace dat
