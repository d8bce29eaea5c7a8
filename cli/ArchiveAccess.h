#pragma once

#include "archive/Document.h"
#include "host/FileChannel.h"

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

namespace dat::cli {

// An archive opened for one command, its index and palettes loaded.
struct OpenedArchive {
    Document doc;
    FileChannel channel;
    std::string fileName; // as messages name it
};

enum class ArchiveAccess { ReadOnly, ReadWrite };

// Opens path (never creating it), loads the index and the palettes, and writes the
// warning about damaged entries to err. A refused archive throws DatError.
void OpenArchive(OpenedArchive& archive, const std::filesystem::path& path, ArchiveAccess access,
                 std::ostream& err);

// The image entry a typed NAME stands for (completed with "RLEi" when shorter than
// eight characters): the first or the last entry of that name. Throws DatError when
// there is none or the entry is not an image.
int FindImageEntry(const OpenedArchive& archive, std::string_view typedName, bool last);

// A PALETTE argument: a palette number, a full palette entry name or its first four
// characters. Throws DatError when it names no palette of the archive.
int ResolvePalette(const OpenedArchive& archive, std::string_view text);

// Raw archive text for a terminal: printable ASCII as it is, "\" as "\\", other bytes
// as "\xHH".
std::string PrintableText(std::string_view raw);

// Raw archive text as the contents of a JSON string: bytes outside printable ASCII
// as \u00XX (each byte one code point), quote and backslash escaped.
std::string JsonText(std::string_view raw);

} // namespace dat::cli
