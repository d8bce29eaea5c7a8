#pragma once

#include "image/ImageHeader.h"

#include <QString>

#include <array>
#include <optional>

namespace dat {

// The header row's boxes for a picture's header, tag to height (see HeaderBoxTexts); raw
// characters as Latin-1. All empty when no picture was decoded.
std::array<QString, 10> HeaderRowTexts(const std::optional<ImageHeader>& header);

} // namespace dat
