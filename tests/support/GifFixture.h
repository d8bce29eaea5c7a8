#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace dat::test {

// A GIF file of one image covering the picture, its indexes compressed with LZW as GIF
// writers do (strings of the table, growing code sizes, a clear code when the table is
// full). colours: the global table, 2^depth entries of red, green, blue. interlaced stores
// the rows in GIF's four passes; transparent adds a graphic control extension.
inline std::string GifFile(int width, int height, const std::vector<uint8_t>& indexes, int depth,
                           bool interlaced = false, int transparent = -1) {
    auto little16 = [](int value) { return std::string{char(value & 0xFF), char(value >> 8 & 0xFF)}; };
    std::string file = "GIF89a" + little16(width) + little16(height);
    file += static_cast<char>(0x80 | (depth - 1));
    file += std::string(2, '\0');
    for (int c = 0; c < (1 << depth); ++c)
        file += std::string{char(c * 3), char(255 - c), char(c * 7)};
    if (transparent >= 0)
        file += std::string{'\x21', '\xF9', 4, 1, 0, 0, static_cast<char>(transparent), 0};
    file += ',' + little16(0) + little16(0) + little16(width) + little16(height);
    file += static_cast<char>(interlaced ? 0x40 : 0);

    std::vector<uint8_t> stored; // the indexes in the order the file holds the rows
    std::vector<int> rows;
    if (interlaced) {
        for (auto [start, step] : std::vector<std::pair<int, int>>{{0, 8}, {4, 8}, {2, 4}, {1, 2}})
            for (int y = start; y < height; y += step)
                rows.push_back(y);
    } else {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
    }
    for (int y : rows)
        stored.insert(stored.end(), indexes.begin() + y * width, indexes.begin() + (y + 1) * width);

    const int minimum = depth < 2 ? 2 : depth;
    const int clear = 1 << minimum;
    std::string data;
    uint32_t bits = 0;
    int bitCount = 0;
    int size = minimum + 1;
    auto put = [&](int code) {
        bits |= static_cast<uint32_t>(code) << bitCount;
        bitCount += size;
        while (bitCount >= 8) {
            data += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            bitCount -= 8;
        }
    };
    std::map<std::pair<int, int>, int> table;
    int next = clear + 2;
    put(clear);
    int prefix = stored.at(0);
    for (size_t i = 1; i < stored.size(); ++i) {
        const auto found = table.find({prefix, stored[i]});
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        put(prefix);
        table[{prefix, stored[i]}] = next++;
        if (next - 1 == (1 << size) && size < 12)
            ++size;
        if (next == 4096) {
            put(clear);
            table.clear();
            next = clear + 2;
            size = minimum + 1;
        }
        prefix = stored[i];
    }
    put(prefix);
    put(clear + 1);
    if (bitCount > 0)
        data += static_cast<char>(bits & 0xFF);

    file += static_cast<char>(minimum);
    for (size_t at = 0; at < data.size(); at += 255) {
        const std::string block = data.substr(at, 255);
        file += static_cast<char>(block.size()) + block;
    }
    return file + std::string(1, '\0') + ";";
}

} // namespace dat::test
