// palette-swap, palette-move, palette-sort, palette-merge, palette-usage, palette-add: the
// pictures a palette draws keep their look with --remap, and nothing else changes.
#include "CliTestSupport.h"

#include "archive/IndexLoader.h"
#include "image/ImageDecoder.h"
#include "image/RowEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace dat::test {
namespace {

// Colour c is (c, 255 - c, c / 2), but for greys of mixed lightness at 20..29 and colours
// 9 and 200, which repeat colour 3.
Palette WorkPalette() {
    Palette palette = RampPalette();
    const int greys[] = {90, 10, 250, 40, 160, 0, 200, 70, 120, 30};
    for (int i = 0; i < 10; ++i)
        palette[static_cast<size_t>(20 + i)].fill(static_cast<uint8_t>(greys[i]));
    palette[9] = palette[3];
    palette[200] = palette[3];
    return palette;
}

// A palette chunk whose records differ in every byte: the first field and the low bytes
// hold the colour's number, so that a record that moves is seen to move whole.
std::string NumberedPaletteChunk(const Palette& palette) {
    std::string chunk = "CPal" + BigEndian32(14 + 256 * 8) + std::string(14, '\x01');
    for (int c = 0; c < 256; ++c) {
        chunk += BigEndian16(static_cast<uint16_t>(c));
        for (uint8_t component : palette[static_cast<size_t>(c)])
            chunk += Bytes({component, c});
    }
    return chunk;
}

std::string Picture(const std::string& name4, const std::string& palette4,
                    std::initializer_list<std::initializer_list<int>> rows) {
    const int height = static_cast<int>(rows.size());
    const int width = static_cast<int>(rows.begin()->size());
    PixelGrid grid(width, height, 0);
    int y = 1;
    for (const auto& row : rows) {
        int x = 1;
        for (int value : row)
            grid.set(x++, y, static_cast<uint8_t>(value));
        ++y;
    }
    return ImageChunk(name4, palette4, width, height, EncodeRows(grid));
}

constexpr size_t Head = 13;
constexpr size_t PaletteRecords = Head + 22; // p000's records

// Three pictures on p000 (u002 with an alias, a002), one on p001 that uses the same
// indexes; with shortRows, s000 on p000 too, whose row stops short of its width.
std::string WorkArchive(bool shortRows = false) {
    const std::string p000 = NumberedPaletteChunk(WorkPalette());
    const std::string u000 = Picture("u000", "p000", {{3, 3, 9}, {5, 7, 9}});
    const std::string u001 = Picture("u001", "p000", {{7, 22}, {27, 5}});
    const std::string u002 = Picture("u002", "p000", {{255, 3, 7, 22, 22}});
    ArchiveBuilder archive;
    archive.chunk("p000CPal", p000).chunk("u000RLEi", u000).chunk("u001RLEi", u001).chunk("u002RLEi", u002);
    archive.entry("a002RLEi", static_cast<uint32_t>(Head + p000.size() + u000.size() + u001.size()),
                  static_cast<uint32_t>(u002.size()));
    archive.palette("p001", SecondPalette()).chunk("v000RLEi", Picture("v000", "p001", {{3, 7, 9}}));
    if (shortRows)
        archive.image("s000", "p000", 3, 1, Bytes({0, 4, 2, 100}));
    return archive.build();
}

struct Opened {
    explicit Opened(const std::filesystem::path& path) {
        channel.openExisting(path);
        LoadIndex(doc, channel);
        LoadPalettes(doc, channel);
    }
    int entry(const std::string& name) const {
        const auto at = std::find(doc.EntryNames.begin(), doc.EntryNames.end(), name);
        return at == doc.EntryNames.end() ? -1 : static_cast<int>(at - doc.EntryNames.begin());
    }
    std::string chunk(const std::string& name) const {
        const IndexRow& row = doc.IndexTable.at(static_cast<size_t>(entry(name)));
        return channel.read(int64_t{row.offset} + 1, row.length);
    }
    FileChannel channel;
    Document doc;
};

// What every picture shows: each pixel's colour, in the palette the views draw it with.
std::map<std::string, std::vector<Rgb>> Looks(const std::filesystem::path& path) {
    const Opened archive(path);
    std::map<std::string, std::vector<Rgb>> looks;
    for (int entry = 0; entry < archive.doc.EntryCount; ++entry) {
        const std::string& name = archive.doc.EntryNames[static_cast<size_t>(entry)];
        if (!name.ends_with("RLEi"))
            continue;
        const IndexRow& row = archive.doc.IndexTable[static_cast<size_t>(entry)];
        const DecodedImage image = DecodeImage(archive.channel, row.offset);
        const int palette = SelectPalette(archive.doc, image.header.palette, -1);
        for (int y = 1; y <= image.pixels.height(); ++y)
            for (int x = 1; x <= image.pixels.width(); ++x)
                looks[name].push_back(
                    archive.doc.PaletteRGB[static_cast<size_t>(palette)][image.pixels.at(x, y)]);
    }
    return looks;
}

std::string WithRecordsSwapped(std::string archive, size_t a, size_t b) {
    std::string first = archive.substr(PaletteRecords + 8 * a, 8);
    archive.replace(PaletteRecords + 8 * a, 8, archive.substr(PaletteRecords + 8 * b, 8));
    archive.replace(PaletteRecords + 8 * b, 8, first);
    return archive;
}

class PaletteWork : public ::testing::Test {
protected:
    void SetUp() override { write(WorkArchive()); }
    void write(const std::string& bytes) {
        WriteWholeFile(path, bytes);
        original = bytes;
    }
    ToolRun run(std::vector<std::string> args) {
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
        write(WorkArchive());
        const auto looks = Looks(path);
        // Read before the command: a write in place changes the file an open channel reads.
        const Opened before(path);
        const std::string otherPicture = before.chunk("v000RLEi");
        const std::string otherPalette = before.chunk("p001CPal");
        const std::string palette = before.chunk("p000CPal");
        const ToolRun result = run(command);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out + result.err, "");
        EXPECT_EQ(Looks(path), looks);
        const Opened after(path);
        EXPECT_TRUE(after.chunk("v000RLEi") == otherPicture) << "p001's picture byte for byte";
        EXPECT_TRUE(after.chunk("p001CPal") == otherPalette);
        EXPECT_EQ(after.doc.IndexTable[static_cast<size_t>(after.entry("a002RLEi"))],
                  after.doc.IndexTable[static_cast<size_t>(after.entry("u002RLEi"))])
            << "the alias still shares its picture's chunk";
        EXPECT_TRUE(after.chunk("p000CPal") != palette);
    }
}

