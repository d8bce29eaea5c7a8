#pragma once

#include "archive/Document.h"
#include "host/FileChannel.h"

#include <cstdint>
#include <string>

namespace dat {

// The archive an export reads, and how it draws the pictures: as the editor's primary view
// draws them, at zoom, an image whose palette field names none keeping the palette drawn
// last (shownPalette, which each picture drawn updates).
struct ExportSource {
    const Document& doc;
    const FileChannel& channel;
    std::string fileName; // as messages name the archive
    int zoom = 1;
    int16_t shownPalette = 0;
};

} // namespace dat
