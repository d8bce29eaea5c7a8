// The File menu's exchanges: "Bitmap format" for "Store as Bitmap", and "Export all...",
// "Import all..." and "Export sprite sheet...", which must write what dat-tool writes and
// take back what it takes.
#include "EditorFixture.h"

#include "archive/EntryLookup.h"
#include "archive/IndexLoader.h"
#include "exchange/ExportManifest.h"
#include "host/FileChannel.h"
#include "host/Folders.h"
#include "image/ImageDecoder.h"
#include "image/ZoomedRender.h"
#include "support/InProcessTool.h"
#include "ui/ExchangeCommands.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QSpinBox>
#include <QUndoStack>

#include <map>
#include <sys/stat.h>

namespace dat::test {
namespace {

QString Text(const std::filesystem::path& path) {
    // path.string() gives narrow bytes and fromStdString reads them as UTF-8, so the paths used
    // here have to be valid UTF-8.
    return QString::fromStdString(path.string());
}

// Colour c is (255 - c, c / 3, 40): no two alike, unlike the ramp's.
Palette OtherPalette() {
    // Red alone tells the entries apart, since c / 3 is an integer division and gives three
    // neighbours the same green. Index 102, for example, is (153, 34, 40), and 103 is (152, 34,
    // 40).
    Palette palette{};
    for (int c = 0; c < 256; ++c)
        palette[static_cast<size_t>(c)] = {static_cast<uint8_t>(255 - c), static_cast<uint8_t>(c / 3), 40};
    return palette;
}

// Every file of folder by name, with its bytes.
std::map<std::string, std::string> FilesOf(const std::filesystem::path& folder) {
    // Subfolders are not skipped: each item is read as a file, so this is for flat folders only. A
    // folder that does not exist makes directory_iterator throw, which fails the test.
    std::map<std::string, std::string> files;
    for (const auto& item : std::filesystem::directory_iterator(folder))
        files[item.path().filename().string()] = ReadWholeFile(item.path());
    return files;
}

ino_t InodeOf(const std::filesystem::path& path) {
    // The inode tells whether the path still names the same file, which equal bytes cannot show: a
    // file replaced by an identical copy has another inode. If stat fails, the check is recorded
    // and the zeroed struct gives 0.
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_ino;
}

// Every picture of the archive at path as it decodes now, by name.
std::map<std::string, PixelGrid> PicturesOnDisk(const std::filesystem::path& path) {
    // A channel and a Document of its own read the archive afresh, so the result shows what
    // reached the disk and not what the editor holds in memory. Pictures are keyed by name, so of
    // two entries with the same name the later one would be kept.
    FileChannel file;
    file.openExisting(path);
    Document onDisk;
    LoadIndex(onDisk, file);
    std::map<std::string, PixelGrid> pictures;
    for (int i = 0; i < onDisk.EntryCount; ++i)
        if (IsImageEntryName(onDisk.EntryNames[static_cast<size_t>(i)]))
            pictures[onDisk.EntryNames[static_cast<size_t>(i)]] =
                DecodeImage(file, onDisk.IndexTable[static_cast<size_t>(i)].offset).pixels;
    return pictures;
}

// Two palettes, a picture in each and one whose palette field names none (it takes the
// palette drawn before it).
class ExchangeTest : public EditorTest {
protected:
    void SetUp() override {
        // The entries are numbered in the order they are added: pal0 is 0, u000 is 1, pal1 is 2,
        // u001 is 3 and u002 is 4. The order matters for u002, whose palette depends on what was
        // drawn before it.
        ArchiveBuilder archive;
        archive.palette("pal0", RampPalette())
            .image("u000", "pal0", 4, 3, EncodedRows(4, 3, [](int x, int y) { return x + 4 * y; }))
            .palette("pal1", OtherPalette())
            .image("u001", "pal1", 3, 2, EncodedRows(3, 2, [](int x, int y) { return 100 + x * y; }))
            .image("u002", "zzzz", 2, 2, EncodedRows(2, 2, [](int x, int y) { return 200 + x + y; }));
        open(archive);
    }

