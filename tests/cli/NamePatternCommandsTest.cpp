// Shell patterns in place of a NAME: flip, set-palette and header act on every matching
// picture, export-all --only on the matching ones; a pattern that matches nothing fails.
#include "CliTestSupport.h"

#include <gtest/gtest.h>

namespace dat::test {
namespace {

// Gives each test its own archive and folder. Members are initialised in the order they are
// declared, so temp has to stay above archive, whose path is built from it; the constructor body
// writes the file once both exist.
struct Fixture {
    TempFolder temp;
    std::string archive = (temp / "ART.DAT").string();
    Fixture() { SmallArchive().writeTo(temp / "ART.DAT"); }
    // Hands back the output alone; a failed run shows up only as text that doesn't match.
    std::string header(const std::string& name) { return RunTool({"header", archive, name}).out; }
};

TEST(NamePatternCommands, HeaderOfEveryMatchingPictureLedByItsEntryName) {
    Fixture f;
    ToolRun text = RunTool({"header", f.archive, "u*"});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    // The expected text is put together from the output for single names, so it follows the field
    // lines whatever they say. The extra newline stands between the two pictures.
    EXPECT_EQ(text.out, "Entry: u000RLEi\n" + f.header("u000") + "\nEntry: u001RLEi\n" + f.header("u001"));

    // A bracket set is a pattern too. With --json the matches become objects of one array, in
    // archive order.
    ToolRun json = RunTool({"header", f.archive, "u00[01]", "--json"});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(json.out.front(), '[');
    EXPECT_NE(json.out.find("{\"entry\":\"u000RLEi\",\"header\":\"RLEi\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("},{\"entry\":\"u001RLEi\""), std::string::npos) << json.out;
    EXPECT_EQ(json.out.substr(json.out.size() - 2), "]\n");
}

TEST(NamePatternCommands, SetPaletteAndFlipActOnEveryMatch) {
    Fixture f;
    ToolRun set = RunTool({"set-palette", f.archive, "u00?", "p001CPal"});
    EXPECT_EQ(set.exitCode, 0) << set.err;
    EXPECT_NE(f.header("u000").find("Palette: p001"), std::string::npos);
    EXPECT_NE(f.header("u001").find("Palette: p001"), std::string::npos);

    // u000's rows 5 5 5 / 7 8 ? mirror to 5 5 5 / ? 8 7; the export shows which way it faces.
    auto exported = [&](const std::string& out) {
        // EXPECT is used because ASSERT returns without a value, which a lambda returning a string
        // can't do.
        EXPECT_EQ(RunTool({"export", f.archive, "u000", (f.temp / out).string(), "--indexed"}).exitCode, 0);
        return ReadWholeFile(f.temp / out);
    };
    const std::string before = exported("before.bmp");
    ToolRun flip = RunTool({"flip", f.archive, "u*"});
    EXPECT_EQ(flip.exitCode, 0) << flip.err;
    EXPECT_FALSE(exported("mirrored.bmp") == before);
    // The bare star covers the palettes' names as well, and flip has to pass over them without
    // failing.
    ToolRun back = RunTool({"flip", f.archive, "*"});
    EXPECT_EQ(back.exitCode, 0) << back.err;
    EXPECT_TRUE(exported("back.bmp") == before) << "mirrored twice, the picture faces as before";
}

TEST(NamePatternCommands, ExportAllOnlyTheMatches) {
    Fixture f;
    // The pattern has no wildcard: the short name u001 must still pick the entry u001RLEi.
    ToolRun run = RunTool({"export-all", f.archive, (f.temp / "out").string(), "--only", "u001"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(f.temp / "out" / "u001RLEi.bmp"));
    EXPECT_FALSE(std::filesystem::exists(f.temp / "out" / "u000RLEi.bmp"));
}

TEST(NamePatternCommands, PatternMatchingNothingFailsAndWritesNothing) {
    Fixture f;
    const std::string before = ReadWholeFile(f.archive);
    const std::vector<std::vector<std::string>> commands = {
        {"header", f.archive, "x*"},
        {"flip", f.archive, "x*"},
        {"set-palette", f.archive, "p*", "0"}, // palettes are no pictures
        {"export-all", f.archive, (f.temp / "none").string(), "--only", "z?"},
    };
    for (const auto& command : commands) {
        ToolRun run = RunTool(command);
        EXPECT_EQ(run.exitCode, 1) << command[0];
        EXPECT_NE(run.err.find("no picture matches"), std::string::npos) << run.err;
        // One newline means the error is a single line.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    // Checked once after all four commands, so none of them may have touched the archive.
    EXPECT_EQ(ReadWholeFile(f.archive), before);
    EXPECT_FALSE(std::filesystem::exists(f.temp / "none"));
}

} // namespace
} // namespace dat::test
