/*
 * Turns a command's argument strings into positional arguments and a map of options, and reads
 * bounded whole numbers from text. ParseArguments goes through the strings once, left to right,
 * and checks each option against the table its caller passes in. What does not fit is thrown as
 * UsageError, so a caller gets a complete result or none.
 */
#include "Arguments.h"

#include "host/Folders.h"

#include <charconv>

namespace dat::cli {

std::filesystem::path ParsedArguments::pathAt(size_t i) const {
    return PathFromUtf8(positional.at(i));
}

std::optional<std::string> ParsedArguments::value(std::string_view option) const {
    auto found = options.find(option);
    if (found == options.end())
        return std::nullopt;
    return found->second;
}

ParsedArguments ParseArguments(std::span<const std::string> arguments,
                               std::span<const OptionDefinition> options) {
    ParsedArguments parsed;
    bool optionsEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // An empty string or a lone "-" is too short to be an option and counts as positional,
        // which lets extract take "-" as its OUT.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            parsed.positional.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            parsed.help = true;
            continue;
        }
        std::string name = argument;
        std::optional<std::string> inlineValue;
        // Only the first '=' splits, so a value may hold further ones: "--only=a=b" gives "--only"
        // and "a=b".
        if (auto equals = argument.find('='); equals != std::string::npos) {
            name = argument.substr(0, equals);
            inlineValue = argument.substr(equals + 1);
        }
        const OptionDefinition* definition = nullptr;
        for (const OptionDefinition& candidate : options) {
            if (candidate.name == name)
                definition = &candidate;
        }
        if (!definition)
            throw UsageError("unknown option " + name);
        if (parsed.has(name))
            throw UsageError("option " + name + " given twice");
        if (!definition->takesValue) {
            if (inlineValue)
                throw UsageError("option " + name + " takes no value");
            parsed.options.emplace(name, "");
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= arguments.size())
                throw UsageError("option " + name + " needs a value");
            // The next argument is taken whatever it looks like, even "-1" or "--help"; advancing
            // i keeps it from being read again.
            inlineValue = arguments[++i];
        }
        parsed.options.emplace(name, *inlineValue);
    }
    return parsed;
}

int ParseBoundedNumber(std::string_view option, std::string_view text, int first, int last) {
    int number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars stops at the first character it cannot use, so "4x" leaves end short of the
    // text's end and is refused.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || number < first ||
        number > last)
        throw UsageError(std::string(option) + " must be a whole number from " + std::to_string(first) +
                         " to " + std::to_string(last) + ", not \"" + std::string(text) + "\"");
    return number;
}

} // namespace dat::cli
