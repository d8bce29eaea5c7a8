#include "ArchiveAccess.h"

#include "archive/EntryLookup.h"
#include "archive/IndexLoader.h"
#include "host/DatError.h"

#include <charconv>
#include <cstdio>
#include <ostream>
#include <system_error>

namespace dat::cli {

void OpenArchive(OpenedArchive& archive, const std::filesystem::path& path, ArchiveAccess access,
                 std::ostream& err) {
    archive.fileName = path.filename().string();
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw DatError(path.string() + ": no such archive file");
    if (access == ArchiveAccess::ReadOnly) {
        archive.channel.openExisting(path);
    } else {
        archive.channel.open(path);
        if (!archive.channel.isWritable())
            throw DatError(path.string() + ": the archive cannot be written");
    }
    archive.doc.ArchivePath = path;
    LoadIndex(archive.doc, archive.channel);
    LoadPalettes(archive.doc, archive.channel);
    if (std::string warning = DamageWarning(archive.doc, archive.fileName); !warning.empty())
        err << "dat-tool: warning: " << warning << '\n';
}

int FindImageEntry(const OpenedArchive& archive, std::string_view typedName, bool last) {
    std::string name = CompleteEntryName(typedName);
    int entry = last ? FindLastEntry(archive.doc, name) : FindFirstEntry(archive.doc, name);
    if (entry == 0)
        throw DatError(archive.fileName + ": no entry named \"" + PrintableText(name) + "\"");
    if (!IsImageEntryName(name))
        throw DatError(archive.fileName + ": \"" + PrintableText(name) + "\" is not an image (RLEi) entry");
    return entry;
}

int ResolvePalette(const OpenedArchive& archive, std::string_view text) {
    const Document& doc = archive.doc;
    int number = -1;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (!text.empty() && error == std::errc{} && end == text.data() + text.size()) {
        if (number < 0 || number >= doc.PaletteCount)
            throw DatError(archive.fileName + ": there is no palette number " + std::string(text) +
                           " (the archive has " + std::to_string(doc.PaletteCount) + ")");
        return number;
    }
    for (int p = 0; p < doc.PaletteCount; ++p) {
        if (doc.PaletteNames[p] == text)
            return p;
    }
    for (int p = 0; p < doc.PaletteCount; ++p) {
        if (text.size() == 4 && doc.PaletteNames[p].substr(0, 4) == text)
            return p;
    }
    throw DatError(archive.fileName + ": no palette named \"" + PrintableText(text) + "\"");
}

std::string PrintableText(std::string_view raw) {
    std::string text;
    for (char c : raw) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            text += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7F) {
            text += c;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        }
    }
    return text;
}

std::string JsonText(std::string_view raw) {
    std::string text;
    for (char c : raw) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            text += '\\';
            text += c;
        } else if (byte >= 0x20 && byte < 0x7F) {
            text += c;
        } else {
            char escaped[7];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", byte);
            text += escaped;
        }
    }
    return text;
}

} // namespace dat::cli
