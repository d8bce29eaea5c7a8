/*
 * Runs dat-tool's add, delete and rename on small archives and checks what they leave in the file.
 * A test writes an archive into a temporary folder, runs one or more commands on it and reopens it
 * with Loaded to look at names, headers and pixels. Refusals are judged on the raw bytes instead:
 * the archive is read before and after and must be equal. A table drives the refusals that share
 * one archive, while those that depend on a specially built one have tests of their own.
 */
#include "CliTestSupport.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "archive/IndexLoader.h"
#include "bitmap/BitmapWriter.h"
#include "image/ImageDecoder.h"
#include "image/ImageHeader.h"

#include <QImage>
#include <gtest/gtest.h>

namespace dat::test {
namespace {

// An archive opened for checking. The index is read once, in the constructor, so a Loaded made
// before a command still shows the old entries and a new one is needed after it. Entries are
// counted from 0 here, while DecodedIndexes counts from 1.
struct Loaded {
    explicit Loaded(const std::filesystem::path& path) {
        channel.openExisting(path);
        LoadIndex(doc, channel);
    }
    int named(const std::string& name) const { return FindFirstEntry(doc, name); }
    ImageHeader header(int entry) const { return ReadImageHeader(channel, doc.IndexTable[entry].offset); }
    std::vector<int> indexes(int entry) const {
        DecodedImage image = DecodeImage(channel, doc.IndexTable[entry].offset);
        std::vector<int> values;
        for (int y = 1; y <= image.pixels.height(); ++y)
            for (int x = 1; x <= image.pixels.width(); ++x)
                values.push_back(image.pixels.at(x, y));
        return values;
    }
    FileChannel channel;
    Document doc;
};

// A palette PNG whose colour table is palette's.
void SaveIndexedPng(const std::filesystem::path& path, int width, const std::vector<int>& indexes,
                    const Palette& palette = RampPalette()) {
    // The number of indexes must be a multiple of width: 8 indexes at width 4 make 2 rows.
    const int height = static_cast<int>(indexes.size()) / width;
    QImage picture(width, height, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (int c = 0; c < 256; ++c)
        colours.push_back(ArgbOf(palette, c));
    picture.setColorTable(colours);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, static_cast<uint>(indexes[static_cast<size_t>(y * width + x)]));
    // ASSERT_TRUE returns from the function it stands in, so this helper has to return void.
    ASSERT_TRUE(picture.save(QString::fromStdString(path.string())));
}

// Adds the same eight pixels as a palette picture and as a true-colour bitmap, with the palette
// left out, given by name or given by number.
TEST(AddCommand, AddsThePictureAsANewImageAtTheEndOfTheIndex) {
    struct Case {
        std::vector<std::string> options;
        std::string paletteField;
        // True for a 24-bit bitmap, which carries colours only and leaves the tool to find the
        // indexes.
        bool trueColour;
        Palette palette;
    };
    const std::vector<int> wanted{1, 1, 255, 130, 7, 7, 7, 0};
    for (const Case& test :
         {Case{{}, "p000", false, RampPalette()},
          Case{{"--palette", "p001CPal"}, "p001", false, SecondPalette()},
          Case{{"--palette", "1"}, "p001", true, SecondPalette()}, Case{{}, "p000", true, RampPalette()}}) {
        TempFolder temp;
        SmallArchive().writeTo(temp / "ART.DAT");
        const std::string before = ReadWholeFile(temp / "ART.DAT");
        std::string file = (temp / "new.png").string();
        if (test.trueColour) {
            std::vector<uint32_t> pixels;
            // Each index becomes its colour in the palette the image is expected to get, so
            // matching the colours must lead back to the same indexes.
            for (int index : wanted)
                pixels.push_back(ArgbOf(test.palette, index));
            file = (temp / "new.bmp").string();
            WriteBitmap24(file, 4, 2, pixels.data(), 4);
        } else {
            SaveIndexedPng(file, 4, wanted, test.palette);
        }
        std::vector<std::string> args{"add", (temp / "ART.DAT").string(), "n000", file};
        args.insert(args.end(), test.options.begin(), test.options.end());
        ToolRun run = RunTool(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;

        Loaded archive(temp / "ART.DAT");
        ASSERT_EQ(archive.doc.EntryCount, 5);
        // The name was given as n000, and the tool completes it with the type.
        EXPECT_EQ(archive.doc.EntryNames[4], "n000RLEi");
        EXPECT_EQ(archive.indexes(4), wanted);
        const ImageHeader header = archive.header(4);
        EXPECT_EQ(header.name, "n000");
        EXPECT_EQ(header.palette, test.paletteField);
        EXPECT_EQ(header.flags, (std::array<uint8_t, 4>{0, 0, 0, 0}));
        const std::string now = ReadWholeFile(temp / "ART.DAT");
        // The new chunk lies behind the older ones, so comparing up to its offset covers them;
        // what follows has to differ.
        const size_t chunksEnd = static_cast<size_t>(archive.doc.IndexTable[4].offset);
        EXPECT_TRUE(now.substr(0, chunksEnd) == before.substr(0, chunksEnd))
            << "the chunks before stay as they were";
    }
}

// The two entries named d000 hold one pixel each, index 3 in the first and 4 in the second, so the
// pixel that is left tells which entry was taken.
TEST(DeleteCommand, TakesTheFirstOrEveryEntryOfTheName) {
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> namesLeft;
    };
    for (const Case& test : {Case{{}, {"p000CPal", "u000RLEi", "p001CPal", "u001RLEi", "d000RLEi"}},
                             Case{{"--all"}, {"p000CPal", "u000RLEi", "p001CPal", "u001RLEi"}}}) {
        TempFolder temp;
        SmallArchive()
            .image("d000", "p000", 1, 1, Bytes({0, 4, 1, 3}))
            .image("d000", "p000", 1, 1, Bytes({0, 4, 1, 4}))
            .writeTo(temp / "ART.DAT");
        std::vector<std::string> args{"delete", (temp / "ART.DAT").string(), "d000"};
        args.insert(args.end(), test.options.begin(), test.options.end());
        ASSERT_EQ(RunTool(args).exitCode, 0);
        Loaded archive(temp / "ART.DAT");
        EXPECT_EQ(archive.doc.EntryNames, test.namesLeft);
        if (test.options.empty()) {
            EXPECT_EQ(archive.indexes(4), std::vector<int>{4}) << "the second one stays";
        }
    }
}

// Goes through three outcomes of deleting a palette: refused while u001 names it, accepted once
// u001 is gone, and forced while u000 still names it.
TEST(DeleteCommand, APaletteStillNamedGoesOnlyWithForce) {
    TempFolder temp;
    SmallArchive().writeTo(temp / "ART.DAT");
    const std::string archivePath = (temp / "ART.DAT").string();
    const std::string before = ReadWholeFile(temp / "ART.DAT");
    ToolRun refused = RunTool({"delete", archivePath, "p001CPal"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err,
              "dat-tool: ART.DAT: p001CPal is the palette of u001RLEi; --force deletes it all the same\n");
    EXPECT_TRUE(ReadWholeFile(temp / "ART.DAT") == before);

    ASSERT_EQ(RunTool({"delete", archivePath, "u001"}).exitCode, 0);
    ASSERT_EQ(RunTool({"delete", archivePath, "p001CPal"}).exitCode, 0) << "no picture names it now";
    ASSERT_EQ(RunTool({"delete", archivePath, "p000CPal", "--force"}).exitCode, 0);
    Loaded archive(temp / "ART.DAT");
    // u000 stays behind with a palette name that no entry has.
    EXPECT_EQ(archive.doc.EntryNames, (std::vector<std::string>{"u000RLEi"}));
    EXPECT_EQ(archive.doc.PaletteCount, 0);
}

// Renames an image and back, then changes an entry's type. An image's name is stored twice, in the
// index and in its own header, and a plain rename must change both.
TEST(RenameCommand, AnImageTakesItsNewNameInTheIndexAndItsHeader) {
    TempFolder temp;
    SmallArchive().writeTo(temp / "ART.DAT");
    const std::string archivePath = (temp / "ART.DAT").string();
    const std::string before = ReadWholeFile(temp / "ART.DAT");
    const Loaded original(temp / "ART.DAT");

    ASSERT_EQ(RunTool({"rename", archivePath, "u000", "w123"}).exitCode, 0);
    Loaded renamed(temp / "ART.DAT");
    EXPECT_EQ(renamed.doc.EntryNames[1], "w123RLEi");
    EXPECT_EQ(renamed.header(1).name, "w123");
    // The table is unchanged, so the rename moved no chunk.
    EXPECT_EQ(renamed.doc.IndexTable, original.doc.IndexTable);

    ASSERT_EQ(RunTool({"rename", archivePath, "w123RLEi", "u000"}).exitCode, 0);
    EXPECT_TRUE(ReadWholeFile(temp / "ART.DAT") == before) << "renamed back, the archive is as it was";

    ASSERT_EQ(RunTool({"rename", archivePath, "u001", "u001DATA", "--retype"}).exitCode, 0);
    // The entry's type decides whether a palette is in use, not the chunk: u001DATA still holds a
    // picture's chunk made with p001, yet the palette can now be renamed.
    ASSERT_EQ(RunTool({"rename", archivePath, "p001CPal", "q001CPal"}).exitCode, 0)
        << "u001 is no picture any more, so nothing names p001";
    Loaded retyped(temp / "ART.DAT");
    EXPECT_EQ(retyped.doc.EntryNames[2], "q001CPal");
    EXPECT_EQ(retyped.doc.EntryNames[3], "u001DATA");
    EXPECT_EQ(retyped.header(3).name, "u001") << "the chunk is still a picture's";
}

// A NEWNAME of four characters is completed with the type of the entry renamed, not "RLEi".
TEST(RenameCommand, AShortNewNameKeepsTheTypeOfTheEntry) {
    TempFolder temp;
    SmallArchive()
        .palette("p002", RampPalette())
        .chunk("textDATA", std::string("DATA\0\0\0\4abcd", 12))
        .writeTo(temp / "ART.DAT");
    const std::string archivePath = (temp / "ART.DAT").string();
    for (const auto& [from, to, expected] :
         {std::tuple<const char*, const char*, const char*>{"p002CPal", "q002", "q002CPal"},
          {"textDATA", "memo", "memoDATA"},
          {"u000", "w000", "w000RLEi"}}) {
        ToolRun run = RunTool({"rename", archivePath, from, to});
        ASSERT_EQ(run.exitCode, 0) << from << ": " << run.err;
        // Looks the entry up by its full name, so a wrong type added to the short one gives
        // NoEntry.
        EXPECT_NE(Loaded(temp / "ART.DAT").named(expected), NoEntry) << from;
    }
}

// Refusals: exit 1, one line on stderr, the archive byte for byte as it was.
struct RefusalCase {
    const char* what;
    std::vector<std::string> args; // "{A}" is the archive, "{T}" the temporary folder
    // Text that the line on stderr must contain, so that a refusal for another reason does not
    // pass.
    std::string messagePart;
};

class EditRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(EditRefusal, SaysWhyAndChangesNothing) {
    TempFolder temp;
    // The length 12 is passed because the literal holds zero bytes, at which a plain conversion
    // would stop after DATA. The chunk is a type of 4 bytes, a length of 4 and four bytes of text.
    SmallArchive().chunk("textDATA", std::string("DATA\0\0\0\4abcd", 12)).writeTo(temp / "ART.DAT");
    SaveIndexedPng(temp / "pic.png", 2, {1, 2, 3, 4});
    // Starts with the PNG signature but has no valid chunk after it, so it looks like a PNG and
    // cannot be read as one.
    WriteWholeFile(temp / "broken.png", "\x89PNG\r\n\x1a\n broken");
    std::vector<std::string> args;
    for (std::string arg : GetParam().args) {
        for (auto [key, value] : {std::pair<std::string, std::string>{"{A}", (temp / "ART.DAT").string()},
                                  {"{T}", temp.path().string()}})
            if (auto at = arg.find(key); at != std::string::npos)
                arg.replace(at, key.size(), value);
        args.push_back(arg);
    }
    const std::string before = ReadWholeFile(temp / "ART.DAT");
    ToolRun run = RunTool(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(GetParam().messagePart), std::string::npos) << run.err;
    EXPECT_TRUE(ReadWholeFile(temp / "ART.DAT") == before);
    // The three files are ART.DAT, pic.png and broken.png.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 3)
        << "no scratch file left";
}

// Names are judged after completion: zz becomes zzRLEi with 6 characters and Indx becomes
// IndxRLEi, while n000RLEix is taken as given and has 9. For a palette in use, --all does not
// stand in for --force. Nor does --retype help when the chunk does not fit the new type: the text
// chunk can become neither a picture nor a palette.
INSTANTIATE_TEST_SUITE_P(
    Table, EditRefusal,
    ::testing::Values(
        RefusalCase{"AddTakenName", {"add", "{A}", "u001", "{T}/pic.png"}, "u001RLEi is taken"},
        RefusalCase{"AddOtherType", {"add", "{A}", "n000DATA", "{T}/pic.png"}, "ends in \"RLEi\""},
        RefusalCase{
            "AddLongName", {"add", "{A}", "n000RLEix", "{T}/pic.png"}, "(9 characters; entry names have 8"},
        RefusalCase{"AddShortName", {"add", "{A}", "zz", "{T}/pic.png"}, "(6 characters; entry names have 8"},
        RefusalCase{"AddUnknownPalette", {"add", "{A}", "n000", "{T}/pic.png", "--palette", "7"}, "palette"},
        RefusalCase{"AddMissingFile", {"add", "{A}", "n000", "{T}/none.png"}, "none.png"},
        RefusalCase{"AddBrokenFile", {"add", "{A}", "n000", "{T}/broken.png"}, "broken.png"},
        RefusalCase{"AddNameSpellingIndx", {"add", "{A}", "Indx", "{T}/pic.png"}, "IndxRLEi"},
        RefusalCase{"DeleteNoSuchEntry", {"delete", "{A}", "zzzz"}, "no entry named"},
        RefusalCase{"DeletePaletteInUse", {"delete", "{A}", "p000CPal", "--all"}, "palette of u000RLEi"},
        RefusalCase{"RenameNoSuchEntry", {"rename", "{A}", "zzzz", "yyyy"}, "no entry named"},
        RefusalCase{"RenameTaken", {"rename", "{A}", "u000", "u001"}, "u001RLEi is taken"},
        RefusalCase{"RenameChangesType", {"rename", "{A}", "u000", "u000DATA"}, "--retype"},
        RefusalCase{
            "RetypeTextAsPicture", {"rename", "{A}", "textDATA", "textRLEi", "--retype"}, "not a picture"},
        RefusalCase{
            "RetypeTextAsPalette", {"rename", "{A}", "textDATA", "textCPal", "--retype"}, "not a palette"},
        RefusalCase{"RenamePaletteInUse", {"rename", "{A}", "p000CPal", "q000CPal"}, "palette of u000RLEi"},
        RefusalCase{"RenameSpellingIndx", {"rename", "{A}", "u000", "Indx"}, "IndxRLEi"}),
    [](const auto& param) { return std::string(param.param.what); });

TEST(EditLimits, AnArchiveAtTheEntryLimitTakesNoNewPicture) {
    TempFolder temp;
    ArchiveBuilder builder = SmallArchive();
    // Starts at 4 because SmallArchive already has four entries, so the index ends up exactly
    // full. The added entries have no chunks of their own, which keeps the file small.
    for (int i = 4; i < MaxEntryCount; ++i)
        builder.entry("fillDATA", 13, 8);
    builder.writeTo(temp / "ART.DAT");
    SaveIndexedPng(temp / "pic.png", 1, {1});
    const std::string before = ReadWholeFile(temp / "ART.DAT");
    ToolRun run = RunTool({"add", (temp / "ART.DAT").string(), "n000", (temp / "pic.png").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("32767 entries"), std::string::npos) << run.err;
    EXPECT_TRUE(ReadWholeFile(temp / "ART.DAT") == before);
}

TEST(EditLimits, TheIndexCannotBeDeleted) {
    TempFolder temp;
    const std::string bytes = SmallArchive().build();
    // The index ends the file and takes 10 bytes plus 16 for each entry, so with four entries it
    // starts 74 bytes before the end.
    const uint32_t indexOffset = static_cast<uint32_t>(bytes.size()) - (10 + 16 * 4);
    // The fifth entry adds no chunk, so the index keeps its offset but grows to 10 + 16 x 5 = 90
    // bytes.
    SmallArchive().entry("selfIndx", indexOffset, 10 + 16 * 5).writeTo(temp / "ART.DAT");
    const std::string before = ReadWholeFile(temp / "ART.DAT");
    ToolRun run = RunTool({"delete", (temp / "ART.DAT").string(), "selfIndx"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("the index cannot be deleted"), std::string::npos) << run.err;
    EXPECT_TRUE(ReadWholeFile(temp / "ART.DAT") == before);
}

} // namespace
} // namespace dat::test
