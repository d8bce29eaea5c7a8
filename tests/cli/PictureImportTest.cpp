// import of every kind of picture file: palette files give their indexes, every other
// kind is matched colour by colour, damaged files change nothing.
#include "CliTestSupport.h"
#include "PictureFixtures.h"
#include "support/GifFixture.h"

#include "archive/IndexLoader.h"
#include "bitmap/PaletteMatcher.h"
#include "image/ImageDecoder.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sys/wait.h>

namespace dat::test {
namespace {

// With 18 pixels in two rows, a 1-bit row takes 9 bits in 2 bytes, a 2-bit row 18 bits in 3, and a
// 4-bit row 36 bits in 5, so the last byte of such a row is only partly filled.
constexpr int Width = 9; // 1, 2 and 4-bit rows cross byte boundaries
constexpr int Height = 2;
constexpr int Pixels = Width * Height;
// Counted from 1, as DecodedIndexes expects: w000 comes right after the four entries of
// SmallArchive.
constexpr int TargetEntry = 5;

ArchiveBuilder TargetArchive() {
    // Both rows start as a run of nine 0s: a two-byte row length of 4 that counts itself, then the
    // count 9 and the value 0. An import that wrote nothing would therefore decode as all zeros
    // and fail the comparison.
    return SmallArchive().image("w000", "p000", Width, Height, Bytes({0, 4, 9, 0}) + Bytes({0, 4, 9, 0}));
}

// The index the palette walk gives for a colour of w000's palette.
int Matched(int red, int green, int blue) {
    return MatchPaletteIndexPlain(RampPalette(), static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                                  static_cast<uint8_t>(blue));
}

// An indexed bitmap of the picture's size: headers, 16 colours, then pixelData.
std::string IndexedBmp(uint16_t bits, uint32_t compression, const std::string& pixelData) {
    // Writes the lowest count bytes of value, low byte first, as BMP headers need: little(118, 4)
    // gives 118, 0, 0, 0.
    auto little = [](uint32_t value, int count) {
        std::string bytes;
        for (int i = 0; i < count; ++i)
            bytes += static_cast<char>(value >> (8 * i) & 0xFF);
        return bytes;
    };
    // The pixel data starts after the 14-byte file header, the 40-byte info header and 16 colours
    // of 4 bytes, at 118. The height written below is positive, which means the rows in pixelData
    // must run from the bottom up.
    const uint32_t offset = 54 + 16 * 4;
    std::string file = "BM" + little(offset + static_cast<uint32_t>(pixelData.size()), 4) + little(0, 4) +
                       little(offset, 4) + little(40, 4) + little(Width, 4) + little(Height, 4) +
                       little(1, 2) + little(bits, 2) + little(compression, 4) + little(0, 4) +
                       little(2835, 4) + little(2835, 4) + little(16, 4) + little(0, 4);
    // Greys in steps of 16, from 0 to 240, each followed by a zero fourth byte. BmpIndex goes well
    // past these 16 entries (pixel 1 is 32), so the cases that import such files do it with
    // --keep-indexes and never depend on these colours.
    for (int c = 0; c < 16; ++c)
        file += std::string{char(c * 16), char(c * 16), char(c * 16), 0};
    return file + pixelData;
}

// One row of the table of good files. The bytes come from a function, so a picture is built only
// when its case runs, and the options are appended to the import command as they stand.
struct PictureCase {
    const char* what;
    std::string fileName;
    std::function<std::string()> bytes;
    std::vector<std::string> options;
    std::function<int(int i)> expected; // for pixel i, top row first
};

// Flattens what pixel returns for pixels 0 to 17 into the one list PngFile reads in order. A wrong
// number of values for one pixel would shift the channels of all pixels after it, which is why the
// count is checked for each.
std::vector<uint16_t> Samples(int channels, const std::function<std::vector<uint16_t>(int i)>& pixel) {
    std::vector<uint16_t> samples;
    for (int i = 0; i < Pixels; ++i) {
        const std::vector<uint16_t> values = pixel(i);
        EXPECT_EQ(values.size(), static_cast<size_t>(channels));
        samples.insert(samples.end(), values.begin(), values.end());
    }
    return samples;
}

std::vector<Rgb> SomeColours(int count) { // a palette of the file, unlike the archive's
    std::vector<Rgb> colours;
    // The red value wraps at 256, so colour 37 has red 3 (259 - 256), but blue falls by one at
    // each step and keeps all colours distinct up to a count of 256.
    for (int c = 0; c < count; ++c)
        colours.push_back({static_cast<uint8_t>(c * 7), 9, static_cast<uint8_t>(255 - c)});
    return colours;
}

// Pixel i gets index i * 5 % modulo, so neighbours differ. The modulo must not exceed 2^depth, or
// PngFile would shift bits of one sample into the pixel before it. At 8 bits the largest index is
// 17 * 5 = 85 and nothing wraps.
std::string PalettePng(int depth, int modulo, const std::string& trns = "") {
    return PngFile(Width, Height, depth, PngPalette,
                   Samples(1, [&](int i) { return std::vector<uint16_t>{uint16_t(i * 5 % modulo)}; }),
                   SomeColours(1 << depth), trns);
}

std::string GreyPng(int depth) {
    // The samples are raw levels below 2^depth, not yet stretched to 0..255; GreyLevel repeats the
    // same formula with the stretching added, so the two must change together.
    const int levels = 1 << depth;
    return PngFile(Width, Height, depth, PngGrey,
                   Samples(1, [&](int i) { return std::vector<uint16_t>{uint16_t(i * 5 % levels)}; }));
}

// A grey level of the 16-bit file is its 8-bit level times 257, so every reader agrees.
int GreyLevel(int depth, int i) {
    // Undoes the factor 257 of Grey16Png; the largest level is 17 * 14 = 238.
    if (depth == 16)
        return i * 14;
    const int levels = 1 << depth;
    // Evaluated from left to right: at 2 bits pixel 1 has sample 5 % 4 = 1, and 1 * 255 / 3 is 85.
    // The division is exact at each depth used, because 1, 3, 15 and 255 all divide 255, so
    // rounding cannot make readers differ.
    return i * 5 % levels * 255 / (levels - 1);
}

std::string Grey16Png() {
    // Multiplying by 257 repeats the level in both bytes: pixel 1 is 14 * 257 = 0x0E0E. Dropping
    // the low byte and scaling by 255 / 65535 both give 14 again.
    return PngFile(Width, Height, 16, PngGrey,
                   Samples(1, [](int i) { return std::vector<uint16_t>{uint16_t(i * 14 * 257)}; }));
}

// Even pixels exact colours of the palette, odd ones colours it lacks.
std::vector<uint16_t> TrueColour(int i) {
    // Pixel 2, for example, is 28, 227, 14. Pixel 17 in the odd branch reaches red 17 * 15 = 255,
    // so all values still fit in 8 bits.
    if (i % 2 == 0)
        return {uint16_t(i * 14), uint16_t(255 - i * 14), uint16_t(i * 7)};
    return {uint16_t(i * 15), uint16_t(i * 3), 200};
}
int TrueColourIndex(int i) {
    // Goes through the same plain walk for exact and inexact colours, so the expected index also
    // covers the choice of the nearest colour for odd pixels.
    const std::vector<uint16_t> c = TrueColour(i);
    return Matched(c[0], c[1], c[2]);
}

// Indexed by i % 4. The two middle values sit on either side of the limit: 127 still counts as
// transparent, 128 no longer does.
constexpr uint16_t AlphaCycle[4] = {0, 127, 128, 255};

std::string Bgrx32Bmp() {
    // The headers come from the shared fixture and only the pixels are overwritten. Four-byte
    // pixels need no row padding, so a pixel's place follows directly from its row and column.
    std::string file = BitmapOfDepth(Width, Height, 32);
    for (int fileRow = 0; fileRow < Height; ++fileRow)
        for (int x = 0; x < Width; ++x) {
            // File row 0 is the bottom row of the picture: its first pixel is number (2 - 1 - 0) *
            // 9 + 0 = 9 and lies at offset 54.
            const std::vector<uint16_t> c = TrueColour((Height - 1 - fileRow) * Width + x);
            const size_t at = 54 + static_cast<size_t>(fileRow * Width + x) * 4;
            // The bytes of a pixel are stored blue, green, red; the fourth byte keeps the value
            // the fixture gave it.
            file[at] = static_cast<char>(c[2]);
            file[at + 1] = static_cast<char>(c[1]);
            file[at + 2] = static_cast<char>(c[0]);
        }
    return file;
}

int BmpIndex(int i) {
    // Pixel 0 is 3, pixel 1 is 32, and pixel 9 wraps from 264 to 8. The step of 29 gives all 18
    // pixels different values, so a swapped row or column shows up.
    return (i * 29 + 3) % 256;
}

std::string Indexed8Bmp() {
    std::string rows;
    for (int fileRow = 0; fileRow < Height; ++fileRow) {
        for (int x = 0; x < Width; ++x)
            rows += static_cast<char>(BmpIndex((Height - 1 - fileRow) * Width + x));
        // BMP rows are filled up to a multiple of four bytes, so nine indexes need three more.
        // Without them the second row would be read from the wrong place.
        rows += std::string(3, '\0'); // padding to 12
    }
    return IndexedBmp(8, 0, rows);
}

std::string Rle8Bmp() {
    // Bottom row a run of nine 3s; top row nine absolute pixels (and a pad byte).
    std::string codes = Bytes({Width, 3, 0, 0, 0, Width});
    for (int x = 0; x < Width; ++x)
        codes += static_cast<char>(BmpIndex(x));
    return IndexedBmp(8, 1, codes + Bytes({0, 0, 1}));
}

std::vector<uint8_t> GifIndexes() {
    std::vector<uint8_t> indexes;
    // Values 0, 5, 10 up to 85. Pixel 5 alone has index 25, the one the transparent GIF case picks
    // out.
    for (int i = 0; i < Pixels; ++i)
        indexes.push_back(static_cast<uint8_t>(i * 5));
    return indexes;
}

const std::vector<PictureCase>& PictureCases() {
    // Files with a colour table are imported with --keep-indexes, because their tables differ from
    // the palette of w000 and would otherwise be matched by colour. In the transparent palette PNG
    // the tRNS bytes 255, 0, 255 make index 1 transparent; only pixel 13 has it (65 % 16 = 1), and
    // it must arrive as 250.
    static const std::vector<PictureCase> cases = {
        {"palette PNG of 1 bit",
         "p1.png",
         [] { return PalettePng(1, 2); },
         {"--keep-indexes"},
         [](int i) { return i * 5 % 2; }},
        {"palette PNG of 2 bits",
         "p2.png",
         [] { return PalettePng(2, 4); },
         {"--keep-indexes"},
         [](int i) { return i * 5 % 4; }},
        {"palette PNG of 4 bits",
         "p4.png",
         [] { return PalettePng(4, 16); },
         {"--keep-indexes"},
         [](int i) { return i * 5 % 16; }},
        {"palette PNG of 8 bits",
         "p8.png",
         [] { return PalettePng(8, 256); },
         {"--keep-indexes"},
         [](int i) { return i * 5; }},
        {"palette PNG with a transparent colour",
         "pt.png",
         [] { return PalettePng(4, 16, std::string("\xff\x00\xff", 3)); },
         {"--transparent", "250", "--keep-indexes"},
         [](int i) { return i * 5 % 16 == 1 ? 250 : i * 5 % 16; }},
        {"greyscale PNG of 1 bit",
         "g1.png",
         [] { return GreyPng(1); },
         {},
         [](int i) { return Matched(GreyLevel(1, i), GreyLevel(1, i), GreyLevel(1, i)); }},
        {"greyscale PNG of 2 bits",
         "g2.png",
         [] { return GreyPng(2); },
         {},
         [](int i) { return Matched(GreyLevel(2, i), GreyLevel(2, i), GreyLevel(2, i)); }},
        {"greyscale PNG of 4 bits",
         "g4.png",
         [] { return GreyPng(4); },
         {},
         [](int i) { return Matched(GreyLevel(4, i), GreyLevel(4, i), GreyLevel(4, i)); }},
        {"greyscale PNG of 8 bits",
         "g8.png",
         [] { return GreyPng(8); },
         {},
         [](int i) { return Matched(GreyLevel(8, i), GreyLevel(8, i), GreyLevel(8, i)); }},
        {"greyscale PNG of 16 bits",
         "g16.png",
         Grey16Png,
         {},
         [](int i) { return Matched(GreyLevel(16, i), GreyLevel(16, i), GreyLevel(16, i)); }},
        {"truecolour PNG",
         "rgb.png",
         [] { return PngFile(Width, Height, 8, PngRgb, Samples(3, TrueColour)); },
         {},
         TrueColourIndex},
        {"truecolour PNG with alpha",
         "rgba.png",
         [] {
             return PngFile(Width, Height, 8, PngRgba, Samples(4, [](int i) {
                                // Copies the colour first, since the alpha has to follow red,
                                // green and blue as the fourth sample of the pixel.
                                std::vector<uint16_t> c = TrueColour(i);
                                c.push_back(AlphaCycle[i % 4]);
                                return c;
                            }));
         },
         {"--transparent", "200"},
         [](int i) { return AlphaCycle[i % 4] < 128 ? 200 : TrueColourIndex(i); }},
        {"greyscale PNG with alpha",
         "ga.png",
         [] {
             return PngFile(Width, Height, 8, PngGreyAlpha, Samples(2, [](int i) {
                                return std::vector<uint16_t>{uint16_t(i * 14), AlphaCycle[i % 4]};
                            }));
         },
         {"--transparent", "7"},
         [](int i) { return AlphaCycle[i % 4] < 128 ? 7 : Matched(i * 14, i * 14, i * 14); }},
        {"8-bit BMP", "i8.bmp", Indexed8Bmp, {"--keep-indexes"}, BmpIndex},
        {"RLE8 BMP",
         "rle8.bmp",
         Rle8Bmp,
         {"--keep-indexes"},
         [](int i) { return i < Width ? BmpIndex(i) : 3; }},
        {"32-bit BMP", "rgb32.bmp", Bgrx32Bmp, {}, TrueColourIndex},
        {"GIF",
         "i.gif",
         [] { return GifFile(Width, Height, GifIndexes(), 8); },
         {"--keep-indexes"},
         [](int i) { return GifIndexes()[static_cast<size_t>(i)]; }},
        {"interlaced GIF with a transparent index",
         "t.gif",
         [] { return GifFile(Width, Height, GifIndexes(), 8, true, 25); },
         {"--transparent", "1", "--keep-indexes"},
         [](int i) { return i * 5 == 25 ? 1 : i * 5; }},
    };
    return cases;
}

TEST(PictureImport, EveryKindOfPictureGivesItsIndexesOrItsMatchedColours) {
    for (const PictureCase& test : PictureCases()) {
        // A new folder and archive for each case, so a picture left by the case before cannot pass
        // for this one's result.
        TempFolder temp;
        TargetArchive().writeTo(temp / "ART.DAT");
        WriteWholeFile(temp / test.fileName, test.bytes());
        std::vector<std::string> args{"import", (temp / "ART.DAT").string(), "w000",
                                      (temp / test.fileName).string()};
        args.insert(args.end(), test.options.begin(), test.options.end());
        const ToolRun run = RunTool(args);
        // ASSERT leaves the whole test at the first failed import, as the decoded entry would mean
        // nothing; wrong pixels below are only reported and the next case still runs.
        ASSERT_EQ(run.exitCode, 0) << test.what << ": " << run.err;
        std::vector<int> expected;
        for (int i = 0; i < Pixels; ++i)
            expected.push_back(test.expected(i));
        EXPECT_EQ(DecodedIndexes(temp / "ART.DAT", TargetEntry), expected) << test.what;
    }
}

// --transparent means the same on import-all (for every file) and on add as on import:
// alpha 127 is below the line, alpha 128 is not.
TEST(PictureImport, TransparentIndexReachesImportAllAndAdd) {
    // The colours are taken from SecondPalette itself, so the opaque pixels must come back as
    // exactly these indexes. Pixels 1 and 2, with alpha 0 and 127, must become 77 instead of 10
    // and 20.
    const std::vector<int> colours{9, 10, 20, 30};
    const std::vector<uint16_t> alphas{255, 0, 127, 128};
    const Palette palette = SecondPalette();
    std::vector<uint16_t> samples;
    for (size_t i = 0; i < colours.size(); ++i) {
        const Rgb& rgb = palette[static_cast<size_t>(colours[i])];
        samples.insert(samples.end(), {rgb[0], rgb[1], rgb[2], alphas[i]});
    }
    const std::string png = PngFile(2, 2, 8, PngRgba, samples);
    const std::vector<int> wanted{9, 77, 77, 30};
    struct Case {
        const char* command;
        int entry; // counted from 1
    };
    // The two commands write different entries: import-all replaces u001, the fourth, while add
    // appends n000 as the fifth.
    for (const Case& test : {Case{"import-all", 4}, Case{"add", 5}}) {
        TempFolder temp;
        SmallArchive().writeTo(temp / "ART.DAT");
        std::filesystem::create_directory(temp / "in");
        // import-all gets only the folder, so the picture has to carry the full entry name in its
        // file name; add is told its name separately.
        WriteWholeFile(temp / "in" / "u001RLEi.png", png);
        const std::string archive = (temp / "ART.DAT").string();
        // The command is a plain char pointer, so one side is made a std::string to compare text
        // and not addresses. The two branches also cover both spellings of the option, with a
        // separate value and with an equals sign.
        const std::vector<std::string> args =
            test.command == std::string("add")
                ? std::vector<std::string>{"add",           archive,
                                           "n000",          (temp / "in" / "u001RLEi.png").string(),
                                           "--palette",     "p001",
                                           "--transparent", "77"}
                : std::vector<std::string>{"import-all", archive, (temp / "in").string(), "--transparent=77"};
        const ToolRun run = RunTool(args);
        ASSERT_EQ(run.exitCode, 0) << test.command << ": " << run.err;
        EXPECT_EQ(DecodedIndexes(temp / "ART.DAT", test.entry), wanted) << test.command;
    }
}

// A palette file whose colour table is in another order than the palette (as editors that
// sort palettes write it) has its indexes matched by colour, with one line saying so,
// once the picture is in; --keep-indexes keeps them. For import, add and import-all alike,
// from PNG, BMP and GIF files.
TEST(PictureImport, PaletteFilesOfOtherColoursAreMatchedByColourWithOneLine) {
    // Six different indexes for 3 x 2 pixels. None may stand for the same colour in the file and
    // in the palette, since the expected warning counts 6 of 6.
    const std::vector<uint8_t> indexes{1, 2, 3, 4, 5, 200};
    std::vector<Rgb> reversed;
    // Index c gets the ramp's colour 255 - c, so index 1 carries colour 254 and index 200 colour
    // 55. No index keeps its place, because c never equals 255 - c.
    for (int c = 0; c < 256; ++c)
        reversed.push_back(RampPalette()[static_cast<size_t>(255 - c)]);
    // The colour function tells which colour an index has in the file; the expected result of
    // matching is worked out from it.
    struct Format {
        std::string extension;
        std::function<std::string()> bytes;
        std::function<Rgb(int index)> colour;
    };
    // The functions hold references to indexes and reversed, which must stay alive and unchanged
    // until the loops below are done.
    const std::vector<Format> formats{
        {"png",
         [&] {
             return PngFile(3, 2, 8, PngPalette, {indexes.begin(), indexes.end()}, reversed);
         },
         [&](int index) { return reversed[static_cast<size_t>(index)]; }},
        {"bmp",
         [&] {
             QImage picture(3, 2, QImage::Format_Indexed8);
             QList<QRgb> colours;
             for (const Rgb& colour : reversed)
                 colours.push_back(qRgb(colour[0], colour[1], colour[2]));
             // The table has to be set before any pixel: for an indexed image setPixel takes an
             // index and refuses one that lies outside the table.
             picture.setColorTable(colours);
             for (size_t i = 0; i < indexes.size(); ++i)
                 picture.setPixel(static_cast<int>(i % 3), static_cast<int>(i / 3), indexes[i]);
             QByteArray bytes;
             QBuffer buffer(&bytes);
             buffer.open(QIODevice::WriteOnly);
             // A buffer has no file name to derive the format from, so it is named here.
             picture.save(&buffer, "BMP");
             return bytes.toStdString();
         },
         [&](int index) { return reversed[static_cast<size_t>(index)]; }},
        {"gif", [&] { return GifFile(3, 2, indexes, 8); },
         [](int index) { // the fixture's colour table
             // The products wrap at 256: index 200 is red 600 - 512 = 88, green 55, blue 1400 -
             // 1280 = 120.
             return Rgb{static_cast<uint8_t>(index * 3), static_cast<uint8_t>(255 - index),
                        static_cast<uint8_t>(index * 7)};
         }},
    };
    struct Command {
        const char* name;
        int entry; // the picture written, counted from 1
    };
    for (const Format& format : formats)
        for (const Command& command : {Command{"import", 2}, Command{"add", 5}, Command{"import-all", 2}})
            for (const bool keep : {false, true}) {
                // Names the combination in each failure message, as the three nested loops make 18
                // runs that share the same checks.
                SCOPED_TRACE(format.extension + ", " + command.name + (keep ? ", --keep-indexes" : ""));
                TempFolder temp;
                SmallArchive().writeTo(temp / "ART.DAT");
                std::filesystem::create_directory(temp / "in");
                const std::filesystem::path file = temp / "in" / ("u000RLEi." + format.extension);
                WriteWholeFile(file, format.bytes());
                const std::string archive = (temp / "ART.DAT").string();
                std::vector<std::string> args =
                    command.name == std::string("import")
                        ? std::vector<std::string>{"import", archive, "u000", file.string()}
                    : command.name == std::string("add")
                        ? std::vector<std::string>{"add", archive, "n000", file.string()}
                        : std::vector<std::string>{"import-all", archive, (temp / "in").string()};
                if (keep)
                    args.push_back("--keep-indexes");
                const ToolRun run = RunTool(args);
                ASSERT_EQ(run.exitCode, 0) << run.err;
                std::vector<int> expected;
                // With --keep-indexes the file's numbers are expected untouched; without it each
                // one is replaced by the palette index nearest to the colour it had in the file.
                for (uint8_t index : indexes) {
                    const Rgb colour = format.colour(index);
                    expected.push_back(keep ? index : Matched(colour[0], colour[1], colour[2]));
                }
                EXPECT_EQ(DecodedIndexes(temp / "ART.DAT", command.entry), expected);
                // Compares the whole of stderr, so a second line, or any output at all with
                // --keep-indexes, fails the test.
                EXPECT_EQ(run.err,
                          keep ? std::string()
                               : "dat-tool: warning: u000RLEi." + format.extension +
                                     ": 6 of the 6 indexes it uses stand for other colours in its colour "
                                     "table than in the palette; they were matched to the palette by "
                                     "colour (--keep-indexes keeps them)\n");
            }
}

std::string Damaged(std::string bytes, size_t at) {
    // XOR with a value other than zero is certain to change the byte, whatever it was, and the
    // length stays the same. The string is taken by value, so the caller's good copy survives.
    bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
    return bytes;
}

struct DamagedCase {
    const char* what;
    std::string fileName;
    std::string bytes;
    const char* fault; // part of the message
};

std::vector<DamagedCase> DamagedCases() {
    // Offset 20 comes after the 8-byte signature, the chunk length, the type and the width, so the
    // damage hits the first byte of the height and the checksum of IHDR no longer fits.
    const std::string png = PalettePng(8, 256);
    // This file is 118 + 2 * 12 = 142 bytes long. Cutting 7 removes the three padding bytes and
    // four real pixels of the row stored last; cutting three or fewer would lose only padding.
    const std::string bmp = Indexed8Bmp();
    return {
        {"PNG with a damaged header", "crc.png", Damaged(png, 20), "crc.png: cannot be read as a picture"},
        {"PNG cut short", "cut.png", png.substr(0, png.size() / 2), "cut.png: cannot be read as a picture"},
        {"8-bit BMP cut short", "cut.bmp", bmp.substr(0, bmp.size() - 7), "cut.bmp: the file ends after"},
        {"RLE8 BMP ending at once", "rle.bmp", IndexedBmp(8, 1, Bytes({0, 1})),
         "rle.bmp: the compressed pixel data"},
        {"PNG of another size", "big.png", PngFile(2, 1, 8, PngGrey, {1, 2}),
         "big.png: the picture is 2 x 1"},
        {"no picture", "notes.txt", "not a picture at all", "notes.txt: cannot be read as a picture"},
        {"GIF cut short", "cut.gif", GifFile(Width, Height, GifIndexes(), 8).substr(0, 40),
         "cut.gif: the file ends"},
    };
}

TEST(PictureImport, DamagedOrUnreadableFilesChangeNothingAndGiveOneLine) {
    for (const DamagedCase& test : DamagedCases()) {
        TempFolder temp;
        TargetArchive().writeTo(temp / "ART.DAT");
        // Kept as raw bytes, so that even a change that leaves the decoded picture the same would
        // be noticed.
        const std::string before = ReadWholeFile(temp / "ART.DAT");
        WriteWholeFile(temp / test.fileName, test.bytes);
        const ToolRun run =
            RunTool({"import", (temp / "ART.DAT").string(), "w000", (temp / test.fileName).string()});
        EXPECT_EQ(run.exitCode, 1) << test.what;
        EXPECT_NE(run.err.find(test.fault), std::string::npos) << test.what << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << test.what << ": " << run.err;
        EXPECT_TRUE(ReadWholeFile(temp / "ART.DAT") == before) << test.what;
        // The two files are the archive and the picture the test wrote itself.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 2)
            << "no scratch file";
    }
}

TEST(PictureImport, ExportedIndexedPicturesComeBackByteForByteWhateverThePalette) {
    // A palette of 256 greys makes Qt write a greyscale PNG, which comes back through
    // colour matching; the archive must still come back byte for byte. The first round
    // settles the rows into the encoder's own codes (pixels no code reaches become 0).
    Palette greys{};
    for (int c = 0; c < 256; ++c)
        greys[static_cast<size_t>(c)] = {static_cast<uint8_t>(c), static_cast<uint8_t>(c),
                                         static_cast<uint8_t>(c)};
    TempFolder temp;
    // In the first row of g000 the code 0x83 gives three literal pixels, 1, 2 and 200, for a width
    // of four, so the fourth pixel is one that no code reaches. The row of r000 is short by one
    // pixel in the same way.
    ArchiveBuilder()
        .palette("grey", greys)
        .image("g000", "grey", 4, 2, Bytes({0, 6, 0x83, 1, 2, 200}) + Bytes({0, 6, 3, 77, 255, 1}))
        .palette("ramp", RampPalette())
        .image("r000", "ramp", 3, 1, Bytes({0, 5, 0x82, 9, 8}))
        .writeTo(temp / "ART.DAT");
    const std::string archive = (temp / "ART.DAT").string();
    // ASSERT inside a lambda leaves only the lambda, so the test goes on after a failed round and
    // the comparisons below still run.
    auto roundTrip = [&](const char* name) {
        const std::string file = (temp / (std::string(name) + ".png")).string();
        ASSERT_EQ(RunTool({"export", archive, name, file, "--indexed"}).exitCode, 0);
        const ToolRun run = RunTool({"import", archive, name, file});
        ASSERT_EQ(run.exitCode, 0) << run.err;
    };
    for (const char* name : {"g000", "r000"})
        roundTrip(name);
    EXPECT_EQ(DecodedIndexes(temp / "ART.DAT", 2), (std::vector<int>{1, 2, 200, 0, 77, 77, 77, 255}));
    // Taken only after both pictures have been rewritten once; the original archive has rows the
    // encoder would not produce, so comparing with it would fail.
    const std::string settled = ReadWholeFile(temp / "ART.DAT");
    // The comparison follows each picture separately, which tells which of the two changed the
    // archive.
    for (const char* name : {"g000", "r000"}) {
        roundTrip(name);
        EXPECT_TRUE(ReadWholeFile(temp / "ART.DAT") == settled) << name;
    }
}

// The built program: what reaches its stderr, libpng's own messages included.
std::string StderrOfProgram(const std::string& arguments, int& exitCode) {
    // The order of the redirections matters: stderr is first joined to the pipe, then stdout alone
    // is sent away. The other way round both would vanish. The shell splits the arguments, so the
    // caller has to quote its paths.
    const std::string command = std::string("'") + DAT_TOOL_PATH + "' " + arguments + " 2>&1 >/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    if (!pipe)
        return output;
    char buffer[256];
    // fread gives 0 at the end of the output, which ends the loop; reading to the end before
    // pclose keeps the program from blocking on a full pipe.
    while (size_t count = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, count);
    const int status = ::pclose(pipe);
    // A program ended by a signal has no exit code and is reported as -1, which the caller's check
    // for 1 rejects.
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

TEST(PictureImport, ACorruptPngGivesExactlyOneLineOnStderr) {
    TempFolder temp;
    TargetArchive().writeTo(temp / "ART.DAT");
    const std::string png = PalettePng(8, 256);
    WriteWholeFile(temp / "crc.png", Damaged(png, 20));
    // The closing IEND chunk takes 12 bytes, so cutting 30 also removes the checksum of IDAT and
    // the end of its compressed data.
    WriteWholeFile(temp / "cut.png", png.substr(0, png.size() - 30));
    for (const char* file : {"crc.png", "cut.png"}) {
        // Stays -1 if the program could not be started, as the helper then returns without setting
        // it.
        int exitCode = -1;
        const std::string err = StderrOfProgram(
            "import '" + (temp / "ART.DAT").string() + "' w000 '" + (temp / file).string() + "'", exitCode);
        EXPECT_EQ(exitCode, 1) << file;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        // Searching backwards from position 0 can only match at the very start, so nothing may
        // come before the tool's own message.
        EXPECT_EQ(err.rfind(std::string("dat-tool: ") + file + ": cannot be read as a picture", 0), 0u)
            << err;
    }
}

} // namespace
} // namespace dat::test
