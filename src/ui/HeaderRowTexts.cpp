/*
 * Converts a header's byte strings, if there is one, into Qt strings at the same positions.
 */
#include "ui/HeaderRowTexts.h"

namespace dat {

std::array<QString, 10> HeaderRowTexts(const std::optional<ImageHeader>& header) {
    std::array<QString, 10> texts;
    if (!header)
        return texts;
    const std::array<std::string, 10> bytes = HeaderBoxTexts(*header);
    // Passing the size keeps zero bytes inside a text.
    for (size_t i = 0; i < bytes.size(); ++i)
        texts[i] = QString::fromLatin1(bytes[i].data(), static_cast<qsizetype>(bytes[i].size()));
    return texts;
}

} // namespace dat
