/*
 * Runs the tool's commands that handle archive entries as raw chunks (extract, replace, insert,
 * duplicate and move) and checks the archive byte for byte. The fixture writes the same small
 * archive before each test, and the commands then change it on disk. To see what a command did, a
 * test reads the file into a Loaded, which parses its index and cuts out single chunks, and
 * compares it with one made earlier. Refused commands must leave the file exactly as it was.
 */
#include "CliTestSupport.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "archive/IndexLoader.h"
#include "image/ImageHeader.h"

#include <gtest/gtest.h>

namespace dat::test {
namespace {

// Like the bundled sample: a "Vers" head, palettes and pictures with a text and a sound
// entry between them, the index last.
std::string MixedArchive() {
    // The order matters to the tests: the text is entry 3 and the sound entry 6, counted from 1.
    // Each text or sound chunk is a four-letter tag, a 32-bit length without these 8 bytes, and
    // the data, so "hello" with its line end has length 6. A picture row starts with a length that
    // counts itself: 4, then a run of three 5s.
    return ArchiveBuilder()
        .head("Vers" + BigEndian32(4) + "4.10")
        .palette("p000", RampPalette())
        .image("u000", "p000", 3, 1, BigEndian16(4) + Bytes({3, 5}))
        .chunk("txt0TEXT", "TEXT" + BigEndian32(6) + "hello\n")
        .palette("p001", SecondPalette())
        .image("u001", "p001", 2, 2, BigEndian16(4) + Bytes({2, 9}) + BigEndian16(4) + Bytes({2, 10}))
        .chunk("snd0WAVE", "WAVE" + BigEndian32(5) + Bytes({128, 200, 255, 56, 0}))
        .build();
}

// A snapshot of an archive: it keeps its own copy of the bytes, so it still shows the old state
// after a command has rewritten the file.
struct Loaded {
    explicit Loaded(const std::string& fileBytes) : bytes(fileBytes) {
        // LoadIndex reads through a channel, so the bytes go to a scratch file first. The channel
        // is declared after the folder and is therefore destroyed before it.
        const TempFolder folder;
        WriteWholeFile(folder / "A.DAT", bytes);
        FileChannel channel;
        channel.openExisting(folder / "A.DAT");
        LoadIndex(doc, channel);
    }
    // Counts entries from 0, unlike DecodedIndexes and the tool's own numbers, which start at 1.
    // An entry outside the index makes at() throw.
    std::string chunk(int entry) const {
        const IndexRow& row = doc.IndexTable.at(static_cast<size_t>(entry));
        return bytes.substr(static_cast<size_t>(row.offset), static_cast<size_t>(row.length));
    }
    std::string chunk(const std::string& name) const { return chunk(FindFirstEntry(doc, name)); }
    // The file with the index's entries taken out: what must stay when only the order changes.
    std::string withoutIndexEntries() const {
        std::string rest = bytes;
        // IndexPos counts from 1, hence the - 1. The index header stays in, so a changed header or
        // a moved chunk still shows as a difference.
        rest.erase(static_cast<size_t>(doc.IndexPos - 1 + IndexHeaderLength),
                   static_cast<size_t>(IndexEntryLength * doc.EntryCount));
        return rest;
    }
    std::string bytes;
    Document doc;
};

class RawEntryCommands : public ::testing::Test {
protected:
    void SetUp() override { WriteWholeFile(archive, MixedArchive()); }
    // Reads the file anew at each call, so it shows what the last command left there.
    std::string bytes() const { return ReadWholeFile(archive); }

