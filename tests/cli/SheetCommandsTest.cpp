/*
 * Runs sheet-export and sheet-import on small archives in temporary folders and checks exit codes,
 * messages, pixels and archive bytes. An export writes a PNG with a JSON atlas beside it; the
 * later import is given just the archive and the PNG, so zoom, padding and the choice of pictures
 * have to come back through the atlas. Between the two commands the tests edit the PNG or the
 * atlas, or leave both alone, and look at what the import makes of them. SheetArchive supplies
 * most of the input: six entries, four of them pictures, two of which share a chunk.
 */
#include "CliTestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace dat::test {
namespace {

namespace fs = std::filesystem;

// The small archive, a second u000 and u0cp sharing the first u000's chunk.
ArchiveBuilder SheetArchive() {
    // The second u000 decodes to 6 and 255, one pixel a row. The added entry brings no chunk of
    // its own: offset 2083 and length 35 are typed in to match the first u000's chunk, so they
    // have to follow any change in the size of that chunk or of what comes before it.
    return SmallArchive()
        .image("u000", "p001", 1, 2, Bytes({0, 4, 1, 6}) + Bytes({0, 4, 255, 1}))
        .entry("u0cpRLEi", 13 + 2070, 26 + 9);
}

// Equal bytes cannot tell an untouched file from one replaced by an equal copy, but a new file
// moved into place has another inode. A failed stat is recorded without ending the test.
ino_t InodeOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_ino;
}

// A file that cannot be loaded gives a null QImage, which then shows up in the caller's checks
// rather than here.
QImage Picture(const fs::path& path) {
    return QImage(QString::fromStdString(path.string()));
}

// ASSERT_TRUE needs a function returning void, and its failure leaves Save alone: the caller goes
// on. The file ending picks the format.
void Save(const QImage& picture, const fs::path& path) {
    ASSERT_TRUE(picture.save(QString::fromStdString(path.string())));
}

