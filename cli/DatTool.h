#pragma once

#include <iosfwd>
#include <span>
#include <string>

namespace dat {

// Runs dat-tool with its arguments (the program name excluded: args[0] is the
// command) and returns the exit code: 0 on success, 1 on a failure (one line
// "dat-tool: MESSAGE" on err), 2 on a usage error.
int RunDatTool(std::span<const std::string> args, std::ostream& out, std::ostream& err);

} // namespace dat