    // Finds an action by its object name, not its caption. findChild returns null for an unknown
    // name and the callers use the result at once, so renaming an action in the window crashes
    // these tests.
    QAction* action(const char* name) const { return form->findChild<QAction*>(name); }
    int undoSteps() { return form->document().undoStack().count(); }

    // File > "Export all..." into folder, the dialog answered with format and indexed.
    void exportAll(const std::filesystem::path& out, const QString& format, bool indexed) {
        // The callbacks stay in prompts after this method returns, so they capture by value;
        // references to the parameters would dangle if a later command asked again.
        prompts.folder = [out](const QString&) { return Text(out); };
        prompts.ownDialog = [format, indexed](QDialog& dialog) {
            auto* formats = dialog.findChild<QComboBox*>("exportFormatBox");
            // The format is looked up by the item's data, such as "png", not by its caption.
            // Unknown data gives -1, which leaves the box with no selection.
            formats->setCurrentIndex(formats->findData(format));
            dialog.findChild<QCheckBox*>("exportIndexedBox")->setChecked(indexed);
            return int(QDialog::Accepted);
        };
        action("exportAllAction")->trigger();
    }
    void importAll(const std::filesystem::path& from) {
        prompts.folder = [from](const QString&) { return Text(from); };
        action("importAllAction")->trigger();
    }
};

TEST_F(ExchangeTest, StoreAsBitmapKeepsTheIndexesByDefaultAndWritesTheFormatChosen) {
    loadPrimary("u001");
    // The view's pixels count from 1 and QImage's from 0, hence the + 1 on both coordinates below:
    // pixel (2, 1) of the file is at(3, 2) here.
    const PixelGrid& shown = primaryPixels();
    const Palette colours = OtherPalette();
    QTest::mouseClick(form->controls().storeAsBitmapButton, Qt::LeftButton);
    // The streamed text is evaluated only when the check fails, so front() is never called on an
    // empty list.
    ASSERT_TRUE(messages.empty()) << messages.front().toStdString();
    EXPECT_EQ(form->statusText(), "Stored u001RLEi as " + Text(folder / "u001RLEi.png"));
    const QImage png(Text(folder / "u001RLEi.png"));
    // Asserted before the loop because pixelIndex has a meaning only for images with a colour
    // table.
    ASSERT_EQ(png.format(), QImage::Format_Indexed8);
    ASSERT_EQ(png.size(), QSize(3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(png.pixelIndex(x, y), shown.at(x + 1, y + 1)) << x << ", " << y;
            EXPECT_EQ(png.pixel(x, y), ArgbColour(colours[shown.at(x + 1, y + 1)]));
        }

    struct Case {
        const char* action;
        int depth; // of the file's pixels
    };
    for (const Case& row : {Case{"storeIndexedBmpAction", 8}, Case{"storeTrueColourBmpAction", 24}}) {
        SCOPED_TRACE(row.action);
        // Both cases write the same file name. With the earlier file gone, a store that writes
        // nothing cannot pass on what the last case left behind.
        std::filesystem::remove(folder / "u001RLEi.bmp");
        action(row.action)->trigger();
        QTest::mouseClick(form->controls().storeAsBitmapButton, Qt::LeftButton);
        const std::string bytes = ReadWholeFile(folder / "u001RLEi.bmp");
        // Offset 28 of a BMP holds the bits per pixel as a 16-bit little-endian number: 14 bytes
        // of file header, then 14 into the info header. Both 8 and 24 fit in the low byte, so one
        // byte is compared.
        ASSERT_GT(bytes.size(), 29u);
        EXPECT_EQ(static_cast<uint8_t>(bytes[28]), row.depth);
        const QImage bmp(Text(folder / "u001RLEi.bmp"));
        // Only colours are compared here, as the 24-bit file has no indexes.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(bmp.pixel(x, y), ArgbColour(colours[shown.at(x + 1, y + 1)]));
    }

    // An indexed file is stored at the view's zoom too; the format is remembered.
    action("storeIndexedPngAction")->trigger();
    std::filesystem::remove(folder / "u001RLEi.png");
    QTest::mouseClick(form->controls().zoomInButton, Qt::LeftButton);
    QTest::mouseClick(form->controls().storeAsBitmapButton, Qt::LeftButton);
    const int zoom = form->zoom();
    // At zoom 1 the checks below would hold for an unzoomed file too.
    ASSERT_GT(zoom, 1);
    const QImage zoomed(Text(folder / "u001RLEi.png"));
    ASSERT_EQ(zoomed.size(), QSize(3 * zoom, 2 * zoom));
    // Each picture pixel becomes a zoom x zoom block. At zoom 2 the file is 6 x 4: its last pixel
    // (5, 3) lies in the block of at(3, 2), and (2, 0) is the first pixel of the block of at(2,
    // 1).
    EXPECT_EQ(zoomed.pixelIndex(3 * zoom - 1, 2 * zoom - 1), shown.at(3, 2));
    EXPECT_EQ(zoomed.pixelIndex(zoom, 0), shown.at(2, 1));
    // BMP is chosen because indexed PNG is what a new window starts with, so finding PNG checked
    // would not show that anything was remembered.
    action("storeIndexedBmpAction")->trigger();
    // The new window is built before the assignment destroys the old one, so the format has to be
    // in the settings by then; saving it when the window is destroyed would be too late.
    form = std::make_unique<MainWindow>(TestSettings(folder.path()), prompts);
    EXPECT_TRUE(action("storeIndexedBmpAction")->isChecked());
    EXPECT_FALSE(action("storeIndexedPngAction")->isChecked());
}

// The same files as dat-tool export-all writes; the editor's import and dat-tool's both
// take them back without a write.
TEST_F(ExchangeTest, ExportAllWritesWhatExportAllWritesAndBothImportsTakeItBackUnchanged) {
    // Bytes and inode are both kept: equal bytes show that the content is the same, an equal inode
    // that the file was not swapped for a rewritten copy.
    const std::string archiveBytes = ReadWholeFile(archivePath);
    const ino_t archiveFile = InodeOf(archivePath);
    struct Case {
        const char* format;
        bool indexed;
    };
    for (const Case& row : {Case{"png", true}, Case{"png", false}, Case{"bmp", true}, Case{"bmp", false}}) {
        const std::string name = std::string(row.format) + (row.indexed ? "-indexed" : "-colour");
        SCOPED_TRACE(name);
        const std::filesystem::path edited = folder / ("editor-" + name);
        exportAll(edited, row.format, row.indexed);
        ASSERT_TRUE(messages.empty()) << messages.front().toStdString();
        EXPECT_TRUE(form->statusText().startsWith("Exported 3 pictures and manifest.json to "))
            << form->statusText().toStdString();
        const std::filesystem::path tool = folder / ("tool-" + name);
        std::vector<std::string> args{"export-all", archivePath.string(), tool.string(), "--format",
                                      row.format};
        if (row.indexed)
            args.emplace_back("--indexed");
        ASSERT_EQ(RunTool(args).exitCode, 0);
        const std::map<std::string, std::string> files = FilesOf(edited);
        // Three pictures and manifest.json; the palettes get no file of their own.
        EXPECT_EQ(files.size(), 4u);
        EXPECT_TRUE(files == FilesOf(tool)) << "the editor's files differ from dat-tool's";

        const int steps = undoSteps();
        importAll(edited);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].contains("changes no picture of ART.DAT (3 unchanged); nothing was written"))
            << messages[0].toStdString();
        // The import reports "nothing changed" as a message, and the next round's export asserts
        // that there are none.
        messages.clear();
        EXPECT_EQ(undoSteps(), steps);
        const ToolRun imported = RunTool({"import-all", archivePath.string(), edited.string()});
        EXPECT_EQ(imported.exitCode, 0) << imported.err;
        EXPECT_EQ(imported.out, "0 pictures replaced, 3 unchanged\n");
        EXPECT_TRUE(ReadWholeFile(archivePath) == archiveBytes);
        EXPECT_EQ(InodeOf(archivePath), archiveFile);
    }
}

// Changes one pixel of an exported file and follows it through import, undo and redo. The other
// pictures are compared as well, so an import that disturbs a neighbour fails.
TEST_F(ExchangeTest, AnEditedPictureComesBackAsOneUndoStepThatGivesTheFileBack) {
    const std::filesystem::path out = folder / "out";
    exportAll(out, "png", true);
    QImage edited(Text(out / "u001RLEi.png"));
    ASSERT_EQ(edited.format(), QImage::Format_Indexed8);
    // For an indexed image setPixel takes an index, not a colour. Position (1, 0) in the file is
    // (2, 1) in the grid that expects the same 77 below.
    edited.setPixel(1, 0, 77);
    ASSERT_TRUE(edited.save(Text(out / "u001RLEi.png")));
    const std::string before = ReadWholeFile(archivePath);
    std::map<std::string, PixelGrid> expected = PicturesOnDisk(archivePath);
    expected.at("u001RLEi").set(2, 1, 77);
    const int steps = undoSteps();

    importAll(out);
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    EXPECT_EQ(form->statusText(), "Imported 1 pictures from " + Text(out) + " into ART.DAT (2 unchanged)");
    EXPECT_EQ(undoSteps(), steps + 1);
    const std::map<std::string, PixelGrid> after = PicturesOnDisk(archivePath);
    for (const auto& [name, pixels] : expected)
        EXPECT_TRUE(after.at(name) == pixels) << name;

    form->controls().undoAction->trigger();
    // Undo is held to the exact bytes of the file, redo below only to the decoded picture.
    EXPECT_TRUE(ReadWholeFile(archivePath) == before);
    form->controls().redoAction->trigger();
    EXPECT_TRUE(PicturesOnDisk(archivePath).at("u001RLEi") == expected.at("u001RLEi"));
}

// The folder holds one good edit, to u001, and one picture of the wrong size, 5 x 5 for the 4 x 3
// u000. The good edit must not be written either: an import is taken whole or not at all.
TEST_F(ExchangeTest, ImportAllRefusesAFolderWithOneMessageAndWritesNothing) {
    const std::filesystem::path out = folder / "out";
    exportAll(out, "png", true);
    QImage changed(Text(out / "u001RLEi.png"));
    changed.setPixel(0, 0, 5);
    ASSERT_TRUE(changed.save(Text(out / "u001RLEi.png")));
    QImage wrongSize(5, 5, QImage::Format_Indexed8);
    // A new indexed image has an empty colour table, and index 0 needs an entry there before the
    // image is filled and saved.
    wrongSize.setColorCount(256);
    wrongSize.fill(0);
    ASSERT_TRUE(wrongSize.save(Text(out / "u000RLEi.png")));
    const std::string before = ReadWholeFile(archivePath);
    const int steps = undoSteps();

    importAll(out);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("u000RLEi.png: the picture is 5 x 5 pixels") &&
                messages[0].contains("nothing was written"))
        << messages[0].toStdString();
    EXPECT_TRUE(ReadWholeFile(archivePath) == before);
    EXPECT_EQ(undoSteps(), steps);
}

