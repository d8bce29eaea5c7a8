/*
 * The archive-reading commands are run through RunTool on archives built in temporary folders, and
 * their exit code, output and error text are compared with exact expectations. Most expected
 * offsets follow from SmallArchive's fixed chunk lengths, so a change to that archive changes the
 * numbers here. Exit code 0 covers damaged but readable archives, which add a warning to the error
 * text; 1 is for a refused archive and 2 for options that exclude each other. JSON comes as one
 * array or, with --json-lines, as one record to a line.
 */
#include "CliTestSupport.h"

#include <gtest/gtest.h>

namespace dat::test {
namespace {

// Offsets in SmallArchive: a 13-byte head, palettes of 2070 bytes, u000 35, u001 34.
constexpr int PaletteLength = 22 + 256 * 8;

TEST(InfoCommand, PrintsIndexPositionAndCounts) {
    TempFolder temp;
    SmallArchive().writeTo(temp / "ART.DAT");
    ToolRun run = RunTool({"info", (temp / "ART.DAT").string()});
    EXPECT_EQ(run.exitCode, 0);
    // The index follows the last chunk: 13 + 4140 + 35 + 34 = 4222. The command prints 4223, as it
    // counts positions from 1, while the list command gives offsets from 0.
    const int indexOffset = 13 + 2 * PaletteLength + 35 + 34;
    EXPECT_EQ(run.out, "index-position: " + std::to_string(indexOffset + 1) +
                           "\nentries: 4\npalettes: 2\nimages: 2\n");
    // A sound archive must give no warning.
    EXPECT_EQ(run.err, "");

    ToolRun json = RunTool({"info", (temp / "ART.DAT").string(), "--json"});
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_EQ(json.out, "{\"index-position\":" + std::to_string(indexOffset + 1) +
                            ",\"entries\":4,\"palettes\":2,\"images\":2}\n");
}

TEST(ListCommand, PrintsEveryEntryAsTextAndAsJson) {
    TempFolder temp;
    SmallArchive().chunk(std::string("a\"\x01\xE9RLEi"), "junk").writeTo(temp / "ART.DAT");
    const std::string archive = (temp / "ART.DAT").string();

    ToolRun text = RunTool({"list", archive});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_NE(text.out.find("    2  u000RLEi       2083         35\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("a\"\\x01\\xE9RLEi"), std::string::npos) << text.out;

    // Each offset is the one before plus its length: 2083 + 35 = 2118, 2118 + 2070 = 4188, 4188 +
    // 34 = 4222. The last length, 4, is that of "junk".
    const std::string records[] = {
        "{\"number\":1,\"name\":\"p000CPal\",\"type\":\"CPal\",\"offset\":13,\"length\":2070}",
        "{\"number\":2,\"name\":\"u000RLEi\",\"type\":\"RLEi\",\"offset\":2083,\"length\":35}",
        "{\"number\":3,\"name\":\"p001CPal\",\"type\":\"CPal\",\"offset\":2118,\"length\":2070}",
        "{\"number\":4,\"name\":\"u001RLEi\",\"type\":\"RLEi\",\"offset\":4188,\"length\":34}",
        "{\"number\":5,\"name\":\"a\\\"\\u0001\\u00E9RLEi\",\"type\":\"RLEi\",\"offset\":4222,\"length\":4}"};
    ToolRun json = RunTool({"list", archive, "--json"});
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_EQ(json.out, "[\n" + records[0] + ",\n" + records[1] + ",\n" + records[2] + ",\n" + records[3] +
                            ",\n" + records[4] + "\n]\n");
    ToolRun lines = RunTool({"list", archive, "--json-lines"});
    EXPECT_EQ(lines.exitCode, 0);
    EXPECT_EQ(lines.out, records[0] + "\n" + records[1] + "\n" + records[2] + "\n" + records[3] + "\n" +
                             records[4] + "\n");

    // An archive without entries is an empty array, and no lines.
    SmallArchive().writeTo(temp / "ART.DAT");
    // A second folder keeps the empty archive apart from the one that the last check still reads.
    TempFolder empty;
    test::ArchiveBuilder().writeTo(empty / "ART.DAT");
    EXPECT_EQ(RunTool({"list", (empty / "ART.DAT").string(), "--json"}).out, "[]\n");
    EXPECT_EQ(RunTool({"palettes", (empty / "ART.DAT").string(), "--json"}).out, "[]\n");
    EXPECT_EQ(RunTool({"list", (empty / "ART.DAT").string(), "--json-lines"}).out, "");
    // The two JSON forms exclude each other, and asking for both is a usage error even with a good
    // archive.
    EXPECT_EQ(RunTool({"list", archive, "--json", "--json-lines"}).exitCode, 2);
}

TEST(PalettesCommand, PrintsTheColoursOfEachPalette) {
    TempFolder temp;
    SmallArchive().writeTo(temp / "ART.DAT");
    const std::string archive = (temp / "ART.DAT").string();

    ToolRun text = RunTool({"palettes", archive});
    EXPECT_EQ(text.exitCode, 0);
    // Searching backwards from position 0 can succeed only at the very start, so this checks how
    // the output begins.
    EXPECT_EQ(text.out.rfind("palette 0: p000CPal\n    0: #00FF00 #01FE00 #02FD01", 0), 0u) << text.out;
    EXPECT_NE(text.out.find("palette 1: p001CPal\n    0: #0000FF"), std::string::npos);
    // Seventeen lines for each palette: its heading and 256 colours at 16 to a row.
    EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), 2 * 17);

