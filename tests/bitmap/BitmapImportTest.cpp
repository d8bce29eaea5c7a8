/*
 * Checks that a 24-bit bitmap becomes the palette indexes a plain search would give, and that
 * those indexes can replace an image inside an archive. The matching tests write a picture to
 * disk, read it back with ReadAndMatchBitmap and compare the result with MatchPaletteIndexPlain.
 * The replacement tests build a small archive, hand ReplaceWithBitmap a bitmap file and a palette,
 * then decode the entry again through the same document and channel. The last test gathers the
 * refusals and compares the archive file with the bytes it began with.
 */
#include "bitmap/BitmapImport.h"

#include "BmpFixture.h"
#include "archive/IndexLoader.h"
#include "bitmap/PaletteMatcher.h"
#include "image/ImageDecoder.h"
#include "support/ArchiveBuilder.h"

#include <gtest/gtest.h>

#include <tuple>

namespace dat {
namespace {

using test::Bytes;

// An archive with two palettes and two 3 x 2 images, open as the editor holds it.
struct OpenedArchive {
    // Declared first and so destroyed last: the channel below, which has ART.DAT open in this
    // folder, goes before it.
    test::TempFolder folder;
    Document doc;
    FileChannel archive;
    // The bytes ART.DAT was built from, so that a test can show that refused calls left the file
    // alone.
    std::string original;

    OpenedArchive() {
        Palette second = test::RampPalette();
        for (Rgb& colour : second) {
            // 255 is odd, so 255 - r never equals r: every entry of pal1 differs in red from the
            // entry of pal0 at the same index.
            colour = {static_cast<uint8_t>(255 - colour[0]), colour[1], colour[2]};
        }
        const std::string rows = Bytes({0, 4, 3, 1, 0, 4, 3, 2}) + Bytes({0, 4, 3, 5});
        original = test::ArchiveBuilder()
                       .palette("pal0", test::RampPalette())
                       .palette("pal1", second)
                       .image("u000", "pal0", 3, 2, Bytes({0, 4, 3, 1, 0, 4, 3, 2}))
                       .image("u001", "pal0", 3, 2, Bytes({0, 4, 3, 9, 0, 4, 3, 9}))
                       .build();
        // The file has to be on disk before the channel opens it; the index and the palettes are
        // then read through that channel.
        test::WriteWholeFile(folder / "ART.DAT", original);
        archive.open(folder / "ART.DAT");
        doc.ArchivePath = folder / "ART.DAT";
        LoadIndex(doc, archive);
        LoadPalettes(doc, archive);
    }

    // Takes the full name, with the builder's suffix: image u001 is listed as u001RLEi, palette
    // pal0 as pal0CPal. An unknown name gives 0, which ReplaceWithBitmap treats as no entry and
    // answers with false.
    int entry(std::string_view name) const {
        for (int i = 0; i < doc.EntryCount; ++i) {
            if (doc.EntryNames[i] == name) {
                return i;
            }
        }
        return 0;
    }

    // Looks the offset up at the time of the call, so after a replacement it finds the image only
    // if the document and the channel both follow the new file.
    PixelGrid decoded(std::string_view name) const {
        return DecodeImage(archive, doc.IndexTable[entry(name)].offset).pixels;
    }

