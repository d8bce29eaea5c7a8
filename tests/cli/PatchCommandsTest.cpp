/*
 * Compares two archives with diff, turns their differences into a patch folder with patch-export,
 * and brings a third archive up to date with patch-apply. The fixture writes the old archive
 * twice, as the base of the patch and as the copy to apply it to, and the new archive once. Each
 * patch test must export before it applies. The tests mostly use diff itself to decide whether the
 * patched copy equals the new archive, and its exact output is tested on its own.
 */
#include "CliTestSupport.h"

#include "exchange/JsonReader.h"
#include "image/RowEncoder.h"

#include <gtest/gtest.h>

namespace dat::test {
namespace {

// Encodes each row by itself and joins the results from top to bottom. A different encoding gives
// other bytes for the same pixels, which NewArchive uses for u001.
std::string Rows(std::initializer_list<std::vector<uint8_t>> rows, const RowEncoding& encoding = {}) {
    std::string bytes;
    for (const std::vector<uint8_t>& row : rows)
        bytes += EncodeRow(row, encoding);
    return bytes;
}

// A TEXT chunk is the type, the length of the words in four big-endian bytes, then the words.
// "hello\n" gives 4 + 4 + 6 = 14 bytes, the size the diff reports.
std::string Text(const std::string& words) {
    return "TEXT" + BigEndian32(static_cast<uint32_t>(words.size())) + words;
}

// The base of the patch. NewArchive must stay in step with it, because the expected diff lines and
// the refused entries are worked out from these exact contents.
ArchiveBuilder OldArchive() {
    return ArchiveBuilder()
        .palette("p000", RampPalette())
        .image("u000", "p000", 3, 2, Rows({{5, 5, 5}, {1, 2, 3}}))
        .image("u001", "p000", 4, 1, Rows({{7, 7, 7, 7}}))
        .image("u002", "p000", 1, 1, Rows({{9}}))
        .chunk("txt0TEXT", Text("hello\n"))
        .chunk("snd0WAVE", "WAVE" + BigEndian32(2) + "ab");
}

// Every kind of change at once: a pixel, a picture coded another way, a colour, a raw chunk,
// an entry removed, one renamed, a picture and a raw entry added between the others.
ArchiveBuilder NewArchive() {
    Palette colours = RampPalette();
    colours[4] = {1, 2, 3};
    return ArchiveBuilder()
        .palette("p000", colours)
        .image("u003", "p000", 2, 1, Rows({{4, 6}}))
        .image("u000", "p000", 3, 2, Rows({{5, 8, 5}, {1, 2, 3}}))
        .image("u001", "p000", 4, 1, Rows({{7, 7, 7, 7}}, RowEncoding{2, 126, 255}))
        .image("u009", "p000", 1, 1, Rows({{9}}))
        .chunk("txt0TEXT", Text("howdy, world\n"))
        .chunk("new0DATA", "DATA" + BigEndian32(3) + "xyz");
}

class PatchCommands : public ::testing::Test {
protected:
    // The copy starts with the same contents as the old archive, so it fits the patch's base, and
    // applying a patch leaves the old archive as it was.
    void SetUp() override {
        OldArchive().writeTo(oldPath);
        NewArchive().writeTo(newPath);
        OldArchive().writeTo(copyPath);
    }
    ToolRun exportPatch() {
        return RunTool({"patch-export", oldPath.string(), newPath.string(), mod.string()});
    }

