// The decoders' fast path (whole-chunk buffer, wide stores, drawing while decoding)
// against the plain code-by-code row reader, over random rows: well-formed ones,
// random bytes (rows spilling into the next record, lengths below 2, escapes inside
// groups), wrong size fields and files cut short.
#include "image/ImageDecoder.h"
#include "image/RowEncoder.h"
#include "image/RowReader.h"
#include "image/ZoomedRender.h"

#include "host/DatError.h"
#include "host/FileChannel.h"
#include "support/ArchiveBuilder.h"
#include "support/UnreadableStretch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace dat {
namespace {

struct Reference {
    PixelGrid pixels;
    std::vector<uint8_t> reached; // empty when every pixel was reached
};

// Decodes the rows code by code through RowReader (no literal spans), the way the
// format reads: bytes past the end of the file are zeros.
Reference referenceDecode(const std::string& file, int64_t firstRowPosition, int width, int height) {
    Reference result{PixelGrid(width, height, 0), {}};
    std::vector<uint8_t> reached(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    RowReader reader({reinterpret_cast<const uint8_t*>(file.data()), file.size()}, firstRowPosition, width);
    for (int y = 1; y <= height; ++y) {
        reader.readRow([&](const RowCode& code) {
            for (int i = 0; i < code.count; ++i) {
                result.pixels.set(code.column + i, y, code.index);
                reached[static_cast<size_t>(y - 1) * static_cast<size_t>(width) +
                        static_cast<size_t>(code.column - 1 + i)] = 1;
            }
        });
    }
    if (std::find(reached.begin(), reached.end(), 0) != reached.end())
        result.reached = reached;
    result.pixels.markDecoded();
    return result;
}

// A row of runs, literal stretches and runs of 255, as the editor writes them.
std::string wellFormedRow(std::mt19937& random, int width) {
    std::vector<uint8_t> row(static_cast<size_t>(width));
    for (int x = 0; x < width;) {
        const int kind = static_cast<int>(random() % 3);
        const int length = std::min(width - x, 1 + static_cast<int>(random() % (kind == 0 ? 300 : 60)));
        for (int i = 0; i < length; ++i) {
            row[static_cast<size_t>(x + i)] = kind == 0   ? static_cast<uint8_t>(x % 7)
                                              : kind == 1 ? static_cast<uint8_t>(random() % 256)
                                                          : uint8_t{255};
        }
        x += length;
    }
    return EncodeRow(row);
}

// A record of random codes; its length may be off by a little, or below 2.
std::string randomRecord(std::mt19937& random, int width) {
    const int codeCount = static_cast<int>(random() % static_cast<unsigned>(2 * width + 8));
    std::string codes;
    for (int i = 0; i < codeCount; ++i) {
        const unsigned pick = random() % 8;
        // Bias toward group headers, escapes and counts that fit the row.
        const int byte = pick == 0   ? 129 + static_cast<int>(random() % 126)
                         : pick == 1 ? 255
                         : pick == 2 ? static_cast<int>(random() % 40)
                                     : static_cast<int>(random() % 256);
        codes.push_back(static_cast<char>(byte));
    }
    int length = codeCount + 2;
    if (random() % 6 == 0)
        length = static_cast<int>(random() % 4); // 0..3: no codes, or a single one
    else if (random() % 4 == 0)
        length += static_cast<int>(random() % 5) - 2;
    return test::BigEndian16(static_cast<uint16_t>(std::clamp(length, 0, 0xFFFF))) + codes;
}

struct Case {
    std::string file;
    int32_t offset = 0;
    int width = 0;
    int height = 0;
};

Case randomCase(std::mt19937& random) {
    Case c;
    c.width = 1 + static_cast<int>(random() % (random() % 3 == 0 ? 40 : 600));
    c.height = 1 + static_cast<int>(random() % 8);
    std::string rows;
    const bool wellFormed = random() % 2 == 0;
    for (int y = 0; y < c.height; ++y)
        rows +=
            wellFormed && random() % 8 != 0 ? wellFormedRow(random, c.width) : randomRecord(random, c.width);
    // The size field says the rows' length, or something else.
    const unsigned sizePick = random() % 4;
    const uint32_t size = sizePick == 0   ? 0
                          : sizePick == 1 ? static_cast<uint32_t>(random())
                                          : static_cast<uint32_t>(18 + rows.size());
    c.offset = static_cast<int32_t>(random() % 5);
    c.file = std::string(static_cast<size_t>(c.offset), 'x') + "RLEi" + test::BigEndian32(size) + "nam0pal0" +
             std::string(4, '\0') + test::BigEndian16(static_cast<uint16_t>(c.width)) +
             test::BigEndian16(static_cast<uint16_t>(c.height)) + test::BigEndian16(0) + rows;
    if (random() % 3 == 0)
        c.file.resize(c.file.size() - random() % std::min<size_t>(c.file.size() - c.offset - 26 + 1, 400));
    else if (random() % 3 == 0)
        c.file += std::string(random() % 300, static_cast<char>(random() % 256)); // bytes after the chunk
    return c;
}

TEST(RowDecoder, MatchesTheCodeByCodeReaderOnRandomRows) {
    std::mt19937 random(20240611);
    test::TempFolder folder;
    Palette colours{};
    for (int c = 0; c < 256; ++c)
        colours[static_cast<size_t>(c)] = {static_cast<uint8_t>(c), static_cast<uint8_t>(c * 3), 7};
    constexpr uint32_t background = 0xFF123456, untouched = 0xDEADBEEF;

    for (int round = 0; round < 400; ++round) {
        const Case c = randomCase(random);
        SCOPED_TRACE("round " + std::to_string(round) + ": " + std::to_string(c.width) + " x " +
                     std::to_string(c.height) + ", file of " + std::to_string(c.file.size()) + " bytes");
        const Reference expected = referenceDecode(c.file, c.offset + 1 + 26, c.width, c.height);

        const std::string chunk = c.file.substr(static_cast<size_t>(c.offset));
        const DecodedImage fromMemory =
            DecodeImageBytes({reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size()});
        EXPECT_EQ(fromMemory.pixels, expected.pixels);
        EXPECT_EQ(fromMemory.reached, expected.reached);

        test::WriteWholeFile(folder / "ART.DAT", c.file);
        FileChannel archive;
        archive.openExisting(folder / "ART.DAT");
        const DecodedImage fromFile = DecodeImage(archive, c.offset);
        EXPECT_EQ(fromFile.pixels, expected.pixels);
        EXPECT_EQ(fromFile.reached, expected.reached);

        // Decoded band by band into one reused buffer, the rows are the same: every cell
        // of a band is written, whatever the band before left there.
        const int bandRows = 1 + static_cast<int>(random() % static_cast<unsigned>(c.height + 2));
        PixelGrid banded(c.width, c.height, 0);
        int nextRow = 0;
        const BandDecoding decoding = DecodeImageInBands(
            archive, c.offset, bandRows, [&](int firstRow, int count, const uint8_t* cells) {
                EXPECT_EQ(firstRow, nextRow);
                EXPECT_TRUE(count == bandRows || firstRow + count == c.height);
                for (int k = 0; k < count; ++k)
                    std::copy_n(cells + static_cast<size_t>(k) * static_cast<size_t>(c.width), c.width,
                                banded.row(firstRow + k + 1));
                nextRow = firstRow + count;
            });
        banded.markDecoded();
        EXPECT_EQ(nextRow, c.height);
        EXPECT_EQ(banded, expected.pixels) << "bands of " << bandRows;
        EXPECT_EQ(decoding.everyPixelReached, fromFile.reached.empty());

        // Drawing while decoding leaves the picture as drawing afterwards does, and
        // touches nothing beyond each screen row (the stride is wider than the picture).
        const int zoom = 1 + static_cast<int>(random() % 3);
        const ptrdiff_t stride = static_cast<ptrdiff_t>(c.width) * zoom + 5;
        const size_t screenSize = static_cast<size_t>(stride) * static_cast<size_t>(c.height * zoom);
        std::vector<uint32_t> drawnAfter(screenSize, untouched), drawnWhile(screenSize, untouched);
        RenderZoomedInto(expected.pixels, expected.reached, colours, zoom, background, drawnAfter.data(),
                         stride);
        const DecodedImage drawn =
            DecodeAndDrawImage(archive, c.offset, 0, {&colours, zoom, background, drawnWhile.data(), stride});
        EXPECT_EQ(drawn.pixels, expected.pixels);
        EXPECT_TRUE(drawnWhile == drawnAfter) << "zoom " << zoom;
        archive.close();
    }
}

// A chunk of several mebibytes is read on a thread of its own while its rows decode: the
// pixels are those of the same chunk decoded from memory, whether the size field is right,
// too small or too large, and whether the file ends in the middle of the rows.
// Rows of noise: about width x height bytes of records.
std::string NoiseRows(int width, int height) {
    std::mt19937 random(20261222);
    std::string rows;
    std::vector<uint8_t> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (uint8_t& cell : row)
            cell = static_cast<uint8_t>(random() % 250);
        rows += EncodeRow(row);
    }
    return rows;
}

std::string ImageChunkFile(uint32_t sizeField, int width, int height, const std::string& rows) {
    return "RLEi" + test::BigEndian32(sizeField) + "nam0pal0" + std::string(4, '\0') +
           test::BigEndian16(static_cast<uint16_t>(width)) +
           test::BigEndian16(static_cast<uint16_t>(height)) + test::BigEndian16(0) + rows;
}

TEST(RowDecoder, ALargeChunkReadAheadDecodesAsFromMemory) {
    constexpr int width = 2200, height = 2000; // noise: about 4.4 MB of rows
    const std::string rows = NoiseRows(width, height);
    struct Variant {
        const char* name;
        uint32_t sizeField;
        size_t keep; // bytes of the rows the file holds
    };
    const auto full = static_cast<uint32_t>(18 + rows.size());
    for (const Variant& variant :
         {Variant{"size right", full, rows.size()}, Variant{"size too small", 1000, rows.size()},
          Variant{"size too large", full * 2, rows.size()},
          Variant{"file cut short", full, rows.size() * 3 / 4}}) {
        SCOPED_TRACE(variant.name);
        const std::string file =
            ImageChunkFile(variant.sizeField, width, height, rows.substr(0, variant.keep));
        const DecodedImage fromMemory =
            DecodeImageBytes({reinterpret_cast<const uint8_t*>(file.data()), file.size()});
        test::TempFolder folder;
        test::WriteWholeFile(folder / "ART.DAT", file);
        FileChannel archive;
        archive.openExisting(folder / "ART.DAT");
        const DecodedImage fromFile = DecodeImage(archive, 0);
        EXPECT_TRUE(fromFile.pixels == fromMemory.pixels);
        EXPECT_EQ(fromFile.reached, fromMemory.reached);
        // Stopped part of the way: nothing waits for the rest of the read.
        int bands = 0;
        EXPECT_THROW(DecodeImageInBands(archive, 0, 64,
                                        [&](int, int, const uint8_t*) {
                                            if (++bands == 2)
                                                throw DatError("enough");
                                        }),
                     DatError);
    }
}

// A read that fails is thrown by the decode, wherever it is made: in the first read, on
// the read-ahead thread, or in the zeros' stretch past the expected length.
TEST(RowDecoder, AFailedReadOfALargeChunkIsThrownNotDecodedAsZeros) {
    constexpr int width = 2200, height = 2000;
    const std::string rows = NoiseRows(width, height);
    const std::string file = ImageChunkFile(static_cast<uint32_t>(18 + rows.size()), width, height, rows);
    const auto length = static_cast<int64_t>(file.size());
    for (const auto& [where, badAt] :
         {std::pair{"in the first piece", int64_t{1000}}, std::pair{"on the read-ahead thread", length / 2},
          std::pair{"in the last bytes", length - 10}}) {
        SCOPED_TRACE(where);
        test::TempFolder folder;
        test::WriteWholeFile(folder / "ART.DAT", file);
        test::UnreadableStretch bad(folder / "ART.DAT", badAt, badAt + 512);
        const FileOpsInPlace inPlace(bad);
        FileChannel archive;
        archive.openExisting(folder / "ART.DAT");
        try {
            DecodeImage(archive, 0);
            ADD_FAILURE() << "decoded";
        } catch (const DatError& error) {
            EXPECT_NE(std::string(error.what()).find("ART.DAT: could not be read at offset"),
                      std::string::npos)
                << error.what();
        }
        EXPECT_THROW(DecodeImageInBands(archive, 0, 64, [](int, int, const uint8_t*) {}), DatError);
        EXPECT_GE(bad.failures(), 2);
    }
}

} // namespace
} // namespace dat
