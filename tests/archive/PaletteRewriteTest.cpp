// Palette colours are written only inside the palette's own chunk.
#include "archive/PaletteRewrite.h"

#include "OpenArchive.h"
#include "archive/IndexLoader.h"
#include "host/DatError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace dat {
namespace {

using test::ArchiveBuilder;
using ::testing::HasSubstr;

// pal0 is sound; shrtCPal holds 100 records and an image chunk follows it; longCPal is
// pal0's chunk listed with a length that runs past the end of the file.
std::string DamagedPalettes() {
    const std::string shortChunk = test::PaletteChunk(test::RampPalette()).substr(0, 22 + 8 * 100);
    return ArchiveBuilder()
        .palette("pal0", test::RampPalette())
        .chunk("shrtCPal", shortChunk)
        .image("u000", "pal0", 4, 1, test::Bytes({0, 7, 132, 1, 2, 3, 4}))
        .entry("longCPal", 13, 90000)
        .build();
}

TEST(ReplacePaletteColours, RefusesAChunkThatCannotHoldTheRecordsAndWritesNothing) {
    struct Case {
        const char* what;
        int palette;
        size_t colours;
        const char* fault;
    };
    const Case cases[] = {
        {"the first colours of a short chunk", 1, 2,
         "ART.DAT: the chunk of shrtCPal is too short for 256 colours"},
        {"every colour of a short chunk", 1, 256,
         "ART.DAT: the chunk of shrtCPal is too short for 256 colours"},
        {"a chunk past the end", 2, 1, "ART.DAT: the chunk of longCPal runs past the end of the file"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        test::TempFolder folder;
        const std::string original = DamagedPalettes();
        FileChannel archive = test::OpenArchive(folder, original);
        Document doc;
        LoadIndex(doc, archive);
        LoadPalettes(doc, archive);
        ASSERT_EQ(doc.PaletteCount, 3);
        const std::vector<Rgb> colours(test.colours, Rgb{1, 2, 3});
        try {
            ReplacePaletteColours(doc, archive, test.palette, colours);
            ADD_FAILURE() << "written";
        } catch (const DatError& error) {
            EXPECT_THAT(error.what(), HasSubstr(test.fault));
            EXPECT_THAT(error.what(), HasSubstr("nothing was written"));
        }
        EXPECT_EQ(test::ReadWholeFile(folder / "ART.DAT"), original);
    }
}

} // namespace
} // namespace dat
