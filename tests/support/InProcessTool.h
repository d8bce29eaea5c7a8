#pragma once

// dat-tool run in-process, for the tests that link it: its exit code and what it said.

#include "cli/DatTool.h"

#include <sstream>
#include <string>
#include <vector>

namespace dat::test {

struct ToolRun {
    int exitCode = 0;
    std::string out;
    std::string err;
};

inline ToolRun RunTool(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunDatTool(args, out, err);
    return {code, out.str(), err.str()};
}

} // namespace dat::test
