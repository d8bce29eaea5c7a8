// Usage errors exit 2; failures exit 1 with one line on stderr and write nothing.
#include "CliTestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

#include <map>

namespace dat::test {
namespace {

struct ErrorCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* what;
    std::vector<std::string> args; // "{A}" is the archive, "{T}" the temporary folder
    int exitCode;
};

// Every file below the folder with its content.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    // Folders are recorded too, so that a command which fails but leaves a new empty folder is
    // noticed. The map sorts by path, so the order in which the disk lists files does not matter.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        files[entry.path().string()] = entry.is_regular_file() ? ReadWholeFile(entry.path()) : "(folder)";
    return files;
}

// Replaces the first occurrence of each placeholder; {O} is ODD.DAT, the archive with the odd
// entries.
std::string Expand(std::string arg, const TempFolder& temp) {
    for (auto [key, value] : {std::pair<std::string, std::string>{"{A}", (temp / "ART.DAT").string()},
                              {"{O}", (temp / "ODD.DAT").string()},
                              {"{T}", temp.path().string()}}) {
        if (auto at = arg.find(key); at != std::string::npos)
            arg.replace(at, key.size(), value);
    }
    return arg;
}

class DatToolErrors : public ::testing::TestWithParam<ErrorCase> {};

// Fills one folder with the inputs of the whole table, runs a single command in it and compares
// the folder with a snapshot taken before.
TEST_P(DatToolErrors, ExitWithTheirCodeAndWriteNothing) {
    TempFolder temp;
    // At zoom 16 this image would be 16000 x 16000 pixels.
    SmallArchive().image("big0", "p000", 1000, 1000, "").writeTo(temp / "ART.DAT");
    QImage wrongSize(5, 5, QImage::Format_Indexed8);
    wrongSize.setColorTable({qRgb(0, 0, 0)});
    wrongSize.fill(0);
    ASSERT_TRUE(wrongSize.save(QString::fromStdString((temp / "five.png").string())));
    // 3 x 2 like u000, so its size is not what the imports using it fail on.
    WriteWholeFile(temp / "deep.bmp", BitmapOfDepth(3, 2, 32));
    // Keeps the 54 bytes of headers and 6 of the 24 bytes of pixels.
    WriteWholeFile(temp / "cut.bmp", BitmapOfDepth(3, 2, 32).substr(0, 60));
    WriteWholeFile(temp / "notes.txt", "not a picture");
    WriteWholeFile(temp / "plain.file", "x");
    WriteWholeFile(temp / "noindex.dat", "Head and no index at all");
    // Entries named as images that point at a text chunk and at the index.
    auto odd = [] { return SmallArchive().chunk("textTEXT", "TEXT" + BigEndian32(12) + "some words!!"); };
    // Built once without the two odd entries to find where the chunks lie. The second build adds
    // entries but no chunks, so the offsets still hold.
    const std::string oddBytes = odd().build();
    // Searching for the length as well finds the chunk and not the entry name textTEXT in the
    // index.
    const auto textOffset = static_cast<uint32_t>(oddBytes.find("TEXT" + BigEndian32(12)));
    const auto indexOffset = static_cast<uint32_t>(oddBytes.find("Indx"));
    // 20 is the whole text chunk: type 4, length 4, text 12. Both names end in RLEi, so only what
    // they point at shows that neither is an image.
    odd().entry("badiRLEi", textOffset, 20).entry("idxiRLEi", indexOffset, 10).writeTo(temp / "ODD.DAT");
    // Taken after the last input is written, or the inputs would count as changes.
    const auto before = Snapshot(temp.path());

    std::vector<std::string> args;
    for (const std::string& arg : GetParam().args)
        args.push_back(Expand(arg, temp));
    ToolRun run = RunTool(args);

    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("dat-tool: ", 0), 0u) << run.err;
    // Usage errors, code 2, may print more than one line.
    if (GetParam().exitCode == 1) {
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    EXPECT_TRUE(Snapshot(temp.path()) == before) << "a file was written or changed";
}

