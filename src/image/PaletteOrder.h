#pragma once

#include "archive/Document.h"

#include <array>
#include <cstdint>
#include <string>

namespace dat {

// Where each colour of a palette goes when its entries are put in another order: entry i
// of the new palette is entry order[i] of the old one. Always a permutation of 0..255.
using PaletteOrder = std::array<uint8_t, 256>;
// What each palette index of a picture becomes: pixel value v is drawn as map[v].
using IndexMap = std::array<uint8_t, 256>;
// Pixels (or any count) per palette index.
using IndexCounts = std::array<uint64_t, 256>;

PaletteOrder IdentityOrder();
IndexMap IdentityMap();

// Entries a and b (0..255) change places.
PaletteOrder SwapOrder(int a, int b);
// Entry from (0..255) is taken out and put in at to; the entries between move up or down
// by one.
PaletteOrder MoveOrder(int from, int to);

enum class PaletteSortKey {
    Lightness, // dark to light, by relative luminance
    Hue,       // greys first (dark to light), then round the colour wheel from red
    Use,       // the most used first
};
// Entries first..last (0 <= first <= last <= 255) turned round by step places, as colour
// cycling shows them: entry i of the range takes the colour step places before it, those
// at the range's end coming round to its start. Entries outside stay.
PaletteOrder CycleOrder(int first, int last, int step);

// Entries first..last (0 <= first <= last <= 255) sorted by key, ties keeping their
// order; the entries outside stay where they are. use counts the pixels of each index.
PaletteOrder SortOrder(const Palette& colours, int first, int last, PaletteSortKey key,
                       const IndexCounts& use);

// The map that keeps each picture's look when the palette's entries are put in order:
// old index order[i] becomes i.
IndexMap RemapOf(const PaletteOrder& order);

// Every entry whose colour an earlier entry has too goes to the first entry of its colour.
IndexMap MergeOfIdenticalColours(const Palette& colours);

// The 256 colour records of a palette chunk (2048 bytes, 8 a record) in the new order.
std::string ReorderedRecords(const std::string& records, const PaletteOrder& order);

} // namespace dat
