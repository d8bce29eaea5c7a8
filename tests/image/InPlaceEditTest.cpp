#include "image/ArchiveEdit.h"

#include "RewriteTestSupport.h"
#include "archive/Archive.h"
#include "archive/EntryLookup.h"
#include "archive/PaletteRewrite.h"
#include "host/DatError.h"
#include "host/RollbackJournal.h"
#include "image/ImageHeader.h"
#include "support/KillingFileOps.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace dat {
namespace {

using test::ArchiveBuilder;
using test::GridFrom;
using test::RewriteArchive;

const PixelGrid& OldPicture() {
    static const PixelGrid grid = GridFrom(6, 3, [](int x, int y) { return x * y; });
    return grid;
}
// Other indexes in the same codes: the coding keeps its length.
const PixelGrid& SameLengthPicture() {
    static const PixelGrid grid = GridFrom(6, 3, [](int x, int y) { return x * y + 1; });
    return grid;
}
// Runs where the old picture has single pixels: the chunk shrinks.
const PixelGrid& ShorterPicture() {
    static const PixelGrid grid = GridFrom(6, 3, [](int, int) { return 4; });
    return grid;
}

// With a "Vers" head the index is searched for from the end, as a large archive has it.
std::string VersionArchive() {
    return ArchiveBuilder()
        .head(std::string("Vers\0\0\0\5abcde", 13))
        .palette("pal0", test::RampPalette())
        .image("bbbb", "pal0", 6, 3, test::RowsOf(OldPicture()))
        .chunk("ccccDATA", test::PlainChunk("CCCC", 300))
        .build();
}

uint64_t InodeOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_ino) : 0;
}

ArchiveEdits Renaming(const Document& doc, const std::string& from, const std::string& to) {
    ArchiveEdits edits;
    edits.renames.push_back({FindFirstEntry(doc, from), to});
    return edits;
}

ArchiveEdits Replacing(const Document& doc, const PixelGrid& grid) {
    ArchiveEdits edits;
    edits.replacements.push_back({FindFirstEntry(doc, "bbbbRLEi"), &grid, {}});
    return edits;
}

