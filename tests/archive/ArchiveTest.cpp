/*
 * Builds small archives in a temporary folder and opens them from disk, then asks for their table
 * counts, access mode and damage. A path that is absent, a folder or a file without an index
 * throws DatError. Entries that point past the end do not stop the opening; they are only
 * reported.
 */
#include "archive/Archive.h"

#include "host/DatError.h"
#include "support/ArchiveBuilder.h"

#include <gtest/gtest.h>

namespace dat::test {
namespace {

TEST(Archive, OpensTheIndexAndPalettesOrRefusesWithoutCreatingAFile) {
    TempFolder folder;
    ArchiveBuilder()
        .palette("pal0", RampPalette())
        .image("u000", "pal0", 1, 1, Bytes({0, 4, 1, 3}))
        .writeTo(folder / "ART.DAT");
    const Archive archive = Archive::Open(folder / "ART.DAT");
    EXPECT_TRUE(archive.isOpen());
    EXPECT_FALSE(archive.readOnly());
    EXPECT_EQ(archive.tables.EntryCount, 2);
    EXPECT_EQ(archive.tables.PaletteCount, 1);
    EXPECT_EQ(archive.damageWarning(), "");

    EXPECT_THROW(Archive::Open(folder / "gone.dat"), DatError);
    EXPECT_FALSE(std::filesystem::exists(folder / "gone.dat"));
    WriteWholeFile(folder / "text.dat", "no index here");
    EXPECT_THROW(Archive::Open(folder / "text.dat"), DatError);
    EXPECT_THROW(Archive::Open(folder.path()), DatError); // a folder is no archive

    EXPECT_TRUE(Archive::Open(folder / "ART.DAT", Archive::Access::ReadOnly).readOnly());
}

TEST(Archive, ADamagedArchiveOpensAndNamesItsDamagedEntries) {
    TempFolder folder;
    ArchiveBuilder()
        .image("u000", "pal0", 1, 1, Bytes({0, 4, 1, 3}))
        .entry("lostRLEi", 5000, 40)
        .writeTo(folder / "ART.DAT");
    // Entry 1 starts at 5000, far past the end of this tiny file, so it alone is damaged. Entry 0
    // counts as whole even though its palette pal0 is not in the archive.
    const Archive archive = Archive::Open(folder / "ART.DAT");
    EXPECT_EQ(archive.damagedEntries(), std::vector<int>{1});
    EXPECT_NE(archive.damageWarning().find("lostRLEi"), std::string::npos) << archive.damageWarning();
    EXPECT_EQ(archive.damageWarning().rfind("ART.DAT: ", 0), 0u) << archive.damageWarning();
}

} // namespace
} // namespace dat::test
