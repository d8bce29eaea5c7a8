// The entry point of the picture library module: dat-tool loads it on first use, so
// that its commands start without mapping Qt's libraries.
#include "bitmap/qt/QtPictureLibrary.h"

extern "C" __attribute__((visibility("default"))) dat::PictureLibrary* DatPictureLibrary() {
    return &dat::QtPictureLibrary();
}

// The release the module was built for: a module of another release is not used, since
// the interface between them may differ.
extern "C" __attribute__((visibility("default"))) const char* DatPictureLibraryVersion() {
    return DAT_VERSION;
}
