// palette-export and palette-import: palette files of three formats, and only the colour
// bytes of a palette's records ever change.
#include "CliTestSupport.h"

#include "bitmap/PaletteFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace dat::test {
namespace {

using namespace std::string_literals;

// In SmallArchive: p000 at offset 13, p001 after u000 (35 bytes) at 2118.
constexpr size_t FirstPaletteRecords = 13 + 22;
// A palette chunk is 22 bytes and then 256 records of 8, 2070 in all: p000 runs from 13 to 2083,
// u000's 35 bytes follow, and p001 starts at 2118. Its records therefore start at 2140.
constexpr size_t SecondPaletteRecords = 2118 + 22;

// The red, green and blue bytes of count records starting at records.
std::string ColourBytes(const std::string& archive, size_t records, size_t count = 256) {
    // A record is two bytes followed by three 2-byte components, and the first byte of each
    // component is the colour byte. With records at 35, the blue of colour 1 is at 35 + 8 + 2 + 4
    // = 49.
    std::string colours;
    for (size_t c = 0; c < count; ++c)
        for (size_t component = 0; component < 3; ++component)
            colours += archive[records + 8 * c + 2 + 2 * component];
    return colours;
}

// The reverse of ColourBytes, done on a copy. Byte i belongs to record i / 3 and component i % 3,
// so byte 4 is the green of record 1, 12 bytes past records. A short string leaves the later
// records as they are.
std::string WithColourBytes(std::string archive, size_t records, const std::string& colours) {
    for (size_t i = 0; i < colours.size(); ++i)
        archive[records + 8 * (i / 3) + 2 + 2 * (i % 3)] = colours[i];
    return archive;
}

// Packs the colours three bytes apiece, the layout ColourBytes gives, so that the two can be
// compared.
std::string ColourBytesOf(const std::vector<Rgb>& colours) {
    std::string bytes;
    for (const Rgb& colour : colours)
        bytes.append(reinterpret_cast<const char*>(colour.data()), 3);
    return bytes;
}

// For each format the colours go out of p000 into a file and from there into p001. The file is
// also parsed in between, so that a fault in writing can't be hidden by the same fault in reading.
TEST(PaletteCommands, ExportedFilesHoldTheArchivesColoursAndBringThemIntoAnotherPalette) {
    for (const char* ending : {".gpl", ".pal", ".act"}) {
        TempFolder temp;
        SmallArchive().writeTo(temp / "ART.DAT");
        const std::string archive = (temp / "ART.DAT").string();
        const std::string original = ReadWholeFile(temp / "ART.DAT");
        const std::filesystem::path file = temp / (std::string("warm") + ending);

        ToolRun run = RunTool({"palette-export", archive, "p000", file.string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<Rgb> colours =
            ParsePaletteFile(*PaletteFileFormatOf(file), ReadWholeFile(file), file.filename().string());
        EXPECT_EQ(ColourBytesOf(colours), ColourBytes(original, FirstPaletteRecords)) << ending;
        // This format is the bare colour bytes, 256 times 3, so the file can be compared without
        // parsing.
        if (std::string(ending) == ".act") {
            EXPECT_EQ(ReadWholeFile(file), ColourBytes(original, FirstPaletteRecords))
                << "768 bytes, no more";
        }

        run = RunTool({"palette-import", archive, "1", file.string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(
            ReadWholeFile(temp / "ART.DAT") ==
            WithColourBytes(original, SecondPaletteRecords, ColourBytes(original, FirstPaletteRecords)))
            << ending << ": only p001's colour bytes change";
        // The two are the archive and the palette file.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 2)
            << "no scratch file";
    }
}

TEST(PaletteCommands, AShortFileChangesTheFirstColoursOnlyAndTheSameColoursWriteNothing) {
    TempFolder temp;
    SmallArchive().writeTo(temp / "ART.DAT");
    const std::string archive = (temp / "ART.DAT").string();
    const std::string original = ReadWholeFile(temp / "ART.DAT");
    WriteWholeFile(temp / "two.gpl", "GIMP Palette\nName: two\n# red and blue\n255 0 0 Red\n0 0 255 Blue\n");

    ASSERT_EQ(RunTool({"palette-import", archive, "p000CPal", (temp / "two.gpl").string()}).exitCode, 0);
    const std::string changed = ReadWholeFile(temp / "ART.DAT");
    // The s suffix keeps all six bytes; as a plain C string the literal would end at its first
    // zero, after one byte.
    EXPECT_TRUE(changed == WithColourBytes(original, FirstPaletteRecords, "\xFF\0\0\0\0\xFF"s));

    // The inode tells whether the archive was replaced: a new file moved into its place would have
    // another number, even with the same bytes. The second import names the same palette in its
    // short form.
    struct stat before {};
    ASSERT_EQ(::stat(archive.c_str(), &before), 0);
    ToolRun again = RunTool({"palette-import", archive, "p000", (temp / "two.gpl").string()});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    struct stat after {};
    ASSERT_EQ(::stat(archive.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino) << "the archive was not rewritten";
    EXPECT_TRUE(ReadWholeFile(temp / "ART.DAT") == changed);
}

TEST(PaletteCommands, RefusalsLeaveTheArchiveByteForByte) {
    // A palette whose first record's low bytes are 'n' and 'x': the red 'I' and green 'd'
    // would spell "Indx" ahead of the index.
    std::string trap = PaletteChunk(RampPalette());
    // In the chunk, 22 + 3 and 22 + 5 are the low bytes of the first record's red and green.
    // Importing red 'I' and green 'd' fills 22 + 2 and 22 + 4, and the four bytes from 24 on then
    // read "Indx".
    trap[22 + 3] = 'n';
    trap[22 + 5] = 'x';
    // One colour too many, with the count in the header and the number of lines agreeing, so that
    // the limit is the only thing wrong.
    std::string many = "JASC-PAL\r\n0100\r\n257\r\n";
    for (int c = 0; c < 257; ++c)
        many += "1 2 3\r\n";
    // One refusal: a command, the file lying in the folder beside the archive, and the exit code
    // and part of the message to expect. Exit code 2 goes with a file ending the command doesn't
    // know, 1 with the other refusals. Cases that need no input file still write other.gpl, which
    // keeps the count of files at two.
    struct Case {
        const char* what;
        std::vector<std::string> args; // "{A}" the archive, "{T}/" the folder
        std::string fileName;
        std::string fileBytes;
        int exitCode;
        const char* fault;
    };
    const Case cases[] = {
        {"more than 256 colours",
         {"palette-import", "{A}", "0", "{T}/many.pal"},
         "many.pal",
         many,
         1,
         "more than 256 colours"},
        {"the index tag spelled",
         {"palette-import", "{A}", "trap", "{T}/trap.act"},
         "trap.act",
         "Id" + std::string(766, '\0'),
         1,
         "would spell \"Indx\""},
        {"a chunk that is no palette",
         {"palette-import", "{A}", "fakeCPal", "{T}/one.gpl"},
         "one.gpl",
         "GIMP Palette\n1 2 3\n",
         1,
         "is not tagged \"CPal\""},
        {"a damaged file",
         {"palette-import", "{A}", "0", "{T}/bad.gpl"},
         "bad.gpl",
         "GIMP Palette\n1 2\n",
         1,
         "bad.gpl: line 2"},
        {"a missing file",
         {"palette-import", "{A}", "0", "{T}/none.gpl"},
         "other.gpl",
         "",
         1,
         "none.gpl: no such"},
        {"no such palette",
         {"palette-export", "{A}", "9", "{T}/out.gpl"},
         "other.gpl",
         "",
         1,
         "no palette number 9"},
        {"an unknown ending",
         {"palette-export", "{A}", "0", "{T}/out.txt"},
         "other.gpl",
         "",
         2,
         "must end in .gpl"},
        {"an unknown ending to read",
         {"palette-import", "{A}", "0", "{T}/one.txt"},
         "one.txt",
         "1 2 3",
         2,
         "must end in .gpl"},
    };
    for (const Case& test : cases) {
        TempFolder temp;
        // fakeCPal points at u000's image chunk with a palette's length.
        SmallArchive().palette("trap", RampPalette()).entry("fakeCPal", 2083, 2070).writeTo(temp / "ART.DAT");
        std::string archiveBytes = ReadWholeFile(temp / "ART.DAT");
        // p000 holds the same ramp palette, so the search starts behind p001's records, at 2140 +
        // 2048, to find the added chunk and not the first one.
        const size_t trapAt = archiveBytes.find(PaletteChunk(RampPalette()), SecondPaletteRecords + 2048);
        ASSERT_NE(trapAt, std::string::npos);
        // The replacement has the same length, so the offsets in the index still hold.
        archiveBytes.replace(trapAt, trap.size(), trap);
        WriteWholeFile(temp / "ART.DAT", archiveBytes);
        WriteWholeFile(temp / test.fileName, test.fileBytes);

        std::vector<std::string> args;
        for (std::string arg : test.args) {
            // The placeholders are filled in here because the folder is new for each case;
            // substr(4) drops "{T}/".
            if (arg == "{A}")
                arg = (temp / "ART.DAT").string();
            else if (arg.rfind("{T}/", 0) == 0)
                arg = (temp / arg.substr(4)).string();
            args.push_back(arg);
        }
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.exitCode, test.exitCode) << test.what << ": " << run.err;
        EXPECT_NE(run.err.find(test.fault), std::string::npos) << test.what << ": " << run.err;
        EXPECT_TRUE(ReadWholeFile(temp / "ART.DAT") == archiveBytes) << test.what;
        // Still the archive and the case's own file: a refused export leaves no output and a
        // refused import no scratch file.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 2) << test.what;
    }
}

} // namespace
} // namespace dat::test
