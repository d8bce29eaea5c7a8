// An archive with hard links: a rewrite gives its path a new file and the other names keep
// the old one, which dat-tool says in a warning; a write in place reaches every name.
#include "CliTestSupport.h"

#include <gtest/gtest.h>

namespace dat::test {
namespace {

TEST(OtherNames, ARewriteSaysHowManyNamesKeepTheOldBytesAWriteInPlaceSaysNothing) {
    struct Case {
        const char* behaviour;
        std::vector<std::string> args; // after the archive
        int links;                     // other names made before the command
        int exitCode;
        std::string err;
        bool rewritten; // the path leads to a new file, the links to the old one
    };
    const std::string warning = "dat-tool: warning: ART.DAT was written as a new file; ";
    const Case cases[] = {
        {"a rewrite, one other name",
         {"delete", "u000"},
         1,
         0,
         warning + "its 1 other name (hard link) keeps the old bytes\n",
         true},
        {"a rewrite, two other names",
         {"delete", "u000"},
         2,
         0,
         warning + "its 2 other names (hard links) keep the old bytes\n",
         true},
        {"a rewrite, no other name", {"delete", "u000"}, 0, 0, "", true},
        {"a write in place", {"set-palette", "u000", "1"}, 1, 0, "", false},
        {"a failed command",
         {"delete", "u999"},
         1,
         1,
         "dat-tool: ART.DAT: no entry named \"u999RLEi\"\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        TempFolder temp;
        const std::filesystem::path archive = temp / "ART.DAT";
        SmallArchive().writeTo(archive);
        const std::string original = ReadWholeFile(archive);
        for (int i = 1; i <= c.links; ++i)
            std::filesystem::create_hard_link(archive, temp / ("LINK" + std::to_string(i) + ".DAT"));

        std::vector<std::string> args{c.args[0], archive.string()};
        args.insert(args.end(), c.args.begin() + 1, c.args.end());
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.err, c.err);
        const std::string now = ReadWholeFile(archive);
        EXPECT_EQ(now != original, c.exitCode == 0);
        for (int i = 1; i <= c.links; ++i)
            EXPECT_EQ(ReadWholeFile(temp / ("LINK" + std::to_string(i) + ".DAT")),
                      c.rewritten ? original : now);
    }
}

} // namespace
} // namespace dat::test
