#pragma once

#include "bitmap/PictureLibrary.h"

namespace dat::cli {

// dat-tool's picture library: Qt's, in a module of its own that is loaded the first time
// a command reads or writes a picture file the core does not handle itself, so that every
// other command starts without loading Qt. The module is looked for where an install puts
// it beside the program's folder, then in the program's folder (a build tree). Throws
// DatError naming what was tried when it cannot be loaded.
PictureLibrary& LoadPictureLibraryModule();

} // namespace dat::cli
