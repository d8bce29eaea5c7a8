/*
 * Builds the whole archive in memory as one string: a 13-byte head, the chunks back to back, then
 * an index locating them. Chunks and index entries grow together, so an entry's offset comes from
 * the chunk bytes already gathered.
 */
#pragma once

// An archive of many small pictures, as the benchmarks that drive the editor open it.
#include "archive/PixelGrid.h"
#include "image/RowEncoder.h"

#include <cstdint>
#include <string>

inline constexpr int ImageCount = 5000;
inline constexpr int ImageSide = 24;

inline std::string BigEndian32(uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}
// The braces list two characters, so zero bytes are kept: 24 gives 00 18.
inline std::string BigEndian16(uint16_t value) {
    return {static_cast<char>(value >> 8), static_cast<char>(value)};
}

// An archive of one palette and count images of side x side pixels named "0000"...
inline std::string ManyImagesArchive(int count = ImageCount, int side = ImageSide) {
    std::string chunks;
    std::string entries;
    auto add = [&](const std::string& name, const std::string& chunk) {
        // The offset must be taken before the chunk is appended; the first chunk gets 13.
        entries += name + BigEndian32(static_cast<uint32_t>(13 + chunks.size())) +
                   BigEndian32(static_cast<uint32_t>(chunk.size()));
        chunks += chunk;
    };
    std::string palette = "CPal" + BigEndian32(14 + 2048) + std::string(14, '\0');
    for (int c = 0; c < 256; ++c)
        palette += std::string{
            0, 0, static_cast<char>(c), 0, static_cast<char>(255 - c), 0, static_cast<char>(c / 2), 0};
    add("pal0CPal", palette);
    for (int i = 0; i < count; ++i) {
        dat::PixelGrid grid(side, side, 0);
        for (int y = 1; y <= side; ++y)
            for (int x = 1; x <= side; ++x)
                grid.set(x, y, static_cast<uint8_t>((x / 4 + y / 3 + i + (x * y) % 7 / 6) % 250));
        const std::string rows = dat::EncodeRows(grid);
        // Adding 10000 keeps the leading zeros: 7 gives 10007, then "0007".
        const std::string name = std::to_string(10000 + i).substr(1); // "0000", "0001", ...
        // The length skips the 8 bytes of type and length but counts the 18 between them and the
        // rows.
        std::string chunk = "RLEi" + BigEndian32(static_cast<uint32_t>(rows.size() + 18)) + name + "pal0" +
                            std::string(4, '\0') + BigEndian16(static_cast<uint16_t>(side)) +
                            BigEndian16(static_cast<uint16_t>(side)) + BigEndian16(0) + rows;
        add(name + "RLEi", chunk);
    }
    const uint32_t entryCount = static_cast<uint32_t>(count) + 1;
    // Unlike a chunk's, this length includes its own 10-byte head: two entries give 42.
    std::string index =
        "Indx" + BigEndian32(10 + 16 * entryCount) + BigEndian16(static_cast<uint16_t>(entryCount)) + entries;
    return std::string(13, 'H') + chunks + index;
}