// Values sit just past a limit where there is one: zooms 0 and 33 around 1 to 32, palette number 2
// where the archive has 0 and 1, transparent index 256 after 255. The zoom is given both as --zoom
// 0 and as --zoom=33 to cover both spellings. A value wrong for any archive exits 2, while a
// palette number this archive lacks exits 1.
INSTANTIATE_TEST_SUITE_P(
    Table, DatToolErrors,
    ::testing::Values(
        ErrorCase{"NoCommand", {}, 2}, ErrorCase{"UnknownCommand", {"frobnicate", "{A}"}, 2},
        ErrorCase{"TooFewArguments", {"header", "{A}"}, 2},
        ErrorCase{"TooManyArguments", {"info", "{A}", "more"}, 2},
        ErrorCase{"UnknownOption", {"list", "{A}", "--xml"}, 2},
        ErrorCase{"FlagWithValue", {"list", "{A}", "--json=yes"}, 2},
        ErrorCase{"MissingOptionValue", {"export", "{A}", "u000", "{T}/o.png", "--zoom"}, 2},
        ErrorCase{"ZoomZero", {"export", "{A}", "u000", "{T}/o.png", "--zoom", "0"}, 2},
        ErrorCase{"ZoomThirtyThree", {"export", "{A}", "u000", "{T}/o.png", "--zoom=33"}, 2},
        ErrorCase{"ZoomNotANumber", {"collage", "{A}", "{T}/c.bmp", "--zoom", "4x"}, 2},
        ErrorCase{"OutputNotBmpOrPng", {"export", "{A}", "u000", "{T}/o.gif"}, 2},
        ErrorCase{"UnknownFormat", {"export-all", "{A}", "{T}/all", "--format", "gif"}, 2},
        ErrorCase{"CollageNotBmpOrPng", {"collage", "{A}", "{T}/c.jpg"}, 2},
        ErrorCase{"MissingArchive", {"info", "{T}/NONE.DAT"}, 1},
        ErrorCase{"RefusedArchive", {"list", "{T}/noindex.dat"}, 1},
        ErrorCase{"NoSuchEntry", {"header", "{A}", "nope"}, 1},
        ErrorCase{"NotAnImage", {"header", "{A}", "p000CPal"}, 1},
        ErrorCase{"ExportNoSuchEntry", {"export", "{A}", "nope", "{T}/o.png"}, 1},
        ErrorCase{"ExportBeyondViewLimit", {"export", "{A}", "big0", "{T}/o.png", "--zoom", "16"}, 1},
        ErrorCase{"ExportIntoMissingFolder", {"export", "{A}", "u000", "{T}/missing/o.png"}, 1},
        ErrorCase{"ExportAllIntoAFile", {"export-all", "{A}", "{T}/plain.file"}, 1},
        ErrorCase{"ExportAllBeyondViewLimitStrict",
                  {"export-all", "{A}", "{T}/all", "--zoom", "16", "--strict"},
                  1},
        ErrorCase{"CollageNoSuchEntry", {"collage", "{A}", "{T}/c.bmp", "u000", "nope"}, 1},
        ErrorCase{"ImportMissingFile", {"import", "{A}", "u000", "{T}/none.png"}, 1},
        ErrorCase{"ImportWrongSize", {"import", "{A}", "u000", "{T}/five.png"}, 1},
        ErrorCase{"ImportNotAPicture", {"import", "{A}", "u000", "{T}/notes.txt"}, 1},
        ErrorCase{"ImportBitmapCutShort", {"import", "{A}", "u000", "{T}/cut.bmp"}, 1},
        ErrorCase{"ImportTransparentOutOfRange",
                  {"import", "{A}", "u000", "{T}/deep.bmp", "--transparent", "256"},
                  2},
        ErrorCase{"ImportUnknownPalette", {"import", "{A}", "u000", "{T}/deep.bmp", "--palette", "9"}, 1},
        ErrorCase{"FlipNoSuchEntry", {"flip", "{A}", "nope"}, 1},
        ErrorCase{"SetPaletteNumberTooLarge", {"set-palette", "{A}", "u000", "2"}, 1},
        ErrorCase{"SetPaletteUnknownName", {"set-palette", "{A}", "u000", "zzzzCPal"}, 1},
        ErrorCase{"SetPaletteOfAPalette", {"set-palette", "{A}", "p000CPal", "1"}, 1},
        ErrorCase{"SetPaletteOfATextChunk", {"set-palette", "{O}", "badi", "1"}, 1},
        ErrorCase{"SetPaletteOfTheIndex", {"set-palette", "{O}", "idxi", "1"}, 1},
        ErrorCase{"FlipOfATextChunk", {"flip", "{O}", "badi"}, 1},
        ErrorCase{"FlipOfTheIndex", {"flip", "{O}", "idxi"}, 1}),
    [](const ::testing::TestParamInfo<ErrorCase>& param) { return std::string(param.param.what); });

TEST(DatToolHelp, EveryCommandHasHelpAndTheProgramItsVersion) {
    for (const char* command :
         {"info", "list", "palettes", "header", "export", "export-all", "import", "import-all", "add",
          "delete", "rename", "flip", "set-palette", "collage", "palette-export", "palette-import"}) {
        ToolRun run = RunTool({command, "--help"});
        EXPECT_EQ(run.exitCode, 0) << command;
        // The space after the command keeps the help of export-all from passing for that of
        // export.
        EXPECT_EQ(run.out.rfind(std::string("usage: dat-tool ") + command + " ", 0), 0u) << run.out;
    }
    ToolRun help = RunTool({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("set-palette ARCHIVE NAME PALETTE"), std::string::npos);
    ToolRun version = RunTool({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // DAT_EXPECTED_VERSION must be a string literal, since it is joined to the text around it at
    // compile time.
    EXPECT_EQ(version.out, "dat-tool " DAT_EXPECTED_VERSION "\n");
}

} // namespace
} // namespace dat::test
