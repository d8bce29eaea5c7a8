/*
 * Runs import-all end to end: a small archive goes into a temporary folder, a picture folder is
 * made by export-all or by hand, files in it are changed, and the command puts them back into the
 * archive. The checks read the exit code, the output text and the archive itself, byte for byte or
 * as decoded pixel indexes. The successful runs show how a file finds its entry, through
 * manifest.json or by its own name. Most refusals share one table-driven test, in which a row
 * spoils a freshly exported folder and the archive must stay as it was.
 */
#include "CliTestSupport.h"
#include "PictureFixtures.h"
#include "support/GifFixture.h"

#include "archive/IndexLoader.h"
#include "exchange/ExportManifest.h"
#include "host/ArchiveLock.h"
#include "image/ImageDecoder.h"

#include <QImage>
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <thread>
#include <utility>

#include <sys/stat.h>

namespace dat::test {
namespace {

// The small archive, a third picture named as the first, and u0cp sharing u000's chunk.
ArchiveBuilder FolderArchive() {
    // Later tests reach entries by position: the first u000 is entry 2, u001 is entry 4 and the
    // second u000 is entry 5, so an entry put in before them shifts the numbers. The last entry
    // brings no picture data; its fixed numbers must agree with where SmallArchive places u000's
    // chunk.
    return SmallArchive()
        .image("u000", "p001", 1, 2, Bytes({0, 4, 1, 6}) + Bytes({0, 4, 255, 1}))
        .entry("u0cpRLEi", 13 + 2070, 26 + 9);
}

// Sets pixel (x, y) of an indexed picture file to index.
void Repaint(const std::filesystem::path& path, int x, int y, int index) {
    QImage picture(QString::fromStdString(path.string()));
    // On an indexed image setPixel takes a colour table index, on a true colour one a colour, so
    // the format is checked first. A failed ASSERT returns only from this helper; the calling test
    // runs on.
    ASSERT_EQ(picture.format(), QImage::Format_Indexed8) << path;
    picture.setPixel(x, y, static_cast<uint>(index));
    ASSERT_TRUE(picture.save(QString::fromStdString(path.string())));
}

TEST(ImportAllCommand, UntouchedExportLeavesTheArchiveByteIdentical) {
    // The rounds are indexed PNG, indexed pictures in the default format, and no options at all.
    // The option count in the messages (3, 1 or 0) tells which round failed.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--format", "png", "--indexed"}, {"--indexed"}, {}}) {
        TempFolder temp;
        FolderArchive().writeTo(temp / "ART.DAT");
        const std::string before = ReadWholeFile(temp / "ART.DAT");
        std::vector<std::string> exportArgs{"export-all", (temp / "ART.DAT").string(),
                                            (temp / "out").string()};
        exportArgs.insert(exportArgs.end(), options.begin(), options.end());
        ASSERT_EQ(RunTool(exportArgs).exitCode, 0);

        ToolRun run = RunTool({"import-all", (temp / "ART.DAT").string(), (temp / "out").string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // u0cp counts as a picture of its own beside the u000 whose chunk it shares, which makes
        // four.
        EXPECT_EQ(run.out, "0 pictures replaced, 4 unchanged\n") << options.size();
        EXPECT_TRUE(ReadWholeFile(temp / "ART.DAT") == before) << options.size();
    }
}

TEST(ImportAllCommand, ChangedPicturesGoInTogether) {
    TempFolder temp;
    FolderArchive().writeTo(temp / "ART.DAT");
    const std::string archive = (temp / "ART.DAT").string();
    ASSERT_EQ(
        RunTool({"export-all", archive, (temp / "out").string(), "--format", "png", "--indexed"}).exitCode,
        0);
    Repaint(temp / "out" / "u001RLEi.png", 1, 1, 200);
    Repaint(temp / "out" / "u000RLEi-2.png", 0, 1, 42); // the second u000, found through manifest.json

    ToolRun run = RunTool({"import-all", archive, (temp / "out").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string out = (temp / "out").string();
    // The report has u001 before u000RLEi-2.png, the order of their entries (4, then 5), not of
    // the file names.
    EXPECT_EQ(run.out, "u001RLEi: replaced from " + out + "/u001RLEi.png\n" + "u000RLEi: replaced from " +
                           out + "/u000RLEi-2.png\n" + "2 pictures replaced, 2 unchanged\n");
    EXPECT_EQ(DecodedIndexes(temp / "ART.DAT", 4), (std::vector<int>{9, 9, 10, 200}));
    EXPECT_EQ(DecodedIndexes(temp / "ART.DAT", 5), (std::vector<int>{6, 42}));
    // The first u000 bears the same name as the repainted one, so its old indexes show that the
    // change did not go to the first entry of that name.
    EXPECT_EQ(DecodedIndexes(temp / "ART.DAT", 2), (std::vector<int>{5, 5, 5, 7, 8, 0}));
}

TEST(ImportAllCommand, ManifestMapsFilesWhoseNamesSayNothing) {
    TempFolder temp;
    FolderArchive().writeTo(temp / "ART.DAT");
    std::filesystem::create_directory(temp / "in");
    QImage picture(2, 2, QImage::Format_Indexed8);
    // With 256 equal colours only the index tells pixels apart, so the 77 expected below must come
    // from the indexes being kept, not from matching colours.
    picture.setColorTable(QList<QRgb>(256, qRgb(0, 0, 0)));
    picture.fill(77);
    ASSERT_TRUE(picture.save(QString::fromStdString((temp / "in" / "sprite one.png").string())));
    // The escape with code 0030 is the digit 0, so the first name reads u001RLEi once the JSON is
    // parsed. The second line names a file that is not there, which is counted in the summary and
    // not refused.
    WriteWholeFile(temp / "in" / "manifest.json",
                   "{\"pictures\": [{\"name\": \"u\\u003001RLEi\", \"file\": \"sprite one.png\"},\n"
                   "  {\"name\": \"u000RLEi\", \"file\": \"gone.png\"}]}");
    ToolRun run =
        RunTool({"import-all", (temp / "ART.DAT").string(), (temp / "in").string(), "--keep-indexes"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Takes the last line of the output: the search starts at size() - 2 to step over the final
    // newline, and the summary begins one character after the newline found.
    EXPECT_EQ(run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1),
              "1 picture replaced, 0 unchanged, 1 listed in manifest.json not in the folder\n");
    EXPECT_EQ(DecodedIndexes(temp / "ART.DAT", 4), (std::vector<int>{77, 77, 77, 77}));
}

// A file is taken by its name in any format import reads, the extension's case ignored.
TEST(ImportAllCommand, FilesOfEveryReadableFormatGoInByName) {
    const std::vector<int> wanted{20, 40, 60, 80};
    QImage trueColour(2, 2, QImage::Format_RGB32);
    // Column is i % 2 and row is i / 2: i = 2 paints pixel (0, 1) with the colour of index 60. An
    // RGB32 image has no colour table, so import must find the index again from the colour.
    for (int i = 0; i < 4; ++i)
        trueColour.setPixel(i % 2, i / 2, ArgbOf(SecondPalette(), wanted[static_cast<size_t>(i)]));
    const std::vector<std::pair<std::string, std::function<void(const std::filesystem::path&)>>> files{
        {"u001RLEi.gif",
         [&](const auto& path) {
             WriteWholeFile(path, GifFile(2, 2, {20, 40, 60, 80}, 8));
         }},
        {"u001RLEi.PNG",
         [&](const auto& path) {
             // All 256 colours are alike, so the four different indexes expected can come only
             // from the pixel data.
             std::vector<Rgb> colours(256);
             WriteWholeFile(path, PngFile(2, 2, 8, PngPalette, {20, 40, 60, 80}, colours));
         }},
        {"u001RLEi.ppm", // colours matched to u001's palette
         [&](const auto& path) {
             ASSERT_TRUE(trueColour.save(QString::fromStdString(path.string()), "ppm"));
         }},
    };
    for (const auto& [name, write] : files) {
        TempFolder temp;
        FolderArchive().writeTo(temp / "ART.DAT");
        std::filesystem::create_directory(temp / "in");
        write(temp / "in" / name);
        ToolRun run =
            RunTool({"import-all", (temp / "ART.DAT").string(), (temp / "in").string(), "--keep-indexes"});
        ASSERT_EQ(run.exitCode, 0) << name << ": " << run.err;
        // The ppm has no indexes to keep, yet --keep-indexes draws no warning for it.
        EXPECT_EQ(run.err, "") << name;
        EXPECT_EQ(run.out, "u001RLEi: replaced from " + (temp / "in" / name).string() +
                               "\n1 picture replaced, 0 unchanged\n");
        EXPECT_EQ(DecodedIndexes(temp / "ART.DAT", 4), wanted) << name;
    }
}

// Files no entry takes get a warning line each and change nothing; --strict refuses them.
TEST(ImportAllCommand, FilesNoEntryTakesAreLeftAloneOrWithStrictRefused) {
    for (const bool strict : {false, true}) {
        TempFolder temp;
        FolderArchive().writeTo(temp / "ART.DAT");
        const std::string archive = (temp / "ART.DAT").string();
        const std::filesystem::path out = temp / "out";
        ASSERT_EQ(RunTool({"export-all", archive, out.string(), "--format", "png", "--indexed"}).exitCode, 0);
        Repaint(out / "u001RLEi.png", 1, 1, 200);
        WriteWholeFile(out / "notes.txt", "edited u001");
        std::filesystem::copy_file(out / "u001RLEi.png", out / "u999RLEi.png");
        std::filesystem::copy_file(out / "u001RLEi.png", out / ".u001RLEi.png"); // an editor's backup
        // Neither this subfolder's u001RLEi.png nor the dot file above appears in an expected
        // message, though both bear u001's name: they are passed over without a warning or a
        // clash.
        std::filesystem::create_directory(out / "old");
        std::filesystem::copy_file(out / "u001RLEi.png", out / "old" / "u001RLEi.png");
        const std::string before = ReadWholeFile(temp / "ART.DAT");

        std::vector<std::string> args{"import-all", archive, out.string()};
        if (strict)
            args.push_back("--strict");
        ToolRun run = RunTool(args);
        if (strict) {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.out, "");
            // Strict stops at the first stray file, so u999RLEi.png is not mentioned, and the good
            // repaint of u001 is not written either.
            EXPECT_EQ(run.err, "dat-tool: " + (out / "notes.txt").string() +
                                   ": not a picture file by its extension (--strict: nothing was written)\n");
            EXPECT_TRUE(ReadWholeFile(temp / "ART.DAT") == before);
        } else {
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_EQ(run.out, "u001RLEi: replaced from " + (out / "u001RLEi.png").string() +
                                   "\n1 picture replaced, 3 unchanged\n");
            EXPECT_EQ(run.err, "dat-tool: warning: " + (out / "notes.txt").string() +
                                   ": not a picture file by its extension; it is left alone\n"
                                   "dat-tool: warning: " +
                                   (out / "u999RLEi.png").string() +
                                   ": no image of that name; it is left alone\n");
            EXPECT_EQ(DecodedIndexes(temp / "ART.DAT", 4), (std::vector<int>{9, 9, 10, 200}));
        }
    }
}

// A manifest that is no ordinary file (a FIFO would block, a link to /dev/zero read without
// end) or longer than any manifest is refused before the archive's write lock is taken:
// here another thread holds it, and the refusal comes at once, not after the lock's wait.
TEST(ImportAllCommand, AManifestThatIsNoFileIsRefusedBeforeTheLock) {
    TempFolder temp;
    FolderArchive().writeTo(temp / "ART.DAT");
    const std::string archive = (temp / "ART.DAT").string();
    const std::filesystem::path out = temp / "out";
    ASSERT_EQ(RunTool({"export-all", archive, out.string(), "--format", "png", "--indexed"}).exitCode, 0);
    const std::filesystem::path manifest = out / "manifest.json";
    const std::string before = ReadWholeFile(temp / "ART.DAT");

    // Two promises order the threads: locked is set once the writer has the lock, so the tool
    // cannot start earlier, and done keeps the lock held until the cases have run.
    std::promise<void> locked;
    std::promise<void> done;
    std::thread writer([&] {
        ArchiveWriteLock lock(temp / "ART.DAT");
        locked.set_value();
        done.get_future().wait();
    });
    // From here to join() a return from the test would destroy a joinable std::thread, which ends
    // the process. The checks in between are therefore EXPECT, and the ASSERT in the fifo lambda
    // leaves only that lambda.
    locked.get_future().wait();
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* message;
    };
    for (const Case& c : {Case{"fifo", [&] { ASSERT_EQ(::mkfifo(manifest.c_str(), 0600), 0); },
                               "manifest.json: not a regular file"},
                          Case{"device", [&] { std::filesystem::create_symlink("/dev/zero", manifest); },
                               "manifest.json: not a regular file"},
                          Case{"too long",
                               [&] {
                                   // resize_file needs an existing file, so a short one is written
                                   // first and then stretched to one byte past the limit, the
                                   // smallest size that must be refused.
                                   WriteWholeFile(manifest, "{}");
                                   std::filesystem::resize_file(manifest, MaxManifestBytes + 1);
                               },
                               "manifest.json: the file is longer than a manifest can be"}}) {
        // Clears the manifest of the export or of the previous case. A symbolic link is removed
        // itself, not its target; were it left, the next case would write through it to /dev/zero.
        std::filesystem::remove(manifest);
        c.make();
        ToolRun run = RunTool({"import-all", archive, out.string()});
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_EQ(run.err.rfind("dat-tool: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    done.set_value();
    writer.join();
    EXPECT_TRUE(ReadWholeFile(temp / "ART.DAT") == before);
}

// Without a manifest, a name met again is numbered over the pictures export-all wrote: the
// first u000 (its rows are not there) was left out, so u000RLEi.png is the second's.
TEST(ImportAllCommand, FileNamesAreNumberedOverThePicturesExportAllWrote) {
    TempFolder temp;
    // The first u000 claims 8192 x 8192 pixels but has no data. export-all leaves it out and still
    // exits with 0, and the one picture written gets the plain name without -2.
    ArchiveBuilder()
        .palette("p000", RampPalette())
        .image("u000", "p000", 8192, 8192, "")
        .image("u000", "p000", 2, 1, Bytes({0, 6, 2, 3}))
        .writeTo(temp / "ART.DAT");
    const std::string archive = (temp / "ART.DAT").string();
    const std::filesystem::path out = temp / "out";
    ToolRun exported = RunTool({"export-all", archive, out.string(), "--format", "png", "--indexed"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    ASSERT_EQ(exported.out, (out / "u000RLEi.png").string() + "\n");
    // Now the name alone must lead to the entry. Counting every entry named u000 would pick the
    // empty first one, so import-all has to pass over the same entries as export-all.
    std::filesystem::remove(out / "manifest.json");
    Repaint(out / "u000RLEi.png", 1, 0, 9);

    ToolRun run = RunTool({"import-all", archive, out.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "u000RLEi: replaced from " + (out / "u000RLEi.png").string() +
                           "\n1 picture replaced, 0 unchanged\n");
    EXPECT_EQ(DecodedIndexes(temp / "ART.DAT", 3), (std::vector<int>{3, 9}));
}

// A killed export-all leaves scratch files; the next export-all into the folder takes
// them away, so that import-all --strict finds only its pictures.
TEST(ImportAllCommand, ScratchFilesOfAKilledExportAreGoneAfterTheNextExport) {
    TempFolder temp;
    FolderArchive().writeTo(temp / "ART.DAT");
    const std::string archive = (temp / "ART.DAT").string();
    const std::filesystem::path out = temp / "out";
    std::filesystem::create_directory(out);
    // Each leftover is a final file name with .saving-, a number and .out added. The png one shows
    // that the clean-up is not limited to names the coming export writes itself.
    WriteWholeFile(out / "u001RLEi.bmp.saving-0.out", "half a bitmap");
    WriteWholeFile(out / "manifest.json.saving-1.out", "{");
    WriteWholeFile(out / "u001RLEi.png.saving-0.out", "half a PNG"); // a killed export of another format
    ASSERT_EQ(RunTool({"export-all", archive, out.string()}).exitCode, 0);

    ToolRun run = RunTool({"import-all", archive, out.string(), "--strict"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(std::filesystem::exists(out / "u001RLEi.bmp.saving-0.out"));
    EXPECT_FALSE(std::filesystem::exists(out / "manifest.json.saving-1.out"));
    EXPECT_FALSE(std::filesystem::exists(out / "u001RLEi.png.saving-0.out"));
}

// One bad file among good ones: the whole command is refused and the archive stays.
struct BadFolderCase {
    // Also the last part of the test's name, so it must be unique in the table and use only
    // letters, digits and underscores.
    const char* what;
    // Runs after the export and the good repaint, so it may edit or delete files already there,
    // manifest.json included.
    std::function<void(const std::filesystem::path& folder)> spoil;
    std::string messagePart;
    // A second part to look for, used where the message has the temporary folder's path between
    // the two, which the table cannot know.
    std::string alsoInMessage = "";
};

// Google Test finds this by argument-dependent lookup, so it must stay in the namespace of
// BadFolderCase; without it a failing case is printed as raw bytes.
void PrintTo(const BadFolderCase& c, std::ostream* out) {
    *out << c.what;
}

class ImportAllRefusal : public ::testing::TestWithParam<BadFolderCase> {};

TEST_P(ImportAllRefusal, ChangesNothing) {
    TempFolder temp;
    FolderArchive().writeTo(temp / "ART.DAT");
    const std::string archive = (temp / "ART.DAT").string();
    ASSERT_EQ(
        RunTool({"export-all", archive, (temp / "out").string(), "--format", "png", "--indexed"}).exitCode,
        0);
    // AliasesPaintedApart relies on this too: it paints 98 on the same pixel of u0cpRLEi.png, and
    // one shared chunk cannot hold both 1 and 98.
    Repaint(temp / "out" / "u000RLEi.png", 0, 0, 1); // a good change, read first, that must not go in alone
    GetParam().spoil(temp / "out");
    const std::string before = ReadWholeFile(temp / "ART.DAT");

    ToolRun run = RunTool({"import-all", archive, (temp / "out").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(GetParam().messagePart), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(GetParam().alsoInMessage), std::string::npos) << run.err;
    EXPECT_TRUE(ReadWholeFile(temp / "ART.DAT") == before);
}

// The lambda at the end names each test after its row, as in
// Table/ImportAllRefusal.ChangesNothing/WrongSize, so a filter can run one row alone.
INSTANTIATE_TEST_SUITE_P(
    Table, ImportAllRefusal,
    ::testing::Values(
        BadFolderCase{"WrongSize",
                      [](const std::filesystem::path& folder) {
                          QImage picture(5, 5, QImage::Format_Indexed8);
                          picture.setColorTable(QList<QRgb>(256, qRgb(0, 0, 0)));
                          picture.fill(0);
                          picture.save(QString::fromStdString((folder / "u001RLEi.png").string()));
                      },
                      "u001RLEi.png: the picture is 5 x 5 pixels"},
        BadFolderCase{"Unreadable",
                      [](const std::filesystem::path& folder) {
                          // The PNG signature is right but no PNG data follows, so recognising the
                          // file type is not enough to accept the file.
                          WriteWholeFile(folder / "u000RLEi-2.png", "\x89PNG\r\n\x1a\n cut short");
                      },
                      "u000RLEi-2.png"},
        BadFolderCase{"TwoFilesForOneEntry",
                      [](const std::filesystem::path& folder) {
                          std::filesystem::copy_file(folder / "u001RLEi.png", folder / "u001RLEi.bmp");
                      },
                      "both stand for u001RLEi"},
        BadFolderCase{"OneEntryInTwoFormatsByName",
                      [](const std::filesystem::path& folder) {
                          // Without the manifest both files are matched by name, and the message
                          // has the gif first.
                          std::filesystem::remove(folder / "manifest.json");
                          WriteWholeFile(folder / "u001RLEi.gif", GifFile(2, 2, {1, 2, 3, 4}, 8));
                      },
                      "u001RLEi.gif and ", "u001RLEi.png both stand for u001RLEi"},
        BadFolderCase{"ManifestLineAndAName",
                      [](const std::filesystem::path& folder) {
                          // Here the manifest stays, so the png claims the entry through its line
                          // and is named first; the gif, matched by name, comes second, the
                          // reverse of the case above.
                          WriteWholeFile(folder / "u001RLEi.gif", GifFile(2, 2, {1, 2, 3, 4}, 8));
                      },
                      "u001RLEi.png and ", "u001RLEi.gif both stand for u001RLEi"},
        BadFolderCase{"AliasesPaintedApart",
                      [](const std::filesystem::path& folder) { Repaint(folder / "u0cpRLEi.png", 0, 0, 98); },
                      "share one chunk"},
        BadFolderCase{"ManifestNotJson",
                      [](const std::filesystem::path& folder) {
                          WriteWholeFile(folder / "manifest.json", "{\"pictures\": [");
                      },
                      "manifest.json"},
        BadFolderCase{"ManifestNamesAMissingEntry",
                      [](const std::filesystem::path& folder) {
                          // The file named here exists, so it is the entry name that fails.
                          WriteWholeFile(
                              folder / "manifest.json",
                              "{\"pictures\": [{\"name\": \"zzzzRLEi\", \"file\": \"u001RLEi.png\"}]}");
                      },
                      "no entry zzzzRLEi"},
        BadFolderCase{"ZoomedExport",
                      [](const std::filesystem::path& folder) {
                          std::string manifest = ReadWholeFile(folder / "manifest.json");
                          // The text sought is 9 characters long and must match the manifest's
                          // spacing; if it is not found, replace throws std::out_of_range. The
                          // pictures keep their size, so only the manifest speaks of zoom 4.
                          manifest.replace(manifest.find("\"zoom\": 1"), 9, "\"zoom\": 4");
                          WriteWholeFile(folder / "manifest.json", manifest);
                      },
                      "exported at zoom 4"},
        BadFolderCase{"ManifestPointsOutOfTheFolder",
                      [](const std::filesystem::path& folder) {
                          // Seen from the folder, ../ART.DAT is the archive itself, which exists.
                          // The refusal thus concerns the path, not a missing file, which
                          // import-all would merely count.
                          WriteWholeFile(
                              folder / "manifest.json",
                              "{\"pictures\": [{\"name\": \"u000RLEi\", \"file\": \"../ART.DAT\"}]}");
                      },
                      "not the name of a file in the folder"}),
    [](const auto& param) { return std::string(param.param.what); });

} // namespace
} // namespace dat::test
