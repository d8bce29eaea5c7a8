// dat-tool's bash completion, run in bash against the built program and a small archive.
#include "support/ArchiveBuilder.h"
#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace dat::test {
namespace {

using Words = std::set<std::string>;

// GoogleTest makes a new fixture object for each test, so the tests share neither folder nor
// archive. What complete() returns is a set: neither the order of the candidates nor a repeated
// one is checked.
class CompletionTest : public ::testing::Test {
protected:
    // Each kind of chunk has its own first letter: p for palettes, u for pictures, t for the text.
    // An empty word where only palettes fit must therefore give p000CPal and p001CPal and nothing
    // else. The expected sets below spell these names out, so a change here changes them too.
    void SetUp() override {
        ArchiveBuilder()
            .palette("p000", RampPalette())
            .image("u000", "p000", 1, 1, BigEndian16(4) + Bytes({1, 7}))
            .palette("p001", RampPalette())
            .image("u001", "p001", 1, 1, BigEndian16(4) + Bytes({1, 9}))
            .chunk("txt0TEXT", "TEXT" + BigEndian32(1) + "x")
            .writeTo(temp / "ART.DAT");
    }

    // The candidates offered for the last of words, typed in the archive's folder.
    Words complete(const std::vector<std::string>& words) {
        // The steps are joined by &&, so one that fails ends the script with its exit code and
        // nothing is printed. The built program's folder goes first in PATH, ahead of any
        // installed dat-tool, and the cd lets a plain ART.DAT be found.
        std::string script =
            "source " + ShellQuoted(DAT_SOURCE_DIR "/dist/completion/dat-tool.bash") +
            " && PATH=" + ShellQuoted(std::filesystem::path(DAT_TOOL_PATH).parent_path().string()) +
            ":$PATH && cd " + ShellQuoted(temp.path().string()) + " && COMP_WORDS=(";
        // Quoting keeps u0* from being expanded by bash and lets an empty word stay an element of
        // the array.
        for (const std::string& word : words)
            script += ShellQuoted(word) + " ";
        // COMP_CWORD counts from 0 with the command itself as word 0, so {"dat-tool", "ex"} gives
        // 1. The words must not be empty, as size() - 1 is unsigned.
        script += ") && COMP_CWORD=" + std::to_string(words.size() - 1) +
                  " && _dat_tool && printf '%s\\n' \"${COMPREPLY[@]}\"";
        ProgramRun run = RunProgram("bash", {"--norc", "--noprofile", "-c", script});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // Anything written to stderr during completion would land in the middle of the line being
        // typed, so even a missing archive must stay silent.
        EXPECT_EQ(run.err, "");
        Words offered;
        std::istringstream lines(run.out);
        for (std::string line; std::getline(lines, line);) {
            // With an empty COMPREPLY, printf still runs its format once and prints a bare
            // newline. Skipping it makes no candidates an empty set.
            if (!line.empty())
                offered.insert(line);
        }
        return offered;
    }

    TempFolder temp;
};

TEST_F(CompletionTest, OffersCommandsOptionsAndTheArchivesOwnNames) {
    // The words are the whole command line, the last one being the word under the cursor. The sets
    // are compared whole, so a candidate too many fails like a missing one.
    struct Case {
        std::vector<std::string> words;
        Words expected;
    };
    const Case cases[] = {
        {{"dat-tool", "ex"}, {"export", "export-all", "extract", "extract-all"}},
        {{"dat-tool", "--v"}, {"--version"}},
        {{"dat-tool", "list", "AR"}, {"ART.DAT"}},
        {{"dat-tool", "export", "ART.DAT", "u0"}, {"u000RLEi", "u001RLEi"}},
        {{"dat-tool", "export", "ART.DAT", "u000", "out.bmp", "--"}, {"--zoom", "--indexed", "--help"}},
        // An option and its value before the archive are stepped over.
        {{"dat-tool", "export", "--zoom", "2", "ART.DAT", "t"}, {"txt0TEXT"}},
        {{"dat-tool", "export-all", "ART.DAT", "out", "--format", ""}, {"bmp", "png"}},
        {{"dat-tool", "set-palette", "ART.DAT", "u000", ""}, {"p000CPal", "p001CPal"}},
        {{"dat-tool", "import", "ART.DAT", "u000", "in.bmp", "--palette", ""}, {"p000CPal", "p001CPal"}},
        {{"dat-tool", "import-all", "ART.DAT", "in", "--k"}, {"--keep-indexes"}},
        // Options outside brackets, and a choice of two in parentheses, take their values too.
        {{"dat-tool", "palette-sort", "ART.DAT", "p000CPal", "0", "9", "--by", ""},
         {"lightness", "hue", "use"}},
        {{"dat-tool", "palette-sort", "--by", "hue", "ART.DAT", "p"}, {"p000CPal", "p001CPal"}},
        {{"dat-tool", "palette-add", "ART.DAT", "pnew", "--from", ""}, {"p000CPal", "p001CPal"}},
        {{"dat-tool", "palette-add", "--file", "x.gpl", "ART.DAT", "t"}, {"txt0TEXT"}},
        {{"dat-tool", "move", "ART.DAT", "u000", "--after", "t"}, {"txt0TEXT"}},
        // A repeated last argument goes on completing; a command's last one does not.
        {{"dat-tool", "collage", "ART.DAT", "out.bmp", "u000RLEi", "u"}, {"u000RLEi", "u001RLEi"}},
        {{"dat-tool", "flip", "ART.DAT", "u000RLEi", ""}, {}},
        // A positional choice, and the values of an option after positional numbers.
        {{"dat-tool", "transform", "ART.DAT", "u0*", "rot"}, {"rotate-90", "rotate-180", "rotate-270"}},
        {{"dat-tool", "resize", "ART.DAT", "u000", "4", "4", "--anchor", "top"},
         {"top-left", "top", "top-right"}},
        {{"dat-tool", "crop", "ART.DAT", "u000", ""}, {}},
        {{"dat-tool", "sheet-export", "ART.DAT", "sheet.png", "--only", "u"}, {"u000RLEi", "u001RLEi"}},
        // No archive, no names, and no complaint.
        {{"dat-tool", "header", "missing.DAT", "u"}, {}},
        {{"dat-tool", "no-such-command", ""}, {}},
    };
    for (const Case& c : cases) {
        std::string typed;
        for (const std::string& word : c.words)
            typed += word + ' ';
        EXPECT_EQ(complete(c.words), c.expected) << typed;
    }
}

TEST_F(CompletionTest, OffersEveryCommandOfTheHelp) {
    Words offered = complete({"dat-tool", ""});
    ProgramRun help = RunProgram(DAT_TOOL_PATH, {"--help"});
    // The 11 is the length of the heading searched for, with both its newlines, so reading starts
    // at the first command's line.
    std::istringstream lines(help.out.substr(help.out.find("\ncommands:\n") + 11));
    size_t commands = 0;
    for (std::string line; std::getline(lines, line) && line.starts_with("  "); ++commands) {
        // The name runs from after the two-space indent to the next space: in "  export ART" that
        // space is at 8, giving 6 characters from 2.
        const std::string command = line.substr(2, line.find(' ', 2) - 2);
        EXPECT_TRUE(offered.count(command)) << command;
    }
    // Without a lower bound, a help text whose list was not found could pass with nothing
    // compared.
    EXPECT_GE(commands, 10u);
    EXPECT_TRUE(offered.count("--help") && offered.count("--version"));
}

} // namespace
} // namespace dat::test
