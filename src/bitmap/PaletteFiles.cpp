/*
 * Reads and writes small colour tables in three formats, two of them text and one raw bytes.
 * Reading goes from the file's bytes through a length check to one parser per format; the text
 * parsers share the line splitter and the colour line reader, which work on views into the bytes,
 * so the bytes must stay alive meanwhile. A parser throws at the first fault, and the rule that a
 * palette must hold a colour is checked once, after the parser returns. What the writer produces
 * is accepted by the parser of the same format.
 */
#include "bitmap/PaletteFiles.h"
#include "archive/ByteReader.h"
#include "bitmap/PictureFileBytes.h"

#include "host/DatError.h"
#include "host/FileChannel.h"
#include "host/Folders.h"

#include <algorithm>
#include <charconv>

namespace dat {

namespace {

constexpr size_t MaxColours = 256;
constexpr size_t ActLength = 3 * MaxColours;
// Of the four extra bytes ParseAct reads the first two as the count and ignores the rest.
constexpr size_t ActWithCountLength = ActLength + 4;

[[noreturn]] void Refuse(std::string_view fileName, const std::string& fault) {
    throw DatError(std::string(fileName) + ": " + fault);
}

[[noreturn]] void RefuseLine(std::string_view fileName, size_t line, const std::string& fault) {
    Refuse(fileName, "line " + std::to_string(line) + ": " + fault);
}

// The lines of a text file, without their line ends (LF or CR LF) and a leading UTF-8
// byte order mark.
std::vector<std::string_view> Lines(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        // Without a further line end the view takes the rest of the text. "a\nb\n" gives two
        // lines, not a third empty one.
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Takes a number 0..255 from the front of text, after blanks; nothing when there is none.
std::optional<uint8_t> TakeComponent(std::string_view& text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    unsigned value = 0;
    // from_chars takes neither leading blanks nor, for an unsigned value, a sign, which is why the
    // blanks go first and "-1" finds no number. It stops at the first character that is no digit,
    // so "12,34" leaves ",34" and the next component fails.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || value > 255)
        return std::nullopt;
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    return static_cast<uint8_t>(value);
}

// "R G B" and what follows it (a GIMP colour's name), or nothing.
std::optional<Rgb> ColourLine(std::string_view line, std::string_view& rest) {
    Rgb colour{};
    for (uint8_t& component : colour) {
        const auto value = TakeComponent(line);
        if (!value)
            return std::nullopt;
        component = *value;
    }
    if (!line.empty() && !IsBlank(line.front()))
        return std::nullopt; // "12 34 56x"
    rest = line;
    return colour;
}

const char* const ColourExpected = "expected a colour: three numbers from 0 to 255";

void AddColour(std::vector<Rgb>& colours, const Rgb& colour, std::string_view fileName) {
    // Tested before adding, so the 256th colour is taken and a 257th refused.
    if (colours.size() == MaxColours)
        Refuse(fileName, "the file holds more than 256 colours");
    colours.push_back(colour);
}

std::vector<Rgb> ParseGimp(std::string_view bytes, std::string_view fileName) {
    const std::vector<std::string_view> lines = Lines(bytes);
    if (lines.empty() || Trimmed(lines[0]) != "GIMP Palette")
        Refuse(fileName, "not a GIMP palette (its first line is not \"GIMP Palette\")");
    std::vector<Rgb> colours;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = Trimmed(lines[i]);
        // These lines are skipped wherever they stand, not just in the header.
        if (line.empty() || line.front() == '#' || line.starts_with("Name:") || line.starts_with("Columns:"))
            continue;
        std::string_view name;
        const auto colour = ColourLine(line, name);
        if (!colour)
            RefuseLine(fileName, i + 1, ColourExpected);
        AddColour(colours, *colour, fileName);
    }
    return colours;
}

std::vector<Rgb> ParseJasc(std::string_view bytes, std::string_view fileName) {
    const std::vector<std::string_view> lines = Lines(bytes);
    if (lines.size() < 2 || Trimmed(lines[0]) != "JASC-PAL" || Trimmed(lines[1]) != "0100")
        Refuse(fileName, "not a JASC palette (it does not begin with \"JASC-PAL\" and \"0100\")");
    if (lines.size() < 3)
        Refuse(fileName, "the JASC palette ends before its colour count");
    std::string_view countText = Trimmed(lines[2]);
    size_t count = 0;
    const auto [end, error] = std::from_chars(countText.data(), countText.data() + countText.size(), count);
    // Size is judged before form: a count too large for size_t gets the same answer as 300, and
    // "300x" is called too many rather than malformed. Text such as "12x", or an empty line, falls
    // to the next check.
    if (error == std::errc::result_out_of_range || (error == std::errc() && count > MaxColours))
        Refuse(fileName,
               "the file holds more than 256 colours (line 3 gives " + std::string(countText) + ")");
    if (error != std::errc() || end != countText.data() + countText.size())
        RefuseLine(fileName, 3, "expected the number of colours");
    std::vector<Rgb> colours;
    size_t i = 3;
    for (; i < lines.size() && colours.size() < count; ++i) {
        std::string_view rest;
        const auto colour = ColourLine(Trimmed(lines[i]), rest);
        // Unlike in a GIMP palette, nothing may follow the three numbers, and a blank line among
        // the colours is a fault.
        if (!colour || !Trimmed(rest).empty())
            RefuseLine(fileName, i + 1, ColourExpected);
        colours.push_back(*colour);
    }
    if (colours.size() < count)
        Refuse(fileName, "the file ends after " + std::to_string(colours.size()) + " of its " +
                             std::to_string(count) + " colours");
    // Blank lines after the counted colours are allowed; i goes on from where the colours ended.
    for (; i < lines.size(); ++i)
        if (!Trimmed(lines[i]).empty())
            RefuseLine(fileName, i + 1,
                       "more lines than the " + std::to_string(count) + " colours it counts");
    return colours;
}

std::vector<Rgb> ParseAct(std::string_view bytes, std::string_view fileName) {
    // No signature is looked for, so the length is the one sign that the file is of this kind.
    if (bytes.size() != ActLength && bytes.size() != ActWithCountLength)
        Refuse(fileName,
               "an Adobe colour table is 768 or 772 bytes long, this file " + std::to_string(bytes.size()));
    size_t count = MaxColours;
    if (bytes.size() == ActWithCountLength) {
        count = BigEndian16At(bytes, ActLength);
        if (count > MaxColours)
            Refuse(fileName,
                   "the file holds more than 256 colours (it counts " + std::to_string(count) + ")");
    }
    std::vector<Rgb> colours(count);
    // Entries beyond the count are ignored. Colour 2 has its green at 3 x 2 + 1 = 7.
    for (size_t c = 0; c < count; ++c)
        for (size_t component = 0; component < 3; ++component)
            colours[c][component] = static_cast<uint8_t>(bytes[3 * c + component]);
    return colours;
}

std::string ColourText(const Rgb& colour, int width) {
    std::string text;
    for (size_t component = 0; component < 3; ++component) {
        std::string number = std::to_string(colour[component]);
        if (component > 0)
            text += ' ';
        // The smaller of the two lengths is subtracted, so a number wider than width gets no
        // padding instead of wrapping round to a huge size. For 5, 64, 255 a width of 3 gives "  5
        // 64 255" and 0 gives "5 64 255".
        text += std::string(static_cast<size_t>(width) - std::min(number.size(), static_cast<size_t>(width)),
                            ' ') +
                number;
    }
    return text;
}

} // namespace

std::optional<PaletteFileFormat> PaletteFileFormatOf(const std::filesystem::path& path) {
    const std::string extension = LowerCaseExtension(path);
    if (extension == ".gpl")
        return PaletteFileFormat::Gimp;
    if (extension == ".pal")
        return PaletteFileFormat::Jasc;
    if (extension == ".act")
        return PaletteFileFormat::Act;
    return std::nullopt;
}

std::string WritePaletteFile(PaletteFileFormat format, const Palette& palette, std::string_view name) {
    std::string file;
    switch (format) {
    case PaletteFileFormat::Gimp: {
        std::string shownName;
        // Judged byte by byte, so a UTF-8 letter of two bytes becomes two question marks.
        for (char c : name)
            shownName += (c >= 32 && c < 127) ? c : '?';
        file = "GIMP Palette\nName: " + shownName + "\nColumns: 16\n#\n";
        // The tab counts as a blank in ColourLine, so the label after it reads back as the
        // colour's name.
        for (size_t c = 0; c < palette.size(); ++c)
            file += ColourText(palette[c], 3) + "\tIndex " + std::to_string(c) + "\n";
        break;
    }
    case PaletteFileFormat::Jasc:
        file = "JASC-PAL\r\n0100\r\n256\r\n";
        for (const Rgb& colour : palette)
            file += ColourText(colour, 0) + "\r\n";
        break;
    case PaletteFileFormat::Act:
        // Written without a count, as 768 bytes, which ParseAct takes as 256 colours.
        for (const Rgb& colour : palette)
            file.append(reinterpret_cast<const char*>(colour.data()), colour.size());
        break;
    }
    return file;
}

std::vector<Rgb> ParsePaletteFile(PaletteFileFormat format, std::string_view bytes,
                                  std::string_view fileName) {
    // Checked here as well, since the bytes may not have come through ReadPaletteFileBytes.
    if (static_cast<int64_t>(bytes.size()) > MaxPaletteFileLength)
        Refuse(fileName,
               "the file is longer than a palette file can be (" + std::to_string(bytes.size()) + " bytes)");
    std::vector<Rgb> colours;
    switch (format) {
    case PaletteFileFormat::Gimp:
        colours = ParseGimp(bytes, fileName);
        break;
    case PaletteFileFormat::Jasc:
        colours = ParseJasc(bytes, fileName);
        break;
    case PaletteFileFormat::Act:
        colours = ParseAct(bytes, fileName);
        break;
    }
    // Reached by a GIMP file of headers alone, a JASC count of 0 or an Adobe count of 0.
    if (colours.empty())
        Refuse(fileName, "the file holds no colours");
    return colours;
}

std::string ReadPaletteFileBytes(const std::filesystem::path& path) {
    return ReadOrdinaryFile(path, MaxPaletteFileLength, "a palette file");
}

} // namespace dat