// An edit whose every byte keeps its place is written where it lies: the archive keeps its
// inode, no scratch file is made, and the document and a fresh open both see the result.
TEST(InPlaceEdit, EditsThatKeepEveryBytesPlaceAreWrittenInPlace) {
    struct Case {
        const char* what;
        std::function<ArchiveEdits(const Document&)> edits;
        bool inPlace;
        const char* nameAfter; // an entry the index holds after the edit
    };
    const Case cases[] = {
        {"renaming an image", [](const Document& doc) { return Renaming(doc, "bbbbRLEi", "zzzzRLEi"); }, true,
         "zzzzRLEi"},
        {"renaming another entry", [](const Document& doc) { return Renaming(doc, "ccccDATA", "yyyyDATA"); },
         true, "yyyyDATA"},
        {"a picture whose coding keeps its length",
         [](const Document& doc) { return Replacing(doc, SameLengthPicture()); }, true, "bbbbRLEi"},
        {"a picture of another length", [](const Document& doc) { return Replacing(doc, ShorterPicture()); },
         false, "bbbbRLEi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RewriteArchive file(VersionArchive());
        const uint64_t inode = InodeOf(file.path);
        ApplyArchiveEdits(file.doc, file.archive, c.edits(file.doc));
        EXPECT_EQ(InodeOf(file.path) == inode, c.inPlace);
        EXPECT_TRUE(file.strayFiles().empty());
        EXPECT_NO_THROW(CheckUnchangedOnDisk(file.archive));
        const int entry = FindFirstEntry(file.doc, c.nameAfter);
        ASSERT_GE(entry, 0);
        Archive reopened = Archive::Open(file.path);
        EXPECT_EQ(reopened.tables.IndexTable, file.doc.IndexTable);
        EXPECT_EQ(reopened.tables.EntryNames, file.doc.EntryNames);
        EXPECT_TRUE(reopened.journalNote.empty());
    }
    RewriteArchive renamed(VersionArchive());
    ApplyArchiveEdits(renamed.doc, renamed.archive, Renaming(renamed.doc, "bbbbRLEi", "zzzzRLEi"));
    EXPECT_EQ(
        ReadImageHeader(renamed.archive, renamed.entry(FindFirstEntry(renamed.doc, "zzzzRLEi")).offset).name,
        "zzzz");
}

// Saving the picture the archive already holds writes nothing and leaves the document whole.
TEST(InPlaceEdit, ASaveThatChangesNothingKeepsTheDocumentsIndex) {
    RewriteArchive file(VersionArchive());
    const Document before = file.doc;
    ApplyArchiveEdits(file.doc, file.archive, Replacing(file.doc, OldPicture()));
    EXPECT_TRUE(file.bytes() == file.original);
    EXPECT_EQ(file.doc.IndexTable, before.IndexTable);
    EXPECT_EQ(file.doc.EntryNames, before.EntryNames);
}

TEST(InPlaceEdit, PaletteColoursAreWrittenInPlace) {
    RewriteArchive file(VersionArchive());
    const uint64_t inode = InodeOf(file.path);
    const std::vector<Rgb> colours = {{1, 2, 3}, {4, 5, 6}};
    ASSERT_TRUE(ReplacePaletteColours(file.doc, file.archive, 0, colours));
    EXPECT_EQ(InodeOf(file.path), inode);
    EXPECT_EQ(file.doc.PaletteRGB[0][1], (Rgb{4, 5, 6}));
    EXPECT_EQ(Archive::Open(file.path).tables.PaletteRGB[0][1], (Rgb{4, 5, 6}));
}

// A rename killed at any of its file operations leaves an archive that the next open finds
// old or renamed, never mixed, and says so when it rolled a write back.
TEST(InPlaceEdit, ARenameKilledAtAnyStepIsOldOrNewWhenTheArchiveIsNextOpened) {
    std::string renamedBytes;
    test::KillingFileOps counting;
    {
        RewriteArchive file(VersionArchive());
        ApplyArchiveEdits(file.doc, file.archive, Renaming(file.doc, "bbbbRLEi", "zzzzRLEi"), counting);
        renamedBytes = file.bytes();
    }
    int rolledBack = 0;
    for (int killAt = 1; killAt <= static_cast<int>(counting.calls().size()); ++killAt) {
        SCOPED_TRACE("killed at call " + std::to_string(killAt) + " (" + counting.calls()[killAt - 1] + ")");
        RewriteArchive file(VersionArchive());
        ASSERT_EQ(test::StatusOfChild([&] {
                      test::KillingFileOps killing(killAt);
                      ApplyArchiveEdits(file.doc, file.archive, Renaming(file.doc, "bbbbRLEi", "zzzzRLEi"),
                                        killing);
                  }),
                  test::KillingFileOps::KilledStatus);
        Archive reopened = Archive::Open(file.path);
        const std::string now = file.bytes();
        EXPECT_TRUE(now == file.original || now == renamedBytes);
        EXPECT_FALSE(reopened.readOnly());
        if (reopened.journalNote.find("rolled back") != std::string::npos) {
            EXPECT_TRUE(now == file.original);
            ++rolledBack;
        }
        EXPECT_FALSE(std::filesystem::exists(JournalPathFor(file.path)));
    }
    EXPECT_GT(rolledBack, 0);
}

// A journal that does not match the archive is kept, and the archive opens for reading only.
TEST(InPlaceEdit, AnArchiveWhoseJournalDoesNotMatchOpensForReadingOnly) {
    RewriteArchive file(VersionArchive());
    ASSERT_EQ(test::KillBeforeTheFirstChange(file.path, {{20, "new bytes"}}),
              test::KillingFileOps::KilledStatus);
    test::WriteWholeFile(file.path, file.original + "grown since");
    Archive opened = Archive::Open(file.path);
    EXPECT_TRUE(opened.readOnly());
    EXPECT_NE(opened.journalNote.find("does not match"), std::string::npos) << opened.journalNote;
    EXPECT_TRUE(std::filesystem::exists(JournalPathFor(file.path)));
    EXPECT_EQ(opened.tables.EntryCount, file.doc.EntryCount);
}

} // namespace
} // namespace dat
