// palette-swap, palette-move, palette-sort, palette-merge, palette-usage, palette-add: the
// pictures a palette draws keep their look with --remap, and nothing else changes.
#include "CliTestSupport.h"

#include "support/PaletteWorkArchive.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace dat::test {
namespace {

// Gives back a copy of the archive with two 8-byte colour records of its first palette exchanged.
// For 3 and 7 these lie 24 and 56 bytes past WorkPaletteRecords. The first record is saved before
// it is overwritten, and the length stays the same.
std::string WithRecordsSwapped(std::string archive, size_t a, size_t b) {
    std::string first = archive.substr(WorkPaletteRecords + 8 * a, 8);
    archive.replace(WorkPaletteRecords + 8 * a, 8, archive.substr(WorkPaletteRecords + 8 * b, 8));
    archive.replace(WorkPaletteRecords + 8 * b, 8, first);
    return archive;
}

// Gives each test a fresh work archive and keeps the bytes last written through write() in
// original, to compare with after a command. A test that changes the archive and needs the
// starting state again calls write() once more, which resets both.
class PaletteWork : public ::testing::Test {
protected:
    void SetUp() override { write(WorkArchive()); }
    void write(const std::string& bytes) {
        WriteWholeFile(path, bytes);
        original = bytes;
    }
    ToolRun run(std::vector<std::string> args) {
        // Puts the archive's path after the command's name, so tests leave it out:
        // {"palette-usage", "p000"} runs as palette-usage, path, p000. The list must hold at least
        // the name.
        args.insert(args.begin() + 1, path.string());
        return RunTool(args);
    }
    std::string bytes() const { return ReadWholeFile(path); }

    TempFolder temp;
    std::filesystem::path path = temp / "ART.DAT";
    std::string original;
};

TEST_F(PaletteWork, ReordersWithRemapKeepEveryPicturesLookAndTouchNoOtherPalette) {
    const std::vector<std::vector<std::string>> commands = {
        {"palette-swap", "p000", "3", "7", "--remap"},
        {"palette-move", "0", "22", "2", "--remap"},
        {"palette-move", "0", "2", "250", "--remap"},
        {"palette-sort", "p000CPal", "0", "255", "--by", "lightness", "--remap"},
        {"palette-sort", "0", "0", "255", "--by", "hue", "--remap"},
        {"palette-sort", "0", "0", "255", "--by", "use", "--remap"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0] + " " + command[2] + " " + command[3]);
        // Each command starts from the same archive, so the order of the list does not matter and
        // a failure belongs to one command alone.
        write(WorkArchive());
        const auto looks = Looks(path);
        // Read before the command: a write in place changes the file an open channel reads.
        const ArchiveOnDisk before(path);
        const std::string otherPicture = before.chunk("v000RLEi");
        const std::string otherPalette = before.chunk("p001CPal");
        const std::string palette = before.chunk("p000CPal");
        const ToolRun result = run(command);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out + result.err, "");
        // Looks gives each picture's colours under its name, not its indexes. Indexes and palette
        // may both change, as long as each pixel still ends at the same colour.
        EXPECT_EQ(Looks(path), looks);
        const ArchiveOnDisk after(path);
        EXPECT_TRUE(after.chunk("v000RLEi") == otherPicture) << "p001's picture byte for byte";
        EXPECT_TRUE(after.chunk("p001CPal") == otherPalette);
        EXPECT_EQ(after.doc.IndexTable[static_cast<size_t>(after.entry("a002RLEi"))],
                  after.doc.IndexTable[static_cast<size_t>(after.entry("u002RLEi"))])
            << "the alias still shares its picture's chunk";
        // Without this check a command that did nothing would pass all the others.
        EXPECT_TRUE(after.chunk("p000CPal") != palette);
    }
}

