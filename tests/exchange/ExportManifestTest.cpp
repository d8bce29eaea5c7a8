/*
 * Turns pictures into manifest text and back, then gives the reader texts it must refuse. No file
 * is touched: the second argument of ParseManifest is a label, and a refusal is a DatError whose
 * message starts with it. The limits MaxZoom and MaxEntryCount come from the archive format, so
 * the last checks depend on them.
 */
#include "exchange/ExportManifest.h"

#include "archive/Format.h"

#include "host/DatError.h"

#include <gtest/gtest.h>

namespace dat {
namespace {

TEST(ExportManifest, RawNamesComeBackByteForByte) {
    ManifestPicture odd;
    odd.number = 7;
    // "Ei" is added separately because a hex escape takes in every hex digit after it, and the E
    // would become part of \xE9.
    odd.name = std::string("a\"b\\\x01\xE9", 6) + "Ei";
    odd.file = std::string("a\"b\\_\xE9", 6) + "Ei.png";
    // The length is given because the text starts with zero bytes, and without it the string would
    // end up empty.
    odd.palette = std::string("\0\0\0\0CPal", 8);
    odd.width = 65535;
    odd.height = 0;
    odd.flags = {0, 1, 128, 255};
    ManifestPicture plain;
    plain.number = 1;
    plain.name = "u000RLEi";
    plain.file = "u000RLEi.bmp";

    const Manifest back = ParseManifest(ManifestText("ART.DAT", 3, {odd, plain}), "manifest.json");
    EXPECT_EQ(back.zoom, 3);
    // This one stops the test, as the lines below index both pictures.
    ASSERT_EQ(back.pictures.size(), 2u);
    const ManifestPicture& read = back.pictures[0];
    EXPECT_EQ(read.number, 7);
    EXPECT_EQ(read.name, odd.name);
    EXPECT_EQ(read.file, odd.file);
    EXPECT_EQ(read.palette, odd.palette);
    EXPECT_EQ(read.width, 65535);
    EXPECT_EQ(read.height, 0);
    EXPECT_EQ(read.flags, odd.flags);
    EXPECT_EQ(back.pictures[1].file, "u000RLEi.bmp");
}

TEST(ExportManifest, TextThatIsNoManifestIsRefused) {
    for (const char* text :
         {"", "[]", "{", "{\"pictures\": 5}", "{\"pictures\": [1]}",
          "{\"pictures\": [{\"file\": \"a.png\"}]}", "{\"pictures\": [{\"name\": \"a\"}]}",
          "{\"pictures\": [{\"name\": \"\\u0100\", \"file\": \"a\"}]}",
          "{\"pictures\": [{\"name\": \"a\", \"file\": \"b\", \"width\": 1.5}]}",
          "{\"pictures\": [{\"name\": \"a\", \"file\": \"b\", \"flags\": [1, 2]}]}",
          "{\"pictures\": []} trailing", "{\"pictures\": [], \"zoom\": 0}",
          "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
          "{\"pictures\": [{\"name\": \"a\nb\", \"file\": \"c\"}]}"}) {
        try {
            ParseManifest(text, "manifest.json");
            ADD_FAILURE() << "read: " << text;
        } catch (const DatError& error) {
            // Searching backwards from position 0 can match only at the start, so this checks that
            // the message begins with the label.
            EXPECT_EQ(std::string(error.what()).rfind("manifest.json: ", 0), 0u) << error.what();
        }
    }
    EXPECT_TRUE(
        ParseManifest("{\"pictures\": [], \"other\": [true, false, null, -3, \"x\"]}", "m").pictures.empty())
        << "fields it does not know are passed over";

    // Zooms as far as exports go; values without end are no manifest, whatever their bytes.
    EXPECT_EQ(ParseManifest("{\"pictures\": [], \"zoom\": 32}", "m").zoom, MaxZoom);
    EXPECT_THROW(ParseManifest("{\"pictures\": [], \"zoom\": 33}", "m"), DatError);
    std::string many = "{\"pictures\": [], \"other\": [0";
    for (int i = 0; i < 16 * (MaxEntryCount + 1); ++i)
        many += ",0";
    // The text is well formed and has the same shape as the unknown list accepted above, so its
    // length alone is the reason for the refusal.
    EXPECT_THROW(ParseManifest(many + "]}", "m"), DatError);
}

} // namespace
} // namespace dat