TEST_F(PaletteWork, SwapExchangesTheRecordsWholeAndWithoutRemapChangesNothingElse) {
    ToolRun result = run({"palette-swap", "0", "3", "7"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(bytes() == WithRecordsSwapped(original, 3, 7)) << "only the palette's bytes change";

    write(WorkArchive());
    result = run({"palette-swap", "0", "3", "7", "--remap"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Opened after(path);
    EXPECT_TRUE(after.chunk("p000CPal") == WithRecordsSwapped(original, 3, 7).substr(Head, 2070));
    EXPECT_EQ(DecodedIndexes(path, after.entry("u000RLEi") + 1), (std::vector<int>{7, 7, 9, 5, 3, 9}));
}

TEST_F(PaletteWork, SortByLightnessOrdersTheRangeOnly) {
    const ToolRun result = run({"palette-sort", "0", "20", "29", "--by", "lightness", "--remap"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Palette sorted = Opened(path).doc.PaletteRGB[0];
    const Palette colours = WorkPalette();
    const int greys[] = {0, 10, 30, 40, 70, 90, 120, 160, 200, 250};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(sorted[static_cast<size_t>(20 + i)][0], greys[i]) << 20 + i;
    for (int c : {0, 19, 30, 255})
        EXPECT_EQ(sorted[static_cast<size_t>(c)], colours[static_cast<size_t>(c)]) << c;
}

TEST_F(PaletteWork, UsageCountsThePixelsOfEveryPictureDrawnWithThePalette) {
    ToolRun result = run({"palette-usage", "p000", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The counts over the decoded pictures, the alias's chunk once.
    std::vector<uint64_t> counts(256, 0);
    for (int entry : {2, 3, 4})
        for (int index : DecodedIndexes(path, entry))
            ++counts[static_cast<size_t>(index)];
    std::string expected = "{\"palette\":\"p000CPal\",\"counts\":[";
    for (size_t i = 0; i < counts.size(); ++i)
        expected += (i ? "," : "") + std::to_string(counts[i]);
    expected += "],\"pictures\":[{\"name\":\"u000RLEi\",\"indexes\":[3,5,7,9]},"
                "{\"name\":\"u001RLEi\",\"indexes\":[5,7,22,27]},"
                "{\"name\":\"u002RLEi\",\"indexes\":[3,7,22,255]},"
                "{\"name\":\"a002RLEi\",\"indexes\":[3,7,22,255]}]}\n";
    EXPECT_EQ(result.out, expected);

    result = run({"palette-usage", "p000"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("\n22: 3 pixels, u001RLEi u002RLEi a002RLEi\n"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("\nunused: 0-2 4 6 8 10-21 23-26 28-254\n"), std::string::npos) << result.out;
}

TEST_F(PaletteWork, MergeKeepsTheLookAndListsTheFreedEntries) {
    const auto looks = Looks(path);
    const ToolRun result = run({"palette-merge", "p000"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "freed: 9 200\n");
    EXPECT_EQ(Looks(path), looks);
    const Opened after(path);
    EXPECT_EQ(DecodedIndexes(path, after.entry("u000RLEi") + 1), (std::vector<int>{3, 3, 3, 5, 7, 3}));
    EXPECT_TRUE(after.chunk("p000CPal") == original.substr(Head, 2070)) << "the palette stays";
    EXPECT_EQ(DecodedIndexes(path, after.entry("v000RLEi") + 1), (std::vector<int>{3, 7, 9}));
}

TEST_F(PaletteWork, AddedPalettesServePicturesThroughSetPalette) {
    WriteWholeFile(temp / "three.gpl", "GIMP Palette\nName: three\n10 20 30 a\n40 50 60 b\n70 80 90 c\n");
    ToolRun result = run({"palette-add", "pnew", "--file", (temp / "three.gpl").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    result = run({"palette-add", "pcpy", "--from", "p001"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Opened added(path);
    ASSERT_EQ(added.doc.PaletteCount, 4);
    EXPECT_EQ(added.doc.PaletteNames[2], "pnewCPal");
    EXPECT_EQ(added.doc.PaletteRGB[2][2], (Rgb{70, 80, 90}));
    EXPECT_EQ(added.doc.PaletteRGB[2][3], (Rgb{0, 0, 0})) << "past the file's colours";
    EXPECT_TRUE(added.chunk("pcpyCPal") == added.chunk("p001CPal"));

    result = run({"set-palette", "u001", "pnew"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    result = run({"set-palette", "u000", "3"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Palette second = SecondPalette();
    EXPECT_EQ(Looks(path)["u001RLEi"], (std::vector<Rgb>{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}));
    EXPECT_EQ(Looks(path)["u000RLEi"],
              (std::vector<Rgb>{second[3], second[3], second[9], second[5], second[7], second[9]}));
}

TEST_F(PaletteWork, RefusalsSayWhyInOneLineAndWriteNothing) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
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
    write(WorkArchive(true));
    ToolRun result = run({"palette-swap", "0", "3", "7", "--remap"});
    ASSERT_EQ(result.exitCode, 0) << "s000 uses neither colour: " << result.err;

    write(WorkArchive(true));
    result = run({"palette-swap", "0", "100", "7", "--remap"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "dat-tool: ART.DAT: s000RLEi (its rows stop short of its width) cannot be remapped "
                          "exactly; --force leaves such pictures as they are; nothing was written\n");
    EXPECT_TRUE(bytes() == original);

    const std::string shortPicture = Opened(path).chunk("s000RLEi");
    auto looks = Looks(path);
    result = run({"palette-swap", "0", "100", "7", "--remap", "--force"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err,
              "dat-tool: warning: s000RLEi was left as it is (its rows stop short of its width)\n");
    const Opened after(path);
    EXPECT_TRUE(after.chunk("s000RLEi") == shortPicture);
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