    ToolRun json = RunTool({"palettes", archive, "--json"});
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_EQ(json.out.rfind("[\n{\"number\":0,\"name\":\"p000CPal\",\"colours\":[[0,255,0],[1,254,0],", 0),
              0u);
    EXPECT_NE(json.out.find(",[255,0,127]]},\n{\"number\":1,\"name\":\"p001CPal\",\"colours\":[[0,0,255],"),
              std::string::npos);
    // The last five characters close the colours, the record and the array, with no comma after
    // the last record.
    EXPECT_EQ(json.out.substr(json.out.size() - 5), "]}\n]\n");
    ToolRun lines = RunTool({"palettes", archive, "--json-lines"});
    // Here a bare line break parts the records; in the array form above a comma stands before it.
    EXPECT_NE(lines.out.find(",[255,0,127]]}\n{\"number\":1,"), std::string::npos);
    EXPECT_EQ(std::count(lines.out.begin(), lines.out.end(), '\n'), 2);
}

TEST(HeaderCommand, ShowsTheHeaderRowAndPlainNumbersInJson) {
    TempFolder temp;
    // The width 1234 is 0x04D2, with two different bytes, so reading them in the wrong order would
    // show. The four flags differ from each other for the same reason: a swapped pair could not
    // pass.
    ArchiveBuilder()
        .chunk("u000RLEi", ImageChunk("name", "p000", 1234, 2, Bytes({0, 2, 0, 2}), {10, 0, 255, 1}))
        .writeTo(temp / "ART.DAT");
    const std::string archive = (temp / "ART.DAT").string();

    // The entry is asked for by its first four characters here and by its full name below; both
    // must find it.
    ToolRun text = RunTool({"header", archive, "u000"});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    // Text gives each number in hexadecimal, padded to its field's width, and then in decimal: the
    // size 22 has eight digits, a flag two, a side four.
    EXPECT_EQ(text.out,
              "Header: RLEi\nSize: 00000016( 22)\nName: name\nPalette: p000\nflag 1: 0A( 10)\n"
              "flag 2: 00( 0)\nflag 3: FF( 255)\nflag 4: 01( 1)\nWidth: 04D2( 1234)\nHeight: 0002( 2)\n");

    ToolRun json = RunTool({"header", archive, "u000RLEi", "--json"});
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_EQ(json.out, "{\"header\":\"RLEi\",\"size\":22,\"name\":\"name\",\"palette\":\"p000\","
                        "\"flags\":[10,0,255,1],\"width\":1234,\"height\":2}\n");
}

TEST(ArchiveChecks, RefusedArchiveFailsAndDamagedArchiveWarns) {
    TempFolder temp;
    WriteWholeFile(temp / "BAD.DAT", "Head without any index");
    // Nothing may reach the output when an archive is refused, so a script reading it never gets
    // half an answer; the error names the file.
    ToolRun refused = RunTool({"info", (temp / "BAD.DAT").string()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("BAD.DAT"), std::string::npos) << refused.err;

    // A folder given for the archive, to a reading and a writing command, is called one.
    std::filesystem::create_directory(temp / "GAME.DAT");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"info", (temp / "GAME.DAT").string()},
          {"flip", (temp / "GAME.DAT").string(), "u000"}}) {
        ToolRun folder = RunTool(args);
        EXPECT_EQ(folder.exitCode, 1);
        EXPECT_EQ(folder.err,
                  "dat-tool: " + (temp / "GAME.DAT").string() + ": is a folder, not an archive file\n");
    }

    // The entry points far beyond the end of an archive of little more than 4 KB. It is still
    // counted, making five, and the command succeeds with a warning that names it.
    SmallArchive().entry("lostRLEi", 100000, 40).writeTo(temp / "ART.DAT");
    ToolRun damaged = RunTool({"info", (temp / "ART.DAT").string()});
    EXPECT_EQ(damaged.exitCode, 0);
    EXPECT_NE(damaged.out.find("entries: 5\n"), std::string::npos);
    EXPECT_EQ(damaged.err.rfind("dat-tool: warning: ", 0), 0u) << damaged.err;
    EXPECT_NE(damaged.err.find("lostRLEi"), std::string::npos) << damaged.err;
}

} // namespace
} // namespace dat::test