    // Pixels go top row first. Each call overwrites the same new.bmp, so a path returned earlier
    // names the latest picture.
    std::filesystem::path bitmap(const std::vector<Rgb>& pixels, int width = 3, int height = 2) {
        test::BmpLayout layout;
        layout.width = width;
        layout.height = height;
        test::WriteWholeFile(folder / "new.bmp", test::MakeBmp(layout, pixels));
        return folder / "new.bmp";
    }
};

TEST(ReadAndMatchBitmap, GivesThePlainWalksIndexForEveryPixel) {
    test::TempFolder folder;
    const Palette palette = test::RampPalette();
    // Runs of palette colours, near misses, gradients and repeats, bottom-up and top-down;
    // tall enough that stretches of rows are matched on several threads.
    const int width = 301, height = 601;
    // At 301 pixels a row takes 903 bytes and is padded to 904, so a reader that ignored the
    // padding would drift by one byte a row.
    std::vector<Rgb> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (x % 50 < 20) {
                // x / 7 holds one index for seven pixels: in row 0, x 0 to 6 take colour 0 and 7
                // to 13 take colour 1.
                pixels.push_back(palette[static_cast<size_t>((x / 7 + y) % 256)]);
            } else if (x % 50 < 35) {
                pixels.push_back(
                    {static_cast<uint8_t>(x), static_cast<uint8_t>(y * 5), static_cast<uint8_t>(x + y)});
            } else {
                const Rgb& near = palette[static_cast<size_t>((x * 13 + y * 7) % 256)];
                // Flipping one bit moves red by 1 and blue by 2 (10 becomes 11, 4 becomes 6),
                // which leaves the colour close to a palette entry.
                pixels.push_back(
                    {static_cast<uint8_t>(near[0] ^ 1), near[1], static_cast<uint8_t>(near[2] ^ 2)});
            }
        }
    }
    // A negative stored height means top row first. Both files show the same picture, so the
    // height must come back as 601 and the indexes in the same order.
    for (int32_t storedHeight : {height, -height}) {
        test::BmpLayout layout;
        layout.width = width;
        layout.height = storedHeight;
        test::WriteWholeFile(folder / "big.bmp", test::MakeBmp(layout, pixels));
        const MatchedBitmap matched = ReadAndMatchBitmap(folder / "big.bmp", palette);
        ASSERT_EQ(matched.width, width);
        ASSERT_EQ(matched.height, height);
        ASSERT_EQ(matched.indexes.size(), pixels.size());
        for (size_t i = 0; i < pixels.size(); ++i) {
            // Stops at the first difference; otherwise one fault could print up to 180901
            // failures.
            ASSERT_EQ(matched.indexes[i],
                      MatchPaletteIndexPlain(palette, pixels[i][0], pixels[i][1], pixels[i][2]))
                << "pixel " << i;
        }
        // The same pixels without a file in between must give the same indexes.
        Bitmap24 bitmap;
        bitmap.width = width;
        bitmap.height = height;
        bitmap.pixels = pixels;
        EXPECT_EQ(MatchBitmapToPalette(bitmap, palette), matched.indexes);
    }
}

// A batch hands one matcher to every picture: small ones are matched through it (what
// it remembers from the picture before changes nothing), tall ones by stretches as before.
TEST(ReadAndMatchBitmap, OneMatcherAcrossPicturesGivesEachPicturesOwnIndexes) {
    test::TempFolder folder;
    const Palette palette = test::RampPalette();
    PaletteMatcher shared(palette);
    // The first picture comes round again at the end, after others have gone through the shared
    // matcher, so anything wrongly remembered from them would show.
    for (const auto& [width, height, seed] : {std::tuple{40, 30, 1}, {40, 30, 2}, {7, 300, 3}, {40, 30, 1}}) {
        std::vector<Rgb> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back({static_cast<uint8_t>(x * seed + y), static_cast<uint8_t>(y * 3 * seed),
                                  static_cast<uint8_t>(x ^ y)});
        test::BmpLayout layout;
        layout.width = width;
        layout.height = height;
        test::WriteWholeFile(folder / "p.bmp", test::MakeBmp(layout, pixels));
        const MatchedBitmap matched = ReadAndMatchBitmap(folder / "p.bmp", palette, {}, &shared);
        EXPECT_EQ(matched.indexes, ReadAndMatchBitmap(folder / "p.bmp", palette).indexes) << "seed " << seed;
        // The comparison above would miss a mistake common to both calls, so one pixel is held
        // against the plain search. Pixel 5 lies in the top row at every width used here.
        EXPECT_EQ(matched.indexes[5],
                  MatchPaletteIndexPlain(palette, pixels[5][0], pixels[5][1], pixels[5][2]));
    }
}

