// The entry point of the picture library module: dat-tool loads it on first use, so
// that its commands start without mapping Qt's libraries.
#include "bitmap/qt/QtPictureLibrary.h"

extern "C" __attribute__((visibility("default"))) dat::PictureLibrary* DatPictureLibrary() {
    return &dat::QtPictureLibrary();
}
