// dat-editor's command line, run as a user would, with no display at all: the answers
// that need no window must come before Qt looks for one.
#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace dat::test {
namespace {

const std::string NoDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM";

ProgramRun RunEditor(const std::vector<std::string>& arguments) {
    return RunProgram(DAT_EDITOR_PATH, arguments, NoDisplay);
}

TEST(EditorCommandLine, VersionAndHelpPrintAndExitWithoutADisplay) {
    ProgramRun version = RunEditor({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "dat-editor " DAT_EXPECTED_VERSION "\n");
    EXPECT_EQ(version.err, "");

    for (const char* option : {"--help", "-h"}) {
        ProgramRun help = RunEditor({option});
        EXPECT_EQ(help.exitCode, 0) << option;
        EXPECT_TRUE(help.out.starts_with("usage: dat-editor [ARCHIVE]\n")) << help.out;
        EXPECT_EQ(help.err, "") << option;
    }
    // Asked for after an archive name, help still wins over opening a window.
    EXPECT_EQ(RunEditor({"ART.DAT", "--help"}).exitCode, 0);
}

TEST(EditorCommandLine, WithoutADisplayItSaysSoInOneLineInsteadOfAborting) {
    ProgramRun run = RunEditor({"ART.DAT"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("dat-editor: no display")) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

TEST(EditorCommandLine, UsageErrorsExitWithTwoAndNameTheFault) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"--frobnicate"}, "dat-editor: unknown option \"--frobnicate\"\n"},
        {{"-x", "ART.DAT"}, "dat-editor: unknown option \"-x\"\n"},
        {{"ART.DAT", "TILEART.DAT"}, "dat-editor: more than one archive given\n"},
        {{"ART.DAT", "-style"}, "dat-editor: option -style needs a value\n"},
    };
    for (const Case& c : cases) {
        ProgramRun run = RunEditor(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.message;
        EXPECT_EQ(run.out, "") << c.message;
        EXPECT_EQ(run.err, c.message + "usage: dat-editor [ARCHIVE] (see dat-editor --help)\n");
    }
}

} // namespace
} // namespace dat::test
