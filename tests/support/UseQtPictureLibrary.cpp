// Test programs read and write picture files through Qt's picture library directly, as
// the editor does.
#include "bitmap/qt/QtPictureLibrary.h"

namespace {

const bool UsingQtPictureLibrary = (dat::SetPictureLibraryProvider(&dat::QtPictureLibrary), true);

} // namespace
