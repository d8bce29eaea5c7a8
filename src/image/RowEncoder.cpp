/*
 * Turns rows of palette indexes into row records that RowReader reads back. EncodeRow splits a row
 * into runs, has standardCodes write them within the caller's limits, and falls back to
 * compactCodes when the result would overflow the 16-bit row length; a row too long even then
 * throws. EncodeRows joins the records from the top row down. The code bytes must stay clear of
 * each other's ranges: 1 to 128 starts a run, 129 to 254 a literal group, 255 an escape.
 */
#include "RowEncoder.h"

#include "host/DatError.h"

#include <algorithm>
#include <vector>

namespace dat {

namespace {

// The row length is a 16-bit number that counts its own two bytes.
constexpr size_t MaxCodeBytes = 65535 - 2;

struct Run {
    int length;
    uint8_t index;
};

std::vector<Run> runList(std::span<const uint8_t> row) {
    std::vector<Run> runs;
    for (size_t x = 0; x < row.size(); ++x) {
        if (!runs.empty() && runs.back().index == row[x])
            ++runs.back().length;
        else
            runs.push_back({1, row[x]});
    }
    return runs;
}

void append(std::string& codes, int byte) {
    codes.push_back(static_cast<char>(static_cast<uint8_t>(byte)));
}

// A run of 300 pixels of index 7 at limit 128 becomes 128 7, 128 7, 44 7; for index 255 at limit
// 255 it becomes 255 255, 255 45. The limit must be at least 1, or the loop would not end.
void appendRuns(std::string& codes, const Run& run, int maxRun, int maxEscape) {
    const bool escape = run.index == 255;
    const int limit = escape ? maxEscape : maxRun;
    for (int left = run.length; left > 0;) {
        const int piece = std::min(left, limit);
        if (escape) {
            append(codes, 255);
            append(codes, piece);
        } else {
            append(codes, piece);
            append(codes, run.index);
        }
        left -= piece;
    }
}

// A lone 255 does not count as single: as a bare literal the reader would take it for the start of
// an escape and swallow the next byte.
bool isSingle(const Run& run) {
    return run.length == 1 && run.index != 255;
}

// Runs of two or more pixels as run codes, index 255 as escape runs, stretches of single
// pixels as literal groups.
std::string standardCodes(const std::vector<Run>& runs, const RowEncoding& encoding) {
    const int maxRun = std::clamp(encoding.maxRunLength, 1, 128);
    // A group of 127 would need the header 255, which reads as an escape.
    const int maxGroup = std::clamp(encoding.maxGroupLength, 1, 126);
    const int maxEscape = std::clamp(encoding.maxEscapeLength, 1, 255);
    std::string codes;
    for (size_t i = 0; i < runs.size();) {
        if (!isSingle(runs[i])) {
            appendRuns(codes, runs[i], maxRun, maxEscape);
            ++i;
            continue;
        }
        size_t end = i;
        while (end < runs.size() && isSingle(runs[end]))
            ++end;
        while (i < end) {
            const size_t group = std::min(end - i, static_cast<size_t>(maxGroup));
            append(codes, 128 + static_cast<int>(group));
            for (size_t j = 0; j < group; ++j)
                append(codes, runs[i + j].index);
            i += group;
        }
    }
    return codes;
}

// For rows whose standard codes overflow the row length (close to 32767 pixels that
// alternate between 255 and other indexes): every stretch of single pixels that holds
// an index other than 255 becomes literal groups of up to 126 codes with the single 255s
// as escape runs inside them, which the decoders read as one code each.
std::string compactCodes(const std::vector<Run>& runs) {
    std::string codes;
    auto inStretch = [&](size_t i) { return runs[i].length == 1; };
    for (size_t i = 0; i < runs.size();) {
        size_t end = i;
        while (end < runs.size() && inStretch(end))
            ++end;
        const bool onlyEscapes =
            std::all_of(runs.begin() + static_cast<ptrdiff_t>(i), runs.begin() + static_cast<ptrdiff_t>(end),
                        [](const Run& run) { return run.index == 255; });
        // Neighbouring runs differ in index, so a stretch of only 255s is one run, cheaper as a
        // plain escape than with a group header.
        if (end == i || onlyEscapes) {
            appendRuns(codes, runs[i], 128, 255);
            ++i;
            continue;
        }
        while (i < end) {
            // The header counts codes, not bytes: 126 alternating pixels take 1 + 63 x 2 + 63 =
            // 190 bytes, against 252 in standard codes.
            const size_t group = std::min<size_t>(end - i, 126);
            append(codes, 128 + static_cast<int>(group));
            for (size_t j = 0; j < group; ++j) {
                if (runs[i + j].index == 255)
                    append(codes, 255), append(codes, 1);
                else
                    append(codes, runs[i + j].index);
            }
            i += group;
        }
    }
    return codes;
}

} // namespace

std::string EncodeRow(std::span<const uint8_t> row, const RowEncoding& encoding) {
    const std::vector<Run> runs = runList(row);
    std::string codes = standardCodes(runs, encoding);
    // At 32767 alternating pixels standard codes take two bytes a pixel, 65534, one more than
    // fits.
    if (codes.size() > MaxCodeBytes)
        codes = compactCodes(runs);
    if (codes.size() > MaxCodeBytes)
        throw DatError("a row of " + std::to_string(row.size()) + " pixels is too long to encode");
    const size_t length = codes.size() + 2;
    std::string record;
    record.reserve(length);
    // High byte first: 300 code bytes give length 302, stored as 1, 46.
    append(record, static_cast<int>(length >> 8));
    append(record, static_cast<int>(length & 0xFF));
    return record + codes;
}

std::string EncodeRows(const PixelGrid& pixels, const RowEncoding& encoding) {
    std::string rows;
    const size_t width = static_cast<size_t>(std::max(pixels.width(), 0));
    for (int y = 1; y <= pixels.height(); ++y)
        rows += EncodeRow({pixels.row(y), width}, encoding);
    return rows;
}

} // namespace dat