    TempFolder temp;
    std::filesystem::path oldPath = temp / "OLD.DAT";
    std::filesystem::path newPath = temp / "NEW.DAT";
    std::filesystem::path copyPath = temp / "COPY.DAT";
    std::filesystem::path mod = temp / "mod";
};

TEST_F(PatchCommands, DiffNamesEveryChangeAndExitsOneWhenTheyDiffer) {
    ToolRun diff = RunTool({"diff", oldPath.string(), newPath.string()});
    EXPECT_EQ(diff.exitCode, 1) << diff.err;
    // Positions count from 1: the first row goes from 5 5 5 to 5 8 5, so the pixel is at (2, 1).
    // u002 and u009 hold the same picture, so they appear as a rename and not as a removal and an
    // addition. u001 has no line, as its pixels are equal.
    EXPECT_EQ(diff.out, "changed p000CPal: colours 4\n"
                        "changed u000RLEi: 1 pixel within 1 x 1 at (2, 1)\n"
                        "renamed u002RLEi -> u009RLEi\n"
                        "changed txt0TEXT: bytes (14 -> 21)\n"
                        "removed snd0WAVE\n"
                        "added u003RLEi (31 bytes)\n"
                        "added new0DATA (11 bytes)\n"
                        "moved u003RLEi to place 2\n");
    ToolRun same = RunTool({"diff", oldPath.string(), copyPath.string()});
    EXPECT_EQ(same.exitCode, 0) << same.err;
    EXPECT_EQ(same.out, "");
}

TEST_F(PatchCommands, DiffJsonIsOneDocument) {
    ToolRun diff = RunTool({"diff", oldPath.string(), newPath.string(), "--json"});
    EXPECT_EQ(diff.exitCode, 1) << diff.err;
    const JsonValue root = ParseJson(diff.out, "diff", "the diff", 10000);
    ASSERT_EQ(root.kind, JsonValue::Kind::Object);
    EXPECT_EQ(root.field("same")->kind, JsonValue::Kind::Boolean);
    const JsonValue* pictures = root.field("pictures");
    // The assertion ends the test here if the list is absent or has another size, before the next
    // line takes its first item.
    ASSERT_TRUE(pictures && pictures->items.size() == 1);
    const JsonValue* pixels = pictures->items[0].field("pixels");
    ASSERT_TRUE(pixels && pixels->field("count"));
    EXPECT_EQ(pixels->field("count")->number, 1);
    EXPECT_EQ(pixels->field("x")->number, 2);
    EXPECT_EQ(root.field("palettes")->items[0].field("colours")->items[0].number, 4);
    // The order lists the new archive's seven entries; when the archives are equal it is null
    // instead.
    EXPECT_EQ(root.field("order")->field("names")->items.size(), 7u);

    ToolRun same = RunTool({"diff", oldPath.string(), copyPath.string(), "--json"});
    EXPECT_EQ(same.exitCode, 0);
    EXPECT_EQ(ParseJson(same.out, "diff", "the diff", 1000).field("order")->kind, JsonValue::Kind::Null);
}

TEST_F(PatchCommands, DiffTellsAFailureFromADifference) {
    ToolRun missing = RunTool({"diff", oldPath.string(), (temp / "NONE.DAT").string()});
    // The exit codes keep the outcomes apart for a script: 0 for equal, 1 for different, 2 for a
    // missing argument and 3 for an archive that cannot be read.
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1) << missing.err;
    EXPECT_TRUE(missing.err.starts_with("dat-tool: ")) << missing.err;
    EXPECT_EQ(RunTool({"diff", oldPath.string()}).exitCode, 2);
}

TEST_F(PatchCommands, ExportThenApplyToACopyGivesTheNewArchive) {
    ToolRun made = exportPatch();
    ASSERT_EQ(made.exitCode, 0) << made.err;
    for (const char* file :
         {"patch.json", "u000RLEi.png", "u003RLEi.png", "p000CPal.gpl", "txt0TEXT.bin", "new0DATA.bin"})
        EXPECT_TRUE(std::filesystem::exists(mod / file)) << file;
    EXPECT_FALSE(std::filesystem::exists(mod / "u001RLEi.png")) << "a picture coded another way is no change";

    ToolRun applied = RunTool({"patch-apply", copyPath.string(), mod.string()});
    ASSERT_EQ(applied.exitCode, 0) << applied.err;
    ToolRun diff = RunTool({"diff", copyPath.string(), newPath.string()});
    EXPECT_EQ(diff.exitCode, 0) << diff.out << diff.err;
    EXPECT_EQ(diff.out, "");
    // u000 is entry 3 because the added u003 now stands before it, so this checks the place as
    // well as the pixels.
    EXPECT_EQ(DecodedIndexes(copyPath, 3), (std::vector<int>{5, 8, 5, 1, 2, 3}));

    // Applying again must notice that the work is done. The copy no longer matches the patch's
    // base, so a check against the base alone would refuse it.
    const std::string once = ReadWholeFile(copyPath);
    ToolRun twice = RunTool({"patch-apply", copyPath.string(), mod.string()});
    EXPECT_EQ(twice.exitCode, 0) << twice.err;
    EXPECT_EQ(twice.out, "the patch is applied already: nothing was written\n");
    EXPECT_TRUE(ReadWholeFile(copyPath) == once);
}

TEST_F(PatchCommands, APatchOntoOtherBaseEntriesIsRefusedWithALineEachUnlessForced) {
    ASSERT_EQ(exportPatch().exitCode, 0);
    // Differs from the old archive in just two entries that the patch changes, the first row of
    // u000 and the text of txt0TEXT. Both must be reported in one run, not only the first.
    ArchiveBuilder()
        .palette("p000", RampPalette())
        .image("u000", "p000", 3, 2, Rows({{1, 1, 1}, {1, 2, 3}}))
        .image("u001", "p000", 4, 1, Rows({{7, 7, 7, 7}}))
        .image("u002", "p000", 1, 1, Rows({{9}}))
        .chunk("txt0TEXT", Text("hi\n"))
        .chunk("snd0WAVE", "WAVE" + BigEndian32(2) + "ab")
        .writeTo(copyPath);
    const std::string before = ReadWholeFile(copyPath);
    ToolRun refused = RunTool({"patch-apply", copyPath.string(), mod.string()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err,
              "dat-tool: COPY.DAT: u000RLEi is not as the patch's base had it; the patch is refused "
              "(--force applies it)\n"
              "dat-tool: COPY.DAT: txt0TEXT is not as the patch's base had it; the patch is refused "
              "(--force applies it)\n");
    EXPECT_TRUE(ReadWholeFile(copyPath) == before);

    ToolRun forced = RunTool({"patch-apply", copyPath.string(), mod.string(), "--force"});
    ASSERT_EQ(forced.exitCode, 0) << forced.err;
    // The forced patch replaces both differing entries, so the result equals the new archive even
    // from this other base.
    EXPECT_EQ(RunTool({"diff", copyPath.string(), newPath.string()}).exitCode, 0);
}

TEST_F(PatchCommands, RefusesPatchFileNamesThatLeaveTheFolder) {
    ASSERT_EQ(exportPatch().exitCode, 0);
    std::string text = ReadWholeFile(mod / "patch.json");
    const size_t at = text.find("\"txt0TEXT.bin\"");
    ASSERT_NE(at, std::string::npos);
    // 14 is the length of the file name with its two quotes. The new name leads to an archive that
    // does exist, so the refusal must come from the name and not from a file that cannot be found.
    text.replace(at, 14, "\"../OLD.DAT\"");
    WriteWholeFile(mod / "patch.json", text);
    const std::string before = ReadWholeFile(copyPath);
    ToolRun refused = RunTool({"patch-apply", copyPath.string(), mod.string()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("is not the name of a file in the folder"), std::string::npos) << refused.err;
    EXPECT_TRUE(ReadWholeFile(copyPath) == before);
}

} // namespace
} // namespace dat::test
