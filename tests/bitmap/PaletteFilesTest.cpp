/*
 * Checks writing and parsing of three palette file formats: two of text lines and one of plain
 * bytes. A palette is written and read back, hand-made files stand for those of other programs,
 * and a table of bad files fixes the wording of each refusal. Parsing gives a list of as many
 * colours as the file holds, while writing takes a full palette of 256. The format is passed in by
 * the caller, and a separate function picks it from the file name.
 */
#include "bitmap/PaletteFiles.h"

#include "host/DatError.h"

#include <gtest/gtest.h>

namespace dat {
namespace {

// Each channel runs differently, so swapped channels or shifted entries show up. Entry 1 is 1,
// 254, 7, and blue wraps at entry 37, where 259 becomes 3.
Palette TestPalette() {
    Palette palette{};
    for (int c = 0; c < 256; ++c)
        palette[static_cast<size_t>(c)] = {static_cast<uint8_t>(c), static_cast<uint8_t>(255 - c),
                                           static_cast<uint8_t>(c * 7)};
    return palette;
}

// Returns an empty text when the bytes are accepted, which then fails the search for a fault.
std::string RefusalOf(PaletteFileFormat format, const std::string& bytes) {
    try {
        ParsePaletteFile(format, bytes, "colours.x");
    } catch (const DatError& error) {
        return error.what();
    }
    return "";
}

TEST(PaletteFiles, EveryFormatReadsBackWhatWasWritten) {
    const Palette palette = TestPalette();
    for (PaletteFileFormat format :
         {PaletteFileFormat::Gimp, PaletteFileFormat::Jasc, PaletteFileFormat::Act}) {
        const std::string file = WritePaletteFile(format, palette, "warm\x01");
        EXPECT_EQ(ParsePaletteFile(format, file, "colours.x"),
                  std::vector<Rgb>(palette.begin(), palette.end()))
            << static_cast<int>(format);
    }
    const std::string gimp = WritePaletteFile(PaletteFileFormat::Gimp, TestPalette(), "warm\x01");
    // The control character in the name is written as a question mark, so it cannot disturb the
    // text. The 62 characters end within the second colour, after its padded red value.
    EXPECT_EQ(gimp.substr(0, 62), "GIMP Palette\nName: warm?\nColumns: 16\n#\n  0 255   0\tIndex 0\n  1");
    const std::string jasc = WritePaletteFile(PaletteFileFormat::Jasc, TestPalette(), "");
    EXPECT_EQ(jasc.substr(0, 39), "JASC-PAL\r\n0100\r\n256\r\n0 255 0\r\n1 254 7\r\n");
    const std::string act = WritePaletteFile(PaletteFileFormat::Act, TestPalette(), "");
    ASSERT_EQ(act.size(), 768u);
    // Three bytes per colour and no header, so entry 1 starts at byte 3.
    EXPECT_EQ(act.substr(3, 3), "\x01\xFE\x07");
}

TEST(PaletteFiles, ReadsWhatOtherEditorsWrite) {
    struct Case {
        const char* what;
        PaletteFileFormat format;
        std::string bytes;
        std::vector<Rgb> colours;
    };
    // The last case has 768 bytes of colours and then a count with its high byte first: 00 02
    // means 2, so the 254 colours made of nines are left out. Its strings are given a length
    // because a zero byte would otherwise end them.
    const Case cases[] = {
        {"GIMP with comments, names, CR LF and a byte order mark",
         PaletteFileFormat::Gimp,
         "\xEF\xBB\xBFGIMP Palette\r\nName: Mine\r\nColumns: 4\r\n# a comment\r\n\r\n"
         "255   0  10\tRed one\r\n  1 2 3\r\n\t4\t5\t6 Blue   \r\n",
         {{255, 0, 10}, {1, 2, 3}, {4, 5, 6}}},
        {"JASC of two colours",
         PaletteFileFormat::Jasc,
         "JASC-PAL\n0100\n2\n9 8 7\n6 5 4\n\n",
         {{9, 8, 7}, {6, 5, 4}}},
        {"Adobe table with a count",
         PaletteFileFormat::Act,
         std::string("\x01\x02\x03\x04\x05\x06", 6) + std::string(762, '\x09') +
             std::string("\x00\x02\xFF\xFF", 4),
         {{1, 2, 3}, {4, 5, 6}}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(ParsePaletteFile(test.format, test.bytes, "colours.x"), test.colours) << test.what;
}

TEST(PaletteFiles, RefusesWhatIsNotAPaletteOfAtMost256ColoursWithTheLineAtFault) {
    // One colour too many for each text format. The GIMP file states no count, so its colours must
    // be counted, while the JASC file already declares 257 in its third line.
    std::string gimp257 = "GIMP Palette\n";
    std::string jasc257 = "JASC-PAL\n0100\n257\n";
    for (int c = 0; c < 257; ++c) {
        gimp257 += "1 2 3\n";
        jasc257 += "1 2 3\n";
    }
    struct Case {
        PaletteFileFormat format;
        std::string bytes;
        const char* fault;
    };
    // Lines are counted from 1 with the header included. Numbers too large for any integer type
    // get the same refusal as other bad values: a colour is expected, or there are more than 256.
    // A GIMP colour may be followed by a name after white space, but not by text joined to the
    // number as in 3x, and a JASC colour takes no fourth number. The count bytes 01 2C give 300.
    const Case cases[] = {
        {PaletteFileFormat::Gimp, "JASC-PAL\n0100\n1\n1 2 3\n", "not a GIMP palette"},
        {PaletteFileFormat::Gimp, "", "not a GIMP palette"},
        {PaletteFileFormat::Gimp, "GIMP Palette\n1 2 3\n1 2 256\n", "line 3: expected a colour"},
        {PaletteFileFormat::Gimp, "GIMP Palette\n1 2\n", "line 2: expected a colour"},
        {PaletteFileFormat::Gimp, "GIMP Palette\n1 2 3x\n", "line 2: expected a colour"},
        {PaletteFileFormat::Gimp, "GIMP Palette\n-1 2 3\n", "line 2: expected a colour"},
        {PaletteFileFormat::Gimp, "GIMP Palette\n99999999999999999999 2 3\n", "line 2: expected a colour"},
        {PaletteFileFormat::Gimp, "GIMP Palette\nName: none\n", "holds no colours"},
        {PaletteFileFormat::Gimp, gimp257, "more than 256 colours"},
        {PaletteFileFormat::Jasc, "GIMP Palette\n1 2 3\n", "not a JASC palette"},
        {PaletteFileFormat::Jasc, jasc257, "more than 256 colours"},
        {PaletteFileFormat::Jasc, "JASC-PAL\n0100\n99999999999999999999999\n", "more than 256 colours"},
        {PaletteFileFormat::Jasc, "JASC-PAL\n0100\nmany\n", "line 3: expected the number of colours"},
        {PaletteFileFormat::Jasc, "JASC-PAL\n0100\n3\n1 2 3\n4 5 6\n", "ends after 2 of its 3 colours"},
        {PaletteFileFormat::Jasc, "JASC-PAL\n0100\n1\n1 2 3\n4 5 6\n",
         "line 5: more lines than the 1 colours"},
        {PaletteFileFormat::Jasc, "JASC-PAL\n0100\n2\n1 2 3\n4 5 6 7\n", "line 5: expected a colour"},
        {PaletteFileFormat::Jasc, "JASC-PAL\n0100\n0\n", "holds no colours"},
        {PaletteFileFormat::Act, std::string(767, '\0'), "768 or 772 bytes long, this file 767"},
        {PaletteFileFormat::Act, std::string(768, '\0') + std::string("\x01\x2C\0\0", 4), "more than 256"},
        {PaletteFileFormat::Act, std::string(772, '\0'), "holds no colours"},
        {PaletteFileFormat::Gimp, "GIMP Palette\n" + std::string(size_t{1} << 20, '#'),
         "longer than a palette"},
    };
    for (const Case& test : cases) {
        const std::string refusal = RefusalOf(test.format, test.bytes);
        EXPECT_NE(refusal.find(test.fault), std::string::npos)
            << test.bytes.substr(0, 40) << " -> " << refusal;
        // Searching backwards from position 0 can match only at the start, so the message must
        // begin with the file name.
        EXPECT_EQ(refusal.rfind("colours.x: ", 0), 0u) << refusal;
    }
}

// Case and folders do not matter, but the dot does: a file named just gpl has no ending and gives
// no format.
TEST(PaletteFiles, TheEndingChoosesTheFormat) {
    EXPECT_EQ(PaletteFileFormatOf("a/warm.GPL"), PaletteFileFormat::Gimp);
    EXPECT_EQ(PaletteFileFormatOf("warm.pal"), PaletteFileFormat::Jasc);
    EXPECT_EQ(PaletteFileFormatOf("warm.Act"), PaletteFileFormat::Act);
    EXPECT_EQ(PaletteFileFormatOf("warm.txt"), std::nullopt);
    EXPECT_EQ(PaletteFileFormatOf("gpl"), std::nullopt);
}

} // namespace
} // namespace dat
