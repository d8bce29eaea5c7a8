// The built program itself: its version and its exit code on a failure.
#include "CliTestSupport.h"
#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {

// The exit code starts at -1, which no program can exit with, so a pipe that did not open cannot
// pass for a real result.
struct ProgramRun {
    int exitCode = -1;
    std::string output;
};

// The shell splits the arguments, so a path with spaces needs its own quotes inside them. Standard
// error is joined to the output, so an error message is compared in the same string as normal
// output. dat::test::RunProgram, used further down, takes a list of arguments instead and has a
// separate err.
ProgramRun RunProgram(const std::string& arguments) {
    ProgramRun run;
    std::string command = std::string("'") + DAT_TOOL_PATH + "' " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[256];
    // The buffer has no closing zero, so the count says how much to append; a count of 0 ends the
    // loop.
    while (size_t count = std::fread(buffer, 1, sizeof buffer, pipe))
        run.output.append(buffer, count);
    // Closing waits for the program and gives its wait status. It comes after reading to the end,
    // so the program is not cut off while it still writes. A program ended by a signal has no exit
    // code and counts as -1.
    int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(DatToolProgram, PrintsItsVersionAndFailsWithExitCodeOne) {
    ProgramRun version = RunProgram("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, "dat-tool " DAT_EXPECTED_VERSION "\n");

    ProgramRun failure = RunProgram("info /nonexistent/ART.DAT");
    EXPECT_EQ(failure.exitCode, 1);
    EXPECT_EQ(failure.output, "dat-tool: /nonexistent/ART.DAT: no such archive file\n");

    // A command without its archive argument gives 2, apart from the 1 of a command that ran and
    // failed.
    EXPECT_EQ(RunProgram("info").exitCode, 2);
}

} // namespace

namespace {

TEST(DatToolProgram, OutputThatCannotBeWrittenIsAFailure) {
    dat::test::TempFolder temp;
    dat::test::SmallArchive().writeTo(temp / "ART.DAT");
    const std::string errPath = (temp / "err").string();
    const std::string archive = "'" + (temp / "ART.DAT").string() + "'";
    for (const std::string& command : {std::string("--version"), "list " + archive,
                                       "info " + archive + " --json", "palettes " + archive}) {
        SCOPED_TRACE(command);
        // Each write to /dev/full fails as on a full disk. Standard error goes to a file of its
        // own, so the message about the failed write can still be read.
        const std::string line =
            std::string("'") + DAT_TOOL_PATH + "' " + command + " > /dev/full 2> '" + errPath + "'";
        const int status = std::system(line.c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
        FILE* err = std::fopen(errPath.c_str(), "r");
        ASSERT_NE(err, nullptr);
        std::string text;
        char buffer[256];
        while (size_t count = std::fread(buffer, 1, sizeof buffer, err))
            text.append(buffer, count);
        std::fclose(err);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the text begins with the prefix.
        EXPECT_EQ(text.rfind("dat-tool: ", 0), 0u) << text;
    }
}

} // namespace

namespace {

#if DAT_PICTURE_MODULE
// The program alone, without its picture library module beside it or where an install
// puts it: commands on archives and bitmaps work, a PNG is refused in one line.
TEST(DatToolProgram, LoadsItsPictureLibraryOnlyForPictureFilesTheCoreDoesNotHandle) {
    dat::test::TempFolder temp;
    dat::test::SmallArchive().writeTo(temp / "ART.DAT");
    std::filesystem::create_directories(temp / "bin");
    // Just the executable is copied, so nothing lies beside it in bin.
    std::filesystem::copy_file(DAT_TOOL_PATH, temp / "bin" / "dat-tool");
    const std::string alone = (temp / "bin" / "dat-tool").string();
    const std::string archive = (temp / "ART.DAT").string();

    EXPECT_EQ(dat::test::RunProgram(alone, {"info", archive}).exitCode, 0);
    EXPECT_EQ(
        dat::test::RunProgram(alone, {"export", archive, "u000", (temp / "u000.bmp").string()}).exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(temp / "u000.bmp"));

    const dat::test::ProgramRun png =
        dat::test::RunProgram(alone, {"export", archive, "u000", (temp / "u000.png").string()});
    EXPECT_EQ(png.exitCode, 1);
    EXPECT_EQ(std::count(png.err.begin(), png.err.end(), '\n'), 1) << png.err;
    EXPECT_NE(png.err.find("the picture library could not be loaded"), std::string::npos) << png.err;
    // The refused export must not leave an empty or partial file under the target name.
    EXPECT_FALSE(std::filesystem::exists(temp / "u000.png"));

    // The program where the build put it finds the module beside it.
    EXPECT_EQ(dat::test::RunProgram(DAT_TOOL_PATH, {"export", archive, "u000", (temp / "u000.png").string()})
                  .exitCode,
              0);
    EXPECT_TRUE(std::filesystem::exists(temp / "u000.png"));
}
#endif

} // namespace
