/*
 * Finds the palette a text stands for by trying a number, then a full name, then a four-character
 * beginning.
 */
#include "exchange/PaletteReference.h"

#include "exchange/ExchangeText.h"

#include "host/DatError.h"

#include <charconv>
#include <system_error>

namespace dat {

int ResolvePalette(const Document& doc, std::string_view archiveName, std::string_view text) {
    int number = -1;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The number must fill the whole text, so 12a goes on to the names, while an all-digit text
    // out of range throws at once.
    if (!text.empty() && error == std::errc{} && end == text.data() + text.size()) {
        if (number < 0 || number >= doc.PaletteCount)
            throw DatError(std::string(archiveName) + ": there is no palette number " + std::string(text) +
                           " (the archive has " + std::to_string(doc.PaletteCount) + ")");
        return number;
    }
    for (int p = 0; p < doc.PaletteCount; ++p) {
        if (doc.PaletteNames[p] == text)
            return p;
    }
    // A separate pass, so a full name wins over an earlier palette that merely begins alike.
    for (int p = 0; p < doc.PaletteCount; ++p) {
        if (text.size() == 4 && doc.PaletteNames[p].substr(0, 4) == text)
            return p;
    }
    throw DatError(std::string(archiveName) + ": no palette named \"" + PrintableText(text) + "\"");
}

} // namespace dat