TEST_F(ExchangeTest, ExportEntriesWritesThoseOnlyAndDatToolTakesThemBack) {
    const std::filesystem::path out = folder / "some";
    prompts.folder = [out](const QString&) { return Text(out); };
    // The dialog is accepted untouched, so the .png name expected below is also a check of its
    // default format.
    prompts.ownDialog = [](QDialog&) { return int(QDialog::Accepted); };
    // One picture and one palette are passed. The palette adds neither a file nor a manifest
    // picture, which leaves two files: u001RLEi.png and the manifest.
    form->exchange().exportEntries({FindFirstEntry(doc(), "u001RLEi"), FindFirstEntry(doc(), "pal0CPal")});
    ASSERT_TRUE(messages.empty()) << messages.front().toStdString();
    const std::map<std::string, std::string> files = FilesOf(out);
    ASSERT_EQ(files.size(), 2u);
    const Manifest manifest = ParseManifest(files.at("manifest.json"), "manifest.json");
    ASSERT_EQ(manifest.pictures.size(), 1u);
    EXPECT_EQ(manifest.pictures[0].name, "u001RLEi");
    EXPECT_EQ(manifest.pictures[0].file, "u001RLEi.png");
    const ToolRun imported = RunTool({"import-all", archivePath.string(), out.string()});
    // The count covers the manifest's pictures only: 1 unchanged, though the archive has three.
    EXPECT_EQ(imported.out, "0 pictures replaced, 1 unchanged\n") << imported.err;
}