TEST(ReplaceWithBitmap, TheImageDecodesToTheMatchedIndexes) {
    OpenedArchive a;
    const Palette& palette = a.doc.PaletteRGB[0];
    // Palette colours, one of them slightly off, and a colour of a second palette.
    const std::vector<Rgb> pixels = {palette[7],      palette[7],   palette[200],
                                     Rgb{50, 60, 70}, palette[255], palette[1]};
    // The bitmap's six pixels run row by row, while the grid counts from 1: pixels[2] is at(3, 1)
    // and pixels[3] is at(1, 2).
    ASSERT_TRUE(ReplaceWithBitmap(a.doc, a.archive, a.entry("u001RLEi"), a.bitmap(pixels), palette));

    const PixelGrid grid = a.decoded("u001RLEi");
    ASSERT_EQ(grid.width(), 3);
    ASSERT_EQ(grid.height(), 2);
    EXPECT_EQ(grid.at(1, 1), 7);
    EXPECT_EQ(grid.at(2, 1), 7);
    EXPECT_EQ(grid.at(3, 1), 200);
    EXPECT_EQ(grid.at(1, 2), MatchPaletteIndexPlain(palette, 50, 60, 70));
    EXPECT_EQ(grid.at(2, 2), 255);
    EXPECT_EQ(grid.at(3, 2), 1);
    // The other image is untouched, and the index was reloaded from the new file.
    EXPECT_EQ(a.decoded("u000RLEi").at(1, 1), 1);
    // The caller's channel must now be on the rewritten file, so its length has to agree with what
    // is on disk.
    EXPECT_EQ(a.archive.length(), static_cast<int64_t>(test::ReadWholeFile(a.folder / "ART.DAT").size()));
}

TEST(ReplaceWithBitmap, MatchesAgainstThePaletteItIsGiven) {
    OpenedArchive a;
    // u000 was built with pal0, so matching with pal1 shows that the argument decides and not the
    // image's own palette.
    const Palette& other = a.doc.PaletteRGB[1];
    ASSERT_TRUE(ReplaceWithBitmap(a.doc, a.archive, a.entry("u000RLEi"),
                                  a.bitmap(std::vector<Rgb>(6, other[42])), other));
    const PixelGrid grid = a.decoded("u000RLEi");
    EXPECT_EQ(grid.at(3, 2), 42);
}

TEST(ReplaceWithBitmap, WritesNothingWhenItCannotReplace) {
    OpenedArchive a;
    const auto good = a.bitmap(std::vector<Rgb>(6, Rgb{1, 2, 3}));

    const Palette& palette = a.doc.PaletteRGB[0];
    // Refusals come in two kinds: an entry that cannot take a picture gives false, while a fault
    // in the bitmap or the archive throws.
    EXPECT_FALSE(ReplaceWithBitmap(a.doc, a.archive, 0, good, palette)) << "no entry";
    EXPECT_FALSE(ReplaceWithBitmap(a.doc, a.archive, a.entry("pal0CPal"), good, palette)) << "not an image";
    EXPECT_THROW(ReplaceWithBitmap(a.doc, a.archive, a.entry("u000RLEi"), "", palette), DatError)
        << "no bitmap chosen";
    EXPECT_THROW(ReplaceWithBitmap(a.doc, a.archive, a.entry("u000RLEi"), a.folder / "gone.bmp", palette),
                 DatError);

    try {
        // The message has to name both sizes, the bitmap's and the image's.
        ReplaceWithBitmap(a.doc, a.archive, a.entry("u000RLEi"),
                          a.bitmap(std::vector<Rgb>(8, Rgb{1, 2, 3}), 4, 2), palette);
        ADD_FAILURE() << "a 4 x 2 bitmap replaced a 3 x 2 image";
    } catch (const DatError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("4 x 2"), std::string::npos) << message;
        EXPECT_NE(message.find("3 x 2"), std::string::npos) << message;
    }

    // The height stays at the layout's default of 2, so the size fits the image and only the depth
    // is at fault.
    test::BmpLayout eightBit;
    eightBit.width = 3;
    eightBit.bitsPerPixel = 8;
    test::WriteWholeFile(a.folder / "eight.bmp", test::MakeBmp(eightBit, {}));
    EXPECT_THROW(ReplaceWithBitmap(a.doc, a.archive, a.entry("u000RLEi"), a.folder / "eight.bmp", palette),
                 BitDepthError);

    FileChannel closed;
    EXPECT_THROW(ReplaceWithBitmap(a.doc, closed, a.entry("u000RLEi"), good, palette), DatError)
        << "no archive open";

    // One comparison at the end covers all the refusals above, those that returned false as well
    // as those that threw.
    EXPECT_EQ(test::ReadWholeFile(a.folder / "ART.DAT"), a.original);
}

} // namespace
} // namespace dat
