// dat-tool over an archive with a bad block: every command that needs the block fails
// with one line naming the file and the error, and writes nothing.
#include "CliTestSupport.h"

#include "archive/EntryLookup.h"
#include "archive/IndexLoader.h"
#include "image/RowEncoder.h"
#include "support/UnreadableStretch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace dat::test {
namespace {

// The index comes first, and a filler longer than the index search's first block keeps
// the pictures out of what every open reads. u000's rows hold an escape inside a literal
// group, so that its mirror is encoded anew through a rewrite; u002's rows mirror in
// place; u001 is a larger picture, whose middle lies beyond what reading the others reads
// ahead.
std::string FaultArchive() {
    std::string filler = "fill" + BigEndian32(140000);
    filler.resize(140008, 'x');
    PixelGrid noise(400, 400, 0);
    for (int y = 1; y <= 400; ++y)
        for (int x = 1; x <= 400; ++x)
            noise.set(x, y, static_cast<uint8_t>((x * 37 + y * 11) % 200));
    const std::string escapeInGroup = Bytes({0, 6, 0x82, 5, 255, 2});
    return ArchiveBuilder()
        .palette("p000", RampPalette())
        .placeIndex()
        .chunk("fillDATA", filler)
        .image("u000", "p000", 3, 2, escapeInGroup + escapeInGroup)
        .image("u002", "p000", 3, 1, Bytes({0, 6, 1, 5, 2, 7}))
        .image("u001", "p000", 400, 400, EncodeRows(noise))
        .build();
}

// The 0-based offset of the middle of the rows of the named picture.
int64_t MiddleOfRows(const std::filesystem::path& archive, const std::string& name) {
    FileChannel channel;
    channel.openExisting(archive);
    Document doc;
    LoadIndex(doc, channel);
    const int entry = FindFirstEntry(doc, name + "RLEi");
    if (entry == NoEntry)
        throw std::runtime_error("no picture " + name);
    const IndexRow& row = doc.IndexTable[static_cast<size_t>(entry)];
    return row.offset + 18 + (row.length - 18) / 2;
}

std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(entry.path().lexically_relative(folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ReadFaults, ACommandThatMeetsABadBlockFailsWithOneLineAndWritesNothing) {
    struct Case {
        const char* behaviour;
        std::string command;
        std::vector<std::string> args; // after the archive; file names are in the test's folder
        const char* badPicture;
        const char* says; // in the message
    };
    const Case cases[] = {
        {"export", "export", {"u001", "out.png"}, "u001", "could not be read"},
        {"export indexed", "export", {"u001", "out.bmp", "--indexed"}, "u001", "could not be read"},
        {"export-all", "export-all", {"all"}, "u001", "could not be read"},
        {"collage", "collage", {"c.bmp"}, "u001", "could not be read"},
        {"flip in place", "flip", {"u002"}, "u002", "could not be read"},
        {"delete, the copy of another picture failing", "delete", {"u000"}, "u001", "ART.DAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        TempFolder temp;
        const std::filesystem::path archive = temp / "ART.DAT";
        const std::string original = FaultArchive();
        WriteWholeFile(archive, original);
        const int64_t badAt = MiddleOfRows(archive, c.badPicture);
        UnreadableStretch bad(archive, badAt, badAt + 16);
        const FileOpsInPlace inPlace(bad);

        std::vector<std::string> args{c.command, archive.string()};
        for (const std::string& arg : c.args)
            args.push_back(arg.starts_with("u00") || arg.starts_with("--") ? arg : (temp / arg).string());
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_TRUE(run.err.starts_with("dat-tool: ")) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find("ART.DAT"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(std::strerror(EIO)), std::string::npos) << run.err;
        EXPECT_GE(bad.failures(), 1);
        EXPECT_EQ(FolderEntries(temp.path()), std::vector<std::string>{"ART.DAT"});
        EXPECT_EQ(ReadWholeFile(archive), original);
    }
}

// The layer fails only the bytes it is given: the same commands on the other pictures go through.
TEST(ReadFaults, ABadBlockElsewhereLeavesTheCommandsThatDoNotNeedIt) {
    TempFolder temp;
    const std::filesystem::path archive = temp / "ART.DAT";
    WriteWholeFile(archive, FaultArchive());
    const int64_t badAt = MiddleOfRows(archive, "u001");
    UnreadableStretch bad(archive, badAt, badAt + 16);
    const FileOpsInPlace inPlace(bad);

    const ToolRun exported = RunTool({"export", archive.string(), "u000", (temp / "u000.png").string()});
    EXPECT_EQ(exported.exitCode, 0) << exported.err;
    const ToolRun flipped = RunTool({"flip", archive.string(), "u002"});
    EXPECT_EQ(flipped.exitCode, 0) << flipped.err;
    // u000's mirror is encoded anew but keeps its length: it goes in place, past u001 unread.
    const ToolRun reencoded = RunTool({"flip", archive.string(), "u000"});
    EXPECT_EQ(reencoded.exitCode, 0) << reencoded.err;
    EXPECT_EQ(bad.failures(), 0);
    EXPECT_TRUE(std::filesystem::exists(temp / "u000.png"));
}

} // namespace
} // namespace dat::test
