// The built program itself: its version and its exit code on a failure.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

struct ProgramRun {
    int exitCode = -1;
    std::string output;
};

ProgramRun RunProgram(const std::string& arguments) {
    ProgramRun run;
    std::string command = std::string("'") + DAT_TOOL_PATH + "' " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[256];
    while (size_t count = std::fread(buffer, 1, sizeof buffer, pipe))
        run.output.append(buffer, count);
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

    EXPECT_EQ(RunProgram("info").exitCode, 2);
}

} // namespace
