#pragma once

#include "archive/Document.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace dat {

// The palette indexes of a GIF's first image (Qt gives GIFs as colours only).
struct IndexedGif {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indexes;            // width x height, top row first
    std::optional<uint8_t> transparentIndex; // from the image's graphic control extension
    std::vector<Rgb> colours;                // its colour table: the image's own, else the global one
};

// True when bytes begin like a GIF file ("GIF87a" or "GIF89a").
bool LooksLikeGif(std::span<const uint8_t> bytes);

// Decodes the first image of a GIF, which must cover the whole picture (the logical
// screen). Compressed data that ends before every pixel is given, holds codes that no
// table holds, or a file that ends early, is refused. Throws DatError naming fileName.
// sized(width, height), when given, is asked before the pixels are decoded and may throw.
IndexedGif DecodeIndexedGif(std::span<const uint8_t> fileBytes, std::string_view fileName,
                            const std::function<void(int width, int height)>& sized = {});

// The same from a file, read a slice at a time.
IndexedGif ReadIndexedGif(const std::filesystem::path& path,
                          const std::function<void(int width, int height)>& sized = {});

} // namespace dat