TEST(SheetCommands, AnUntouchedSheetWritesNothing) {
    struct Case {
        std::vector<std::string> options;
        bool indexed;
        std::string unchanged;
    };
    // u00? takes both u000 and u001 but not u0cp, hence 3 pictures. The last row exports a single
    // picture and gets an indexed sheet; the others mix pictures of two palettes and come out in
    // colour.
    const Case cases[] = {
        {{}, false, "0 pictures replaced, 4 unchanged\n"},
        {{"--zoom", "3", "--padding", "2", "--columns", "1"}, false, "0 pictures replaced, 4 unchanged\n"},
        {{"--only", "u00?"}, false, "0 pictures replaced, 3 unchanged\n"},
        {{"--only", "u001", "--zoom", "2"}, true, "0 pictures replaced, 1 unchanged\n"},
    };
    for (const Case& c : cases) {
        TempFolder temp;
        SheetArchive().writeTo(temp / "ART.DAT");
        const std::string archive = (temp / "ART.DAT").string();
        const std::string before = ReadWholeFile(archive);
        const ino_t inode = InodeOf(archive);
        std::vector<std::string> args{"sheet-export", archive, (temp / "sheet.png").string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ToolRun exported = RunTool(args);
        ASSERT_EQ(exported.exitCode, 0) << exported.err;
        EXPECT_EQ(exported.out, (temp / "sheet.png").string() + "\n" + (temp / "sheet.json").string() + "\n");
        // The PNG's pixel format and the flag in the atlas are held against the same expectation,
        // so the two files cannot disagree unnoticed.
        EXPECT_EQ(Picture(temp / "sheet.png").format() == QImage::Format_Indexed8, c.indexed)
            << c.options.size();
        EXPECT_NE(ReadWholeFile(temp / "sheet.json")
                      .find("\"indexed\": " + std::string(c.indexed ? "true" : "false")),
                  std::string::npos);

        // No options are repeated: a sheet drawn at zoom 3 with padding 2 must be read back by
        // what its atlas says.
        ToolRun imported = RunTool({"sheet-import", archive, (temp / "sheet.png").string()});
        ASSERT_EQ(imported.exitCode, 0) << imported.err;
        EXPECT_EQ(imported.err, "");
        EXPECT_EQ(imported.out, c.unchanged);
        // Comparing inside EXPECT_TRUE keeps a failure from printing two binary archives.
        EXPECT_TRUE(ReadWholeFile(archive) == before) << c.options.size();
        EXPECT_EQ(InodeOf(archive), inode) << "the archive was rewritten";
    }
}

// Sheet-export's default grid of the four pictures (6 x 4): u000 (3 x 2) at 0,0, u001 (2 x 2)
// at 3,0, the second u000 (1 x 2) at 0,2 and u0cp (u000's chunk) at 3,2.
TEST(SheetCommands, OneChangedCellChangesExactlyThatPicture) {
    struct Case {
        const char* what;
        std::vector<std::string> options;
        // Gets the sheet in the format it was exported in, so setPixel takes a colour on a colour
        // sheet and a palette index on an indexed one.
        std::function<void(QImage&)> edit;
        std::string replaced;
    };
    // Every case aims at the last pixel of u001, which ends up as 200. On the full sheet u001
    // starts at 3, 0, so 4, 1 is its column 1, row 1 counted from 0. Exported alone it starts at
    // 0, 0 even with padding 3, which makes the same pixel 1, 1.
    const Case cases[] = {
        {"colour sheet",
         {},
         [](QImage& sheet) { sheet.setPixel(4, 1, ArgbOf(SecondPalette(), 200)); },
         "u001RLEi: replaced from SHEET at 3, 0\n1 picture replaced, 3 unchanged\n"},
        {"indexed sheet, padded",
         {"--only", "u001", "--padding", "3"},
         [](QImage& sheet) { sheet.setPixel(1, 1, 200); },
         "u001RLEi: replaced from SHEET at 0, 0\n1 picture replaced, 0 unchanged\n"},
        {"zoomed: the whole square changes",
         {"--only", "u001", "--zoom", "2"},
         [](QImage& sheet) {
             // At zoom 2 that pixel covers x 2 to 3 and y 2 to 3. All four have to change
             // together, since a square of mixed colours is refused, as RefusalsWriteNothing
             // shows.
             for (int y = 2; y < 4; ++y)
                 for (int x = 2; x < 4; ++x)
                     sheet.setPixel(x, y, 200);
         },
         "u001RLEi: replaced from SHEET at 0, 0\n1 picture replaced, 0 unchanged\n"},
    };
    for (const Case& c : cases) {
        TempFolder temp;
        SheetArchive().writeTo(temp / "ART.DAT");
        const std::string archive = (temp / "ART.DAT").string();
        const fs::path sheetPath = temp / "sheet.png";
        std::vector<std::string> args{"sheet-export", archive, sheetPath.string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ASSERT_EQ(RunTool(args).exitCode, 0) << c.what;
        QImage sheet = Picture(sheetPath);
        c.edit(sheet);
        Save(sheet, sheetPath);

        ToolRun run = RunTool({"sheet-import", archive, sheetPath.string()});
        ASSERT_EQ(run.exitCode, 0) << c.what << ": " << run.err;
        std::string replaced = c.replaced;
        // The sheet's path differs from run to run, so the expected text carries the word SHEET,
        // five letters long, until the path is known.
        replaced.replace(replaced.find("SHEET"), 5, sheetPath.string());
        EXPECT_EQ(run.out, replaced) << c.what;
        // Entries count from 1 with the palettes included: 4 is u001, 2 the first u000 and 5 the
        // second. The last two checks show that the neighbours kept their pixels, also when the
        // sheet left them out.
        EXPECT_EQ(DecodedIndexes(archive, 4), (std::vector<int>{9, 9, 10, 200})) << c.what;
        EXPECT_EQ(DecodedIndexes(archive, 2), (std::vector<int>{5, 5, 5, 7, 8, 0})) << c.what;
        EXPECT_EQ(DecodedIndexes(archive, 5), (std::vector<int>{6, 255})) << c.what;
    }
}

// Each refusal is one line on stderr, the archive as it was and no file of the sheet's left.
TEST(SheetCommands, RefusalsWriteNothing) {
    struct Case {
        const char* what;
        std::function<void(const TempFolder&)> prepare; // after an export of sheet.png
        std::vector<std::string> args;                  // ARCHIVE and SHEET stand for the paths
        // Left empty where just the form of the refusal is checked: exit code 1 and a single line.
        std::string message;
    };
    // Makes a prepare step that rewrites the first match in the atlas. Both texts are captured by
    // value because the step runs after this call has returned. If the atlas came to be written
    // differently, the assertion would fail here instead of letting an unedited atlas through.
    const auto editAtlas = [](const std::string& from, const std::string& to) {
        return [from, to](const TempFolder& temp) {
            std::string atlas = ReadWholeFile(temp / "sheet.json");
            ASSERT_NE(atlas.find(from), std::string::npos) << from;
            atlas.replace(atlas.find(from), from.size(), to);
            WriteWholeFile(temp / "sheet.json", atlas);
        };
    };
    // An edit hits the first match, so the text chosen matters: a width of 2 first occurs in
    // u001's cell, as u000 is 3 wide. Moving u001 to x 5 makes it end at 5 + 2 = 7 on a sheet 6
    // wide. The renamed u0cp cell is still 3 x 2 while u001 is 2 x 2, yet the message expected is
    // the one about two cells.
    const Case cases[] = {
        {"a pattern matching nothing",
         {},
         {"sheet-export", "ARCHIVE", "TEMP/new.png", "--only", "x*"},
         "ART.DAT: no picture matches \"x*RLEi\""},
        {"an atlas over the archive",
         [](const TempFolder& temp) { fs::copy_file(temp / "ART.DAT", temp / "new.json"); },
         {"sheet-export", "TEMP/new.json", "TEMP/new.png"},
         ""},
        {"no atlas",
         [](const TempFolder& temp) { fs::remove(temp / "sheet.json"); },
         {"sheet-import", "ARCHIVE", "SHEET"},
         "TEMP/sheet.json: no such atlas (sheet-export writes it beside the sheet)"},
        {"a cell of another size",
         editAtlas("\"width\": 2", "\"width\": 3"),
         {"sheet-import", "ARCHIVE", "SHEET"},
         "TEMP/sheet.json: the cell of u001RLEi is 3 x 2 pixels, the image at zoom 1 is 2 x 2; nothing was "
         "written"},
        {"a cell outside the sheet",
         editAtlas("\"x\": 3, \"y\": 0", "\"x\": 5, \"y\": 0"),
         {"sheet-import", "ARCHIVE", "SHEET"},
         "TEMP/sheet.png: the sheet is 6 x 4 pixels, the cell of u001RLEi lies outside it; nothing was "
         "written"},
        {"two cells for one picture",
         editAtlas("\"number\": 6, \"name\": \"u0cpRLEi\"", "\"number\": 4, \"name\": \"u001RLEi\""),
         {"sheet-import", "ARCHIVE", "SHEET"},
         "TEMP/sheet.json: two cells stand for u001RLEi; nothing was written"},
        {"an entry the archive lacks",
         editAtlas("\"name\": \"u001RLEi\"", "\"name\": \"u777RLEi\""),
         {"sheet-import", "ARCHIVE", "SHEET"},
         "TEMP/sheet.json: the archive holds no entry u777RLEi; nothing was written"},
        {"shared chunk, two pictures",
         [](const TempFolder& temp) {
             // Both pixels are the top left one of the same chunk, seen through two entries. One
             // asks for 98 and the other for 99, which a single chunk cannot hold.
             QImage sheet = Picture(temp / "sheet.png");
             sheet.setPixel(0, 0, ArgbOf(RampPalette(), 98)); // u000 and u0cp, each its own way
             sheet.setPixel(3, 2, ArgbOf(RampPalette(), 99));
             Save(sheet, temp / "sheet.png");
         },
         {"sheet-import", "ARCHIVE", "SHEET"},
         "SHEET at 0, 0 and SHEET at 3, 2 differ, but u000RLEi and u0cpRLEi share one chunk; nothing was "
         "written"},
        {"a broken square of a zoomed sheet",
         [](const TempFolder& temp) {
             // The loop's own export is at zoom 1, so sheet and atlas are both written again at
             // zoom 2.
             ASSERT_EQ(RunTool({"sheet-export", (temp / "ART.DAT").string(), (temp / "sheet.png").string(),
                                "--zoom", "2"})
                           .exitCode,
                       0);
             QImage sheet = Picture(temp / "sheet.png");
             // At zoom 2 u001 starts at 6, 0 and its first pixel covers x 6 to 7 and y 0 to 1.
             // Changing 7, 1 alone leaves that square in two colours. The message counts pixels
             // from 1.
             sheet.setPixel(7, 1, ArgbOf(SecondPalette(), 200)); // the right half of u001's pixel 1, 1
             Save(sheet, temp / "sheet.png");
         },
         {"sheet-import", "ARCHIVE", "SHEET"},
         "TEMP/sheet.png: the sheet is drawn at zoom 2, but pixel 1, 1 of u001RLEi is not one colour; "
         "nothing "
         "was written"},
    };
    for (const Case& c : cases) {
        TempFolder temp;
        SheetArchive().writeTo(temp / "ART.DAT");
        ASSERT_EQ(
            RunTool({"sheet-export", (temp / "ART.DAT").string(), (temp / "sheet.png").string()}).exitCode,
            0);
        // Calling an empty std::function throws, so cases without a prepare step are skipped here.
        if (c.prepare)
            c.prepare(temp);
        // Read after prepare, so the comparison is with the state the refused command met.
        const std::string before = ReadWholeFile(temp / "ART.DAT");
        // Puts real paths in place of the words, in arguments and expected messages alike. The
        // search starts over after each replacement, so it ends only if a path does not contain
        // the word it replaces.
        const auto filledIn = [&](std::string text) {
            for (const auto& [from, to] :
                 {std::pair<std::string, std::string>{"ARCHIVE", (temp / "ART.DAT").string()},
                  {"SHEET", (temp / "sheet.png").string()},
                  {"TEMP", temp.path().string()}})
                for (size_t at; (at = text.find(from)) != std::string::npos;)
                    text.replace(at, from.size(), to);
            return text;
        };
        std::vector<std::string> args;
        for (const std::string& arg : c.args)
            args.push_back(filledIn(arg));
        ToolRun run = RunTool(args);
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_EQ(run.out, "") << c.what;
        if (!c.message.empty()) {
            EXPECT_EQ(run.err, "dat-tool: " + filledIn(c.message) + "\n") << c.what;
        }
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.what << ": " << run.err;
        EXPECT_TRUE(ReadWholeFile(temp / "ART.DAT") == before) << c.what;
        // Just the two refused exports name new.png; the import cases check their archive instead.
        EXPECT_FALSE(fs::exists(temp / "new.png")) << c.what;
        if (fs::exists(temp / "new.json")) { // the archive the atlas would have replaced
            EXPECT_TRUE(ReadWholeFile(temp / "new.json") == before) << c.what;
        }
    }
}

// Two pictures of 20000 x 1 side by side would make a sheet wider than a picture can be.
TEST(SheetCommands, ASheetBeyondThePictureLimitsIsRefused) {
    // 200 runs of 100 pixels make one row of 20000. The runs take 400 bytes, so the length written
    // before them is 402: it counts its own two bytes.
    std::string row;
    for (int run = 0; run < 200; ++run)
        row += Bytes({100, run % 2 ? 3 : 4});
    const std::string record = BigEndian16(static_cast<uint16_t>(row.size() + 2)) + row;
    TempFolder temp;
    ArchiveBuilder()
        .palette("p000", RampPalette())
        .image("wide", "p000", 20000, 1, record)
        .image("more", "p000", 20000, 1, record)
        .writeTo(temp / "ART.DAT");
    const std::string archive = (temp / "ART.DAT").string();
    // In one column the sheet is 20000 x 2 and goes through, so the refusal below is due to the
    // layout and not to the pictures.
    ASSERT_EQ(RunTool({"sheet-export", archive, (temp / "rows.png").string(), "--columns", "1"}).exitCode, 0);

    ToolRun run = RunTool({"sheet-export", archive, (temp / "wide.png").string()});
    EXPECT_EQ(run.exitCode, 1);
    // Only the side is too long: 40000 exceeds 32767, while 40000 x 1 pixels are far below the
    // limit on the total.
    EXPECT_EQ(
        run.err,
        "dat-tool: ART.DAT: the sheet would be 40000 x 1 pixels, larger than a picture can be (at most 32767 "
        "a side and 67108864 pixels); nothing was written\n");
    EXPECT_FALSE(fs::exists(temp / "wide.png"));
    EXPECT_FALSE(fs::exists(temp / "wide.json"));
}

// Exit code 2 stands for arguments that are wrong in themselves, here the ending of the sheet's
// name; the refusals above give 1.
TEST(SheetCommands, TheSheetMustBeAPng) {
    TempFolder temp;
    SheetArchive().writeTo(temp / "ART.DAT");
    ToolRun run = RunTool({"sheet-export", (temp / "ART.DAT").string(), (temp / "sheet.bmp").string()});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_FALSE(fs::exists(temp / "sheet.bmp"));
}

} // namespace
} // namespace dat::test
