#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dat::cli {

// A command line that does not fit the command's synopsis; dat-tool exits with 2.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

// One option a command accepts: "--json" (a flag) or "--zoom" (takes a value, given
// as "--zoom 4" or "--zoom=4").
struct OptionDefinition {
    std::string_view name;
    bool takesValue = false;
};

struct ParsedArguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string, std::less<>> options; // flags map to ""
    bool help = false;

    // Positional argument i as the path it names.
    std::filesystem::path pathAt(size_t i) const;
    bool has(std::string_view option) const { return options.find(option) != options.end(); }
    std::optional<std::string> value(std::string_view option) const;
};

// Splits a command's arguments (the command name itself excluded) into positional
// arguments and options. "--help" anywhere asks for help; "--" ends the options, so
// that a name starting with "-" can be given. Throws UsageError for an unknown
// option, a missing value or an option given twice.
ParsedArguments ParseArguments(std::span<const std::string> arguments,
                               std::span<const OptionDefinition> options);

// A whole number from first to last, or UsageError naming the option.
int ParseBoundedNumber(std::string_view option, std::string_view text, int first, int last);

} // namespace dat::cli
