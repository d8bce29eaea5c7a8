// info, list, palettes, header: the commands that only read the archive.
#include "ArchiveAccess.h"
#include "Commands.h"

#include "archive/EntryLookup.h"
#include "image/ImageHeader.h"

#include <cstdio>
#include <iomanip>
#include <ostream>

namespace dat::cli {

namespace {

std::string EntryType(const std::string& name) {
    return name.size() >= 4 ? name.substr(name.size() - 4) : name;
}

std::string HexColour(const Rgb& colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour[0], colour[1], colour[2]);
    return text;
}

} // namespace

void RunInfo(const ParsedArguments& arguments, CommandStreams& streams) {
    OpenedArchive archive;
    OpenArchive(archive, arguments.positional[0], ArchiveAccess::ReadOnly, streams.err);
    const Document& doc = archive.doc;
    int images = 0;
    for (int i = 1; i <= doc.EntryCount; ++i)
        images += IsImageEntryName(doc.EntryNames[i]) ? 1 : 0;
    streams.out << "index-position: " << doc.IndexPos << '\n'
                << "entries: " << doc.EntryCount << '\n'
                << "palettes: " << doc.PaletteCount << '\n'
                << "images: " << images << '\n';
}

void RunList(const ParsedArguments& arguments, CommandStreams& streams) {
    OpenedArchive archive;
    OpenArchive(archive, arguments.positional[0], ArchiveAccess::ReadOnly, streams.err);
    const Document& doc = archive.doc;
    const bool json = arguments.has("--json");
    for (int i = 1; i <= doc.EntryCount; ++i) {
        const std::string& name = doc.EntryNames[i];
        const IndexRow& row = doc.IndexTable[i];
        if (json) {
            streams.out << "{\"number\":" << i << ",\"name\":\"" << JsonText(name) << "\",\"type\":\""
                        << JsonText(EntryType(name)) << "\",\"offset\":" << row.offset
                        << ",\"length\":" << row.length << "}\n";
        } else {
            streams.out << std::setw(5) << i << "  " << std::left << std::setw(8) << PrintableText(name)
                        << std::right << ' ' << std::setw(10) << row.offset << ' ' << std::setw(10)
                        << row.length << '\n';
        }
    }
}

void RunPalettes(const ParsedArguments& arguments, CommandStreams& streams) {
    OpenedArchive archive;
    OpenArchive(archive, arguments.positional[0], ArchiveAccess::ReadOnly, streams.err);
    const Document& doc = archive.doc;
    const bool json = arguments.has("--json");
    for (int p = 0; p < doc.PaletteCount; ++p) {
        const Palette& palette = doc.PaletteRGB[p];
        if (json) {
            streams.out << "{\"number\":" << p << ",\"name\":\"" << JsonText(doc.PaletteNames[p])
                        << "\",\"colours\":[";
            for (int c = 0; c < 256; ++c) {
                streams.out << (c ? "," : "") << '[' << int{palette[c][0]} << ',' << int{palette[c][1]} << ','
                            << int{palette[c][2]} << ']';
            }
            streams.out << "]}\n";
            continue;
        }
        // Sixteen colours a line, each as #RRGGBB, the line led by its first colour's index.
        streams.out << "palette " << p << ": " << PrintableText(doc.PaletteNames[p]) << '\n';
        for (int c = 0; c < 256; ++c) {
            if (c % 16 == 0)
                streams.out << std::setw(5) << c << ':';
            streams.out << ' ' << HexColour(palette[c]);
            if (c % 16 == 15)
                streams.out << '\n';
        }
    }
}

void RunHeader(const ParsedArguments& arguments, CommandStreams& streams) {
    OpenedArchive archive;
    OpenArchive(archive, arguments.positional[0], ArchiveAccess::ReadOnly, streams.err);
    int entry = FindImageEntry(archive, arguments.positional[1], false);
    ImageHeader header = ReadImageHeader(archive.channel, archive.doc.IndexTable[entry].offset);
    if (arguments.has("--json")) {
        streams.out << "{\"header\":\"" << JsonText(header.tag) << "\",\"size\":" << header.size
                    << ",\"name\":\"" << JsonText(header.name) << "\",\"palette\":\""
                    << JsonText(header.palette) << "\",\"flags\":[" << int{header.flags[0]} << ','
                    << int{header.flags[1]} << ',' << int{header.flags[2]} << ',' << int{header.flags[3]}
                    << "],\"width\":" << header.width << ",\"height\":" << header.height << "}\n";
        return;
    }
    // The captions of the editor's header row, in its order.
    static constexpr const char* Captions[10] = {"Header", "Size",   "Name",   "Palette", "flag 1",
                                                 "flag 2", "flag 3", "flag 4", "Width",   "Height"};
    std::array<std::string, 10> texts = HeaderBoxTexts(header);
    for (size_t i = 0; i < texts.size(); ++i) {
        bool raw = i == 0 || i == 2 || i == 3;
        streams.out << Captions[i] << ": " << (raw ? PrintableText(texts[i]) : texts[i]) << '\n';
    }
}

} // namespace dat::cli
