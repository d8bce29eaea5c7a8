#pragma once

#include "bitmap/PictureLibrary.h"

namespace dat {

// The picture library made of Qt's image reader and writer. It links Qt and the
// interface's header only, so that it also makes up the module that dat-tool loads.
PictureLibrary& QtPictureLibrary();

} // namespace dat
