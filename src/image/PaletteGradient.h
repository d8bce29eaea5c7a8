#pragma once

#include "archive/Document.h"

namespace dat {

// colours with entries first..last (0 <= first <= last <= 255) filled by a straight run in
// red, green and blue from colour first to colour last, each component rounded to the
// nearest; the two ends and the entries outside keep their colours.
Palette WithGradient(Palette colours, int first, int last);

} // namespace dat
