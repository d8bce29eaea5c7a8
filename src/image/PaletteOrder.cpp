/*
 * Works out rearrangements of the 256 palette entries. A PaletteOrder holds, at each new position,
 * the old index that goes there; RemapOf inverts it into a map from old index to new.
 * ReorderedRecords applies an order to the colour records, so records and indexes stay matched
 * only when both come from the same order.
 */
#include "PaletteOrder.h"

#include "archive/Format.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace dat {

namespace {

double LinearComponent(uint8_t value) {
    const double v = value / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Relative luminance of an sRGB colour: what the eye takes for light, green weighing most.
double Luminance(const Rgb& colour) {
    return 0.2126 * LinearComponent(colour[0]) + 0.7152 * LinearComponent(colour[1]) +
           0.0722 * LinearComponent(colour[2]);
}

// The hue angle in degrees, from red (0) through green (120) and blue (240); -1 for a grey.
double HueAngle(const Rgb& colour) {
    const int red = colour[0];
    const int green = colour[1];
    const int blue = colour[2];
    const int high = std::max({red, green, blue});
    const int low = std::min({red, green, blue});
    // Must come before the divisions, as a grey has a range of 0.
    if (high == low)
        return -1;
    const double range = high - low;
    // Red hues leaning to blue come out negative and are turned by 360: (255, 0, 128) gives -128 /
    // 255 * 60, about -30, and so about 330.
    double sector = 0;
    if (high == red)
        sector = (green - blue) / range;
    else if (high == green)
        sector = 2 + (blue - red) / range;
    else
        sector = 4 + (red - green) / range;
    const double angle = sector * 60;
    return angle < 0 ? angle + 360 : angle;
}

} // namespace

PaletteOrder IdentityOrder() {
    PaletteOrder order{};
    std::iota(order.begin(), order.end(), uint8_t{0});
    return order;
}

IndexMap IdentityMap() {
    return IdentityOrder();
}

PaletteOrder SwapOrder(int a, int b) {
    PaletteOrder order = IdentityOrder();
    std::swap(order[static_cast<size_t>(a)], order[static_cast<size_t>(b)]);
    return order;
}

// The entries between the two places close up by one: moving 1 to 3 makes the order begin 0, 2, 3,
// 1, 4.
PaletteOrder MoveOrder(int from, int to) {
    PaletteOrder order = IdentityOrder();
    const auto first = order.begin();
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else if (from > to)
        std::rotate(first + to, first + from, first + from + 1);
    return order;
}

PaletteOrder CycleOrder(int first, int last, int step) {
    PaletteOrder order = IdentityOrder();
    const int count = last - first + 1;
    if (count < 2)
        return order;
    // The second modulo brings a negative step into 0..count - 1: -1 with 4 entries is a shift of
    // 3. For entries 10 to 13 and a step of 1, position 10 takes old entry 13 and the others move
    // up by one.
    const int shift = ((step % count) + count) % count;
    for (int i = 0; i < count; ++i)
        order[static_cast<size_t>(first) + static_cast<size_t>(i)] =
            static_cast<uint8_t>(first + (i - shift + count) % count);
    return order;
}

PaletteOrder SortOrder(const Palette& colours, int first, int last, PaletteSortKey key,
                       const IndexCounts& use) {
    PaletteOrder order = IdentityOrder();
    // Puts the darker colour first.
    auto lighter = [&](uint8_t a, uint8_t b) { return Luminance(colours[a]) < Luminance(colours[b]); };
    auto before = [&](uint8_t a, uint8_t b) {
        switch (key) {
        case PaletteSortKey::Lightness:
            return lighter(a, b);
        case PaletteSortKey::Hue: {
            const double hueA = HueAngle(colours[a]);
            const double hueB = HueAngle(colours[b]);
            // Greys have the angle -1 and so come before every hue; equal hues go from dark to
            // light.
            return hueA != hueB ? hueA < hueB : lighter(a, b);
        }
        case PaletteSortKey::Use:
            return use[a] > use[b];
        }
        return false;
    };
    // last is included, hence the + 1. The stable sort keeps entries that compare equal in their
    // old order.
    std::stable_sort(order.begin() + first, order.begin() + last + 1, before);
    return order;
}

IndexMap RemapOf(const PaletteOrder& order) {
    IndexMap map{};
    // An order with 13 at position 10 gives map[13] = 10.
    for (size_t i = 0; i < order.size(); ++i)
        map[order[i]] = static_cast<uint8_t>(i);
    return map;
}

IndexMap MergeOfIdenticalColours(const Palette& colours) {
    IndexMap map = IdentityMap();
    for (size_t i = 1; i < colours.size(); ++i)
        for (size_t earlier = 0; earlier < i; ++earlier)
            if (colours[earlier] == colours[i]) {
                // The search starts at 0, so the target is the lowest index with that colour,
                // which maps to itself: if 2, 5 and 9 are alike, 5 and 9 both map to 2.
                map[i] = static_cast<uint8_t>(earlier);
                break;
            }
    return map;
}

std::string ReorderedRecords(const std::string& records, const PaletteOrder& order) {
    // A separate string is filled because moving records in place would overwrite some that are
    // still to be copied.
    std::string reordered(records.size(), '\0');
    const auto length = static_cast<size_t>(ColourRecordLength);
    for (size_t i = 0; i < order.size() && (i + 1) * length <= records.size(); ++i)
        reordered.replace(i * length, length, records, order[i] * length, length);
    return reordered;
}

} // namespace dat