// The sheet and its atlas as dat-tool sheet-export writes them with the same options: in
// colour (two palettes) and indexed (one).
TEST_F(ExchangeTest, ExportSpriteSheetWritesWhatSheetExportWrites) {
    struct Case {
        int columns;
        int padding;
        int zoom;
        const char* only;
    };
    int run = 0;
    for (const Case& row : {Case{2, 1, 2, ""}, Case{0, 0, 1, "u000"}}) {
        SCOPED_TRACE(run);
        const std::filesystem::path editorFolder = folder / ("editor" + std::to_string(run));
        // run goes up here, after the editor's folder has been named, so both folders of a round
        // share one number.
        const std::filesystem::path toolFolder = folder / ("tool" + std::to_string(run++));
        std::filesystem::create_directory(editorFolder);
        std::filesystem::create_directory(toolFolder);
        // The name is given without an ending and the status text below expects sheet.png and
        // sheet.json, so the editor has to add both endings itself.
        prompts.file = [&](const QString&, const QString&) { return Text(editorFolder / "sheet"); };
        prompts.ownDialog = [row](QDialog& dialog) {
            dialog.findChild<QSpinBox*>("sheetColumnsBox")->setValue(row.columns);
            dialog.findChild<QSpinBox*>("sheetPaddingBox")->setValue(row.padding);
            dialog.findChild<QSpinBox*>("sheetZoomBox")->setValue(row.zoom);
            dialog.findChild<QLineEdit*>("sheetOnlyBox")->setText(row.only);
            return int(QDialog::Accepted);
        };
        action("exportSheetAction")->trigger();
        ASSERT_TRUE(messages.empty()) << messages.front().toStdString();
        EXPECT_EQ(form->statusText(), "Exported the sprite sheet " + Text(editorFolder / "sheet.png") +
                                          " and " + Text(editorFolder / "sheet.json"));

        std::vector<std::string> args{"sheet-export",
                                      archivePath.string(),
                                      (toolFolder / "sheet.png").string(),
                                      "--padding",
                                      std::to_string(row.padding),
                                      "--zoom",
                                      std::to_string(row.zoom)};
        // Zero columns is set in the editor's box but left out of the tool's arguments, so the
        // second case also checks that the box's 0 means the same as giving no --columns.
        if (row.columns > 0)
            args.insert(args.end(), {"--columns", std::to_string(row.columns)});
        if (*row.only)
            args.insert(args.end(), {"--only", row.only});
        ASSERT_EQ(RunTool(args).exitCode, 0);
        EXPECT_TRUE(FilesOf(editorFolder) == FilesOf(toolFolder));
        // Two empty folders would compare equal above; the count makes sure that the sheet and its
        // atlas are there.
        EXPECT_EQ(FilesOf(editorFolder).size(), 2u);
    }
}

} // namespace
} // namespace dat::test
