#pragma once

// Runs a built program through the shell and collects what it prints, for the tests of
// whole programs.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace dat::test {

struct ProgramRun {
    int exitCode = -1; // -1 when the program did not exit normally (a crash, an abort)
    std::string out;
    std::string err;
};

inline std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// commandPrefix is put before the program unquoted, for "env -u DISPLAY" and the like.
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& commandPrefix = {}) {
    ProgramRun run;
    const std::filesystem::path errFile =
        std::filesystem::temp_directory_path() / ("dat-test-stderr-" + std::to_string(::getpid()));
    std::string command = commandPrefix + " " + ShellQuoted(program);
    for (const std::string& argument : arguments)
        command += " " + ShellQuoted(argument);
    command += " 2>" + ShellQuoted(errFile.string());
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return run;
    }
    char buffer[4096];
    while (size_t count = std::fread(buffer, 1, sizeof buffer, pipe))
        run.out.append(buffer, count);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream errStream(errFile, std::ios::binary);
    run.err.assign(std::istreambuf_iterator<char>(errStream), {});
    std::filesystem::remove(errFile);
    return run;
}

} // namespace dat::test