    // Must stay above archive, whose initial value uses it: members are set up in the order they
    // are declared.
    TempFolder temp;
    std::filesystem::path archive = temp / "ART.DAT";
};

TEST_F(RawEntryCommands, ExtractThenReplaceRawOfEveryEntryGivesTheArchiveBack) {
    const Loaded before(bytes());
    ToolRun all = RunTool({"extract-all", archive.string(), (temp / "raw").string(), "--raw"});
    ASSERT_EQ(all.exitCode, 0) << all.err;
    // The manifest counts from 1, so the text entry, which is row 2 of the index, has the number
    // 3.
    const std::string manifest = ReadWholeFile(temp / "raw" / "manifest.json");
    EXPECT_NE(manifest.find(
                  "{\"number\": 3, \"name\": \"txt0TEXT\", \"type\": \"TEXT\", \"file\": \"txt0TEXT.bin\""),
              std::string::npos)
        << manifest;
    // Each entry is replaced by its own bytes while the loop goes on comparing with the first
    // snapshot, so a replacement that disturbed a later chunk would show there or in the final
    // comparison.
    for (int i = 0; i < before.doc.EntryCount; ++i) {
        const std::string name = before.doc.EntryNames[static_cast<size_t>(i)];
        const std::string file = (temp / "raw" / (name + ".bin")).string();
        EXPECT_TRUE(ReadWholeFile(file) == before.chunk(i)) << name;
        // A dash as the target sends the chunk to standard output, which must carry the same bytes
        // as the file.
        ToolRun out = RunTool({"extract", archive.string(), name, "-"});
        EXPECT_TRUE(out.out == before.chunk(i)) << name << " on standard output";
        ToolRun back = RunTool({"replace-raw", archive.string(), name, file});
        EXPECT_EQ(back.exitCode, 0) << back.err;
    }
    EXPECT_TRUE(bytes() == before.bytes);
}

TEST_F(RawEntryCommands, ReplaceRawChangesOnlyThatChunkAndTheOldBytesPutItBack) {
    const Loaded before(bytes());
    ASSERT_EQ(RunTool({"extract", archive.string(), "txt0TEXT", (temp / "old.bin").string()}).exitCode, 0);
    // The new text has 20 bytes where the old one had 6. Other chunks may therefore lie elsewhere
    // afterwards, and they are looked up through the new index and not at their old offsets.
    const std::string longer = "TEXT" + BigEndian32(20) + "a longer text, here\n";
    WriteWholeFile(temp / "new.bin", longer);
    ToolRun run = RunTool({"replace-raw", archive.string(), "txt0TEXT", (temp / "new.bin").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Loaded after(bytes());
    EXPECT_TRUE(after.chunk("txt0TEXT") == longer);
    for (const char* name : {"p000CPal", "u000RLEi", "p001CPal", "u001RLEi", "snd0WAVE"})
        EXPECT_TRUE(after.chunk(name) == before.chunk(name)) << name;
    ASSERT_EQ(RunTool({"replace-raw", archive.string(), "txt0TEXT", (temp / "old.bin").string()}).exitCode,
              0);
    EXPECT_TRUE(bytes() == before.bytes);
}

TEST_F(RawEntryCommands, InsertAddsAChunkOfAnyTypeAtTheEndOfTheIndex) {
    const Loaded before(bytes());
    const std::string sound = "WAVE" + BigEndian32(3) + Bytes({1, 2, 3});
    WriteWholeFile(temp / "snd.bin", sound);
    // A picture chunk holds its own name in bytes 8 to 11, after the tag and the length. It has to
    // be changed to u002 too, because a header that names another entry is refused.
    WriteWholeFile(temp / "pic.bin", before.chunk("u001RLEi").replace(8, 4, "u002"));
    ASSERT_EQ(RunTool({"insert", archive.string(), "snd1WAVE", (temp / "snd.bin").string()}).exitCode, 0);
    ToolRun picture = RunTool({"insert", archive.string(), "u002", (temp / "pic.bin").string()});
    ASSERT_EQ(picture.exitCode, 0) << picture.err;
    const Loaded after(bytes());
    ASSERT_EQ(after.doc.EntryCount, before.doc.EntryCount + 2);
    // The old count, used as a position from 0, is the first new entry.
    EXPECT_EQ(after.doc.EntryNames[static_cast<size_t>(before.doc.EntryCount)], "snd1WAVE");
    EXPECT_EQ(after.doc.EntryNames.back(), "u002RLEi");
    EXPECT_TRUE(after.chunk("snd1WAVE") == sound);
    // Here the count itself is the number of the last entry, as DecodedIndexes starts at 1. The
    // result is the picture of u001: a row of 9s above a row of 10s.
    EXPECT_EQ(DecodedIndexes(archive, after.doc.EntryCount), (std::vector<int>{9, 9, 10, 10}));
}

TEST_F(RawEntryCommands, DuplicateCopiesTheChunkAndAPicturesHeaderNameFollows) {
    const Loaded before(bytes());
    ASSERT_EQ(RunTool({"duplicate", archive.string(), "u000", "u009"}).exitCode, 0);
    ASSERT_EQ(RunTool({"duplicate", archive.string(), "txt0TEXT", "txt1"}).exitCode, 0);
    const Loaded after(bytes());
    ASSERT_EQ(after.doc.EntryCount, before.doc.EntryCount + 2);
    for (int i = 0; i < before.doc.EntryCount; ++i) {
        const std::string& name = before.doc.EntryNames[static_cast<size_t>(i)];
        EXPECT_TRUE(after.chunk(name) == before.chunk(i)) << name;
    }
    std::string copy = after.chunk("u009RLEi");
    EXPECT_EQ(copy.substr(8, 4), "u009");
    // With the four name bytes set back, the copy must equal its source, so nothing else in the
    // chunk may differ.
    EXPECT_TRUE(copy.replace(8, 4, "u000") == before.chunk("u000RLEi"));
    EXPECT_TRUE(after.chunk("txt1TEXT") == before.chunk("txt0TEXT")) << "the type is the entry's own";
}

TEST_F(RawEntryCommands, MoveChangesOnlyTheOrderOfTheIndex) {
    struct Case {
        std::vector<std::string> placement;
        std::vector<std::string> order;
    } cases[] = {
        {{"--before", "p000CPal"}, {"snd0WAVE", "p000CPal", "u000RLEi", "txt0TEXT", "p001CPal", "u001RLEi"}},
        {{"--after", "u000"}, {"p000CPal", "u000RLEi", "snd0WAVE", "txt0TEXT", "p001CPal", "u001RLEi"}},
        {{"--to", "6"}, {"p000CPal", "u000RLEi", "txt0TEXT", "p001CPal", "u001RLEi", "snd0WAVE"}},
        {{"--to", "4"}, {"p000CPal", "u000RLEi", "txt0TEXT", "snd0WAVE", "p001CPal", "u001RLEi"}},
    };
    // The sound entry starts in place 6, so "--to 6" covers a move that changes nothing, and "--to
    // 4" pushes the old fourth and fifth entries back by one.
    const Loaded before(MixedArchive());
    for (const Case& c : cases) {
        WriteWholeFile(archive, MixedArchive());
        std::vector<std::string> args{"move", archive.string(), "snd0WAVE"};
        args.insert(args.end(), c.placement.begin(), c.placement.end());
        ToolRun run = RunTool(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const Loaded after(bytes());
        EXPECT_EQ(after.doc.EntryNames, c.order) << c.placement[0];
        EXPECT_TRUE(after.withoutIndexEntries() == before.withoutIndexEntries()) << c.placement[0];
        // Looks each chunk up by name, since its position in the index may have changed; this
        // proves that the rows kept their offsets and lengths while moving.
        for (int i = 0; i < before.doc.EntryCount; ++i)
            EXPECT_TRUE(after.chunk(before.doc.EntryNames[static_cast<size_t>(i)]) == before.chunk(i));
    }
}

TEST_F(RawEntryCommands, RefusalsWriteOneLineAndNothingElse) {
    const Loaded before(bytes());
    WriteWholeFile(temp / "text.bin", before.chunk("txt0TEXT"));
    WriteWholeFile(temp / "u001.bin", before.chunk("u001RLEi"));
    const std::string a = archive.string();
    // Exit code 1 stands for a request that does not fit the archive or the files, 2 for a command
    // line that is itself incomplete or contradictory. Place 7 is refused because the archive has
    // six entries.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* messagePart;
    } cases[] = {
        {{"insert", a, "u005", (temp / "text.bin").string()}, 1, "tag is \"TEXT\""},
        {{"insert", a, "txt5TEXT", (temp / "u001.bin").string()}, 1, "tag is \"RLEi\""},
        {{"replace-raw", a, "u000", (temp / "u001.bin").string()}, 1, "header names \"u001\""},
        {{"insert", a, "txt0TEXT", (temp / "text.bin").string()}, 1, "is taken"},
        // Searched from the end (a "Vers" head), the index must not find the name first.
        {{"insert", a, "IndxDATA", (temp / "text.bin").string()}, 1, "would spell \"Indx\""},
        {{"replace-raw", a, "txt0TEXT", (temp / "missing.bin").string()}, 1, "missing.bin"},
        {{"replace-raw", a, "nope", (temp / "text.bin").string()}, 1, "no entry named \"nopeRLEi\""},
        {{"duplicate", a, "u000", "u001"}, 1, "is taken"},
        {{"duplicate", a, "u000", "u009TEXT"}, 1, "keeps its type"},
        {{"move", a, "u000", "--before", "u000"}, 1, "before itself"},
        {{"move", a, "u000", "--to", "7"}, 1, "no place 7"},
        {{"move", a, "u000"}, 2, "give one of"},
        {{"move", a, "u000", "--to", "1", "--after", "u001"}, 2, "give one of"},
        {{"extract-all", a, (temp / "out").string()}, 2, "--raw"},
        {{"extract", a, "nope", (temp / "out.bin").string()}, 1, "no entry named"},
    };
    for (const Case& c : cases) {
        ToolRun run = RunTool(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args[0] << ' ' << c.args[2];
        EXPECT_TRUE(run.err.starts_with("dat-tool: ")) << run.err;
        EXPECT_NE(run.err.find(c.messagePart), std::string::npos) << run.err;
        // Only refusals with exit code 1 are held to a single line; for code 2 the number of lines
        // is left open.
        if (c.exitCode == 1) {
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        }
        // All cases share one archive, so this check after each of them also makes sure that the
        // next one starts from the original bytes.
        EXPECT_TRUE(bytes() == before.bytes) << c.args[0] << ' ' << c.args[2];
    }
    EXPECT_FALSE(std::filesystem::exists(temp / "out"));
    EXPECT_FALSE(std::filesystem::exists(temp / "out.bin"));
}

} // namespace
} // namespace dat::test
