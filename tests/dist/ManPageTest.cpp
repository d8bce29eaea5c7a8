// The manual pages against the programs' own help: every command and option that the
// help lists has its place in the page.
#include "support/ArchiveBuilder.h"
#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string_view>

namespace dat::test {
namespace {

std::string ManPage(const std::string& name) {
    return ReadWholeFile(std::filesystem::path(DAT_MAN_DIR) / name);
}

// "--zoom" as roff writes it.
std::string RoffText(const std::string& option) {
    // Each hyphen gets a backslash, so "--zoom" becomes "\-\-zoom". The pages are searched in
    // their source form, where a bare "--zoom" would not count.
    std::string text;
    for (char c : option)
        text += c == '-' ? std::string("\\-") : std::string(1, c);
    return text;
}

// Every "-x" and "--word" that stands at the start of a word, a bracket or a bar.
std::set<std::string> OptionsIn(const std::string& text) {
    std::set<std::string> options;
    auto isLower = [](char c) { return c >= 'a' && c <= 'z'; };
    for (size_t i = 0; i < text.size(); ++i) {
        // Keeps out hyphens inside words such as "read-only", yet finds both options in
        // "[-a|--all]".
        const bool wordStart =
            i == 0 || std::string_view(" \t\n[|").find(text[i - 1]) != std::string_view::npos;
        if (!wordStart || text[i] != '-')
            continue;
        // end is placed on the first letter after one or two hyphens. Without a lower-case letter
        // there, as in "-1" or a lone "--", it is no option.
        size_t end = i + (text.compare(i, 2, "--") == 0 ? 2 : 1);
        if (end >= text.size() || !isLower(text[end]))
            continue;
        while (end < text.size() && (isLower(text[end]) || text[end] == '-'))
            ++end;
        options.insert(text.substr(i, end - i));
        // The loop's own step then passes over the character that ended the option. That loses
        // nothing, since it is no hyphen and so cannot begin the next one.
        i = end;
    }
    return options;
}

// The text of one ".SS" or ".SH" block of a page, up to the next heading.
std::string Section(const std::string& page, const std::string& heading) {
    // The line break after the heading keeps ".SS export" from matching ".SS export-all".
    const size_t start = page.find("\n" + heading + "\n");
    if (start == std::string::npos)
        return {};
    size_t end = page.size();
    // start is the line break before the block's own heading, so the search begins one further on,
    // or it would find that heading again. A heading not found gives npos, the largest value, and
    // min() keeps the page's end.
    for (const char* next : {"\n.SS ", "\n.SH "})
        end = std::min(end, page.find(next, start + 1));
    return page.substr(start, end - start);
}

TEST(ManPages, DatToolPageDescribesEveryCommandAndOptionOfItsHelp) {
    const std::string page = ManPage("dat-tool.1");
    ASSERT_FALSE(page.empty());
    EXPECT_NE(page.find("\"dat-tool " DAT_EXPECTED_VERSION "\""), std::string::npos);

    ProgramRun help = RunProgram(DAT_TOOL_PATH, {"--help"});
    ASSERT_EQ(help.exitCode, 0);
    std::vector<std::string> commands;
    std::istringstream lines(help.out.substr(help.out.find("\ncommands:\n") + 11));
    for (std::string line; std::getline(lines, line) && line.starts_with("  ");)
        commands.push_back(line.substr(2, line.find(' ', 2) - 2));
    // Without a minimum, a help text that no longer matches the parsing would leave the loop below
    // with little or nothing to check.
    ASSERT_GE(commands.size(), 10u) << help.out;

    for (const std::string& command : commands) {
        // Each option must be described in its own command's block; a mention under another
        // command does not count.
        const std::string section = Section(page, ".SS " + command);
        ASSERT_FALSE(section.empty()) << "dat-tool.1 has no \".SS " << command << "\" block";
        ProgramRun commandHelp = RunProgram(DAT_TOOL_PATH, {command, "--help"});
        for (const std::string& option : OptionsIn(commandHelp.out)) {
            // Every command is asked with --help here, so the blocks need not repeat it.
            if (option == "--help")
                continue;
            EXPECT_NE(section.find(RoffText(option)), std::string::npos)
                << "dat-tool.1 does not describe " << command << ' ' << option;
        }
    }
}

TEST(ManPages, DatEditorPageDescribesEveryOptionOfItsHelp) {
    const std::string page = ManPage("dat-editor.1");
    EXPECT_NE(page.find("\"dat-editor " DAT_EXPECTED_VERSION "\""), std::string::npos);
    const std::string options = Section(page, ".SH OPTIONS");
    ASSERT_FALSE(options.empty());

    ProgramRun help = RunProgram(DAT_EDITOR_PATH, {"--help"});
    ASSERT_EQ(help.exitCode, 0);
    const std::string listed = help.out.substr(help.out.find("\noptions:\n"));
    std::set<std::string> found;
    std::istringstream lines(listed);
    for (std::string line; std::getline(lines, line);) {
        // Only the column before the description is read: "  -h, --help  Show this" is cut at the
        // double blank after "--help", so options mentioned in a description are not taken for
        // listed ones. A line without that gap is read whole.
        if (line.starts_with("  -"))
            found.merge(OptionsIn(line.substr(0, line.find("  ", 2))));
    }
    ASSERT_FALSE(found.empty()) << help.out;
    for (const std::string& option : found)
        EXPECT_NE(options.find(RoffText(option)), std::string::npos) << "dat-editor.1 lacks " << option;
}

} // namespace
} // namespace dat::test