TEST_F(PaletteWork, SwapExchangesTheRecordsWholeAndWithoutRemapChangesNothingElse) {
    ToolRun result = run({"palette-swap", "0", "3", "7"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Here the whole file is compared, so a picture whose indexes were changed without --remap
    // would fail the test.
    EXPECT_TRUE(bytes() == WithRecordsSwapped(original, 3, 7)) << "only the palette's bytes change";

    write(WorkArchive());
    result = run({"palette-swap", "0", "3", "7", "--remap"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const ArchiveOnDisk after(path);
    // With --remap the pictures change too, so only the palette's 2070 bytes are compared, cut
    // from the expected file at WorkHead.
    EXPECT_TRUE(after.chunk("p000CPal") == WithRecordsSwapped(original, 3, 7).substr(WorkHead, 2070));
    // entry() counts from 0 and DecodedIndexes from 1, hence the + 1. The picture was 3 3 9 5 7 9;
    // each 3 becomes 7 and the 7 becomes 3, while 9 and 5 stay.
    EXPECT_EQ(DecodedIndexes(path, after.entry("u000RLEi") + 1), (std::vector<int>{7, 7, 9, 5, 3, 9}));
}

TEST_F(PaletteWork, SortByLightnessOrdersTheRangeOnly) {
    const ToolRun result = run({"palette-sort", "0", "20", "29", "--by", "lightness", "--remap"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Taken as a copy, since the temporary ArchiveOnDisk is gone at the end of the statement.
    const Palette sorted = ArchiveOnDisk(path).doc.PaletteRGB[0];
    const Palette colours = WorkPalette();
    // The first channel of colours 20 to 29 after the sort, darkest first: colour 20 must hold 0
    // and colour 29 must hold 250.
    const int greys[] = {0, 10, 30, 40, 70, 90, 120, 160, 200, 250};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(sorted[static_cast<size_t>(20 + i)][0], greys[i]) << 20 + i;
    // 19 and 30 are the neighbours just outside the range, where a bound off by one would show; 0
    // and 255 are the palette's ends.
    for (int c : {0, 19, 30, 255})
        EXPECT_EQ(sorted[static_cast<size_t>(c)], colours[static_cast<size_t>(c)]) << c;
}

TEST_F(PaletteWork, UsageCountsThePixelsOfEveryPictureDrawnWithThePalette) {
    ToolRun result = run({"palette-usage", "p000", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The counts over the decoded pictures, the alias's chunk once.
    std::vector<uint64_t> counts(256, 0);
    // Entries 2 to 4 are u000, u001 and u002. The alias a002 shares the chunk of u002, so counting
    // it as well would double those pixels.
    for (int entry : {2, 3, 4})
        for (int index : DecodedIndexes(path, entry))
            ++counts[static_cast<size_t>(index)];
    std::string expected = "{\"palette\":\"p000CPal\",\"counts\":[";
    for (size_t i = 0; i < counts.size(); ++i)
        expected += (i ? "," : "") + std::to_string(counts[i]);
    // The alias is still listed as a picture of its own, although its pixels add nothing to the
    // counts.
    expected += "],\"pictures\":[{\"name\":\"u000RLEi\",\"indexes\":[3,5,7,9]},"
                "{\"name\":\"u001RLEi\",\"indexes\":[5,7,22,27]},"
                "{\"name\":\"u002RLEi\",\"indexes\":[3,7,22,255]},"
                "{\"name\":\"a002RLEi\",\"indexes\":[3,7,22,255]}]}\n";
    EXPECT_EQ(result.out, expected);

    result = run({"palette-usage", "p000"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The leading newline ties the match to the start of a line, so "122: 3 pixels" could not pass
    // for it. Three pictures are named for 22, but the alias adds no pixels.
    EXPECT_NE(result.out.find("\n22: 3 pixels, u001RLEi u002RLEi a002RLEi\n"), std::string::npos)
        << result.out;
    // These ranges are what remains of 0 to 255 without the used indexes 3, 5, 7, 9, 22, 27 and
    // 255.
    EXPECT_NE(result.out.find("\nunused: 0-2 4 6 8 10-21 23-26 28-254\n"), std::string::npos) << result.out;
}

TEST_F(PaletteWork, MergeKeepsTheLookAndListsTheFreedEntries) {
    const auto looks = Looks(path);
    const ToolRun result = run({"palette-merge", "p000"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // 200 is freed although no picture drawn with this palette uses it: merging goes by the
    // colours in the palette, not by use.
    EXPECT_EQ(result.out, "freed: 9 200\n");
    EXPECT_EQ(Looks(path), looks);
    const ArchiveOnDisk after(path);
    // The picture was 3 3 9 5 7 9. Both pixels of 9 now point to 3, the entry that stays.
    EXPECT_EQ(DecodedIndexes(path, after.entry("u000RLEi") + 1), (std::vector<int>{3, 3, 3, 5, 7, 3}));
    EXPECT_TRUE(after.chunk("p000CPal") == original.substr(WorkHead, 2070)) << "the palette stays";
    // v000 is drawn with p001, so its 9 must not be turned into 3.
    EXPECT_EQ(DecodedIndexes(path, after.entry("v000RLEi") + 1), (std::vector<int>{3, 7, 9}));
}

TEST_F(PaletteWork, AddedPalettesServePicturesThroughSetPalette) {
    WriteWholeFile(temp / "three.gpl", "GIMP Palette\nName: three\n10 20 30 a\n40 50 60 b\n70 80 90 c\n");
    ToolRun result = run({"palette-add", "pnew", "--file", (temp / "three.gpl").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    result = run({"palette-add", "pcpy", "--from", "p001"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const ArchiveOnDisk added(path);
    ASSERT_EQ(added.doc.PaletteCount, 4);
    // The two palettes of the work archive are 0 and 1, so the added ones become 2 and 3 in the
    // order of the commands.
    EXPECT_EQ(added.doc.PaletteNames[2], "pnewCPal");
    EXPECT_EQ(added.doc.PaletteRGB[2][2], (Rgb{70, 80, 90}));
    EXPECT_EQ(added.doc.PaletteRGB[2][3], (Rgb{0, 0, 0})) << "past the file's colours";
    EXPECT_TRUE(added.chunk("pcpyCPal") == added.chunk("p001CPal"));

    result = run({"set-palette", "u001", "pnew"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    result = run({"set-palette", "u000", "3"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Palette second = SecondPalette();
    // u001 uses the indexes 5, 7, 22 and 27. The file gave colours only for 0 to 2, so each pixel
    // falls on a black entry.
    EXPECT_EQ(Looks(path)["u001RLEi"], (std::vector<Rgb>{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}));
    // Palette 3 is the copy of p001, so u000 shows the colours of p001 at its unchanged indexes 3
    // 3 9 5 7 9.
    EXPECT_EQ(Looks(path)["u000RLEi"],
              (std::vector<Rgb>{second[3], second[3], second[9], second[5], second[7], second[9]}));
}

TEST_F(PaletteWork, RefusalsSayWhyInOneLineAndWriteNothing) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // The cases cover indexes past 255, including one too large for 32 bits that must be reported
    // in full, ranges that are backwards or hold one colour, unknown palettes, and names that are
    // taken, reserved, wrongly ended or too short.
    const Case cases[] = {
        {{"palette-swap", "0", "3", "256", "--remap"}, "p000CPal has no colour 256"},
        {{"palette-move", "0", "99999999999", "2"}, "has no colour 99999999999"},
        {{"palette-sort", "0", "9", "3", "--by", "hue"}, "the range 9 to 3 runs backwards"},
        {{"palette-sort", "0", "5", "5", "--by", "hue"}, "holds one colour"},
        {{"palette-swap", "p009", "3", "7"}, "no palette named \"p009\""},
        {{"palette-add", "p001", "--from", "0"}, "the name p001CPal is taken"},
        {{"palette-add", "Indx", "--from", "0"}, "IndxCPal spells \"Indx\""},
        {{"palette-add", "u000RLEi", "--from", "0"}, "ends in \"CPal\""},
        {{"palette-add", "abc", "--from", "0"}, "\"abcCPal\" is not an entry name"},
    };
    // The archive is written once for all cases. That works because each refusal must leave it
    // untouched, which the last check of the loop confirms.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args[2]);
        const ToolRun result = run(c.args);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err.find("dat-tool: ART.DAT: "), 0u) << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_TRUE(bytes() == original);
    }
}

TEST_F(PaletteWork, PicturesThatCannotBeRemappedExactlyAreRefusedByNameUnlessForced) {
    // The argument adds s000, a picture whose rows end before its width.
    write(WorkArchive(true));
    ToolRun result = run({"palette-swap", "0", "3", "7", "--remap"});
    ASSERT_EQ(result.exitCode, 0) << "s000 uses neither colour: " << result.err;

    write(WorkArchive(true));
    result = run({"palette-swap", "0", "100", "7", "--remap"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "dat-tool: ART.DAT: s000RLEi (its rows stop short of its width) cannot be remapped "
                          "exactly; --force leaves such pictures as they are; nothing was written\n");
    EXPECT_TRUE(bytes() == original);

    // The chunk and the looks are read before the forced command, which changes the file.
    const std::string shortPicture = ArchiveOnDisk(path).chunk("s000RLEi");
    auto looks = Looks(path);
    result = run({"palette-swap", "0", "100", "7", "--remap", "--force"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err,
              "dat-tool: warning: s000RLEi was left as it is (its rows stop short of its width)\n");
    const ArchiveOnDisk after(path);
    EXPECT_TRUE(after.chunk("s000RLEi") == shortPicture);
    // The bytes of s000 stay while colours 100 and 7 change places under them, so its look may
    // change; it is left out on both sides.
    looks.erase("s000RLEi");
    auto remapped = Looks(path);
    remapped.erase("s000RLEi");
    EXPECT_EQ(remapped, looks);

    result = run({"palette-usage", "0"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err,
              "dat-tool: warning: s000RLEi: only the pixels its codes reach are counted (its rows "
              "stop short of its width)\n");
}

} // namespace
} // namespace dat::test
