/*
 * Registers the source of the picture library, chosen at build time, then passes the arguments to
 * RunDatTool and returns its result as the exit status.
 */
#include "DatTool.h"

#include <iostream>
#include <string>
#include <vector>

#if DAT_PICTURE_MODULE
#include "PictureLibraryModule.h"
#else
#include "bitmap/qt/QtPictureLibrary.h"
#endif

int main(int argc, char** argv) {
#if DAT_PICTURE_MODULE
    dat::SetPictureLibraryProvider(&dat::cli::LoadPictureLibraryModule);
#else
    dat::SetPictureLibraryProvider(&dat::QtPictureLibrary);
#endif
    // Skips the program name, which is absent when argc is 0.
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return dat::RunDatTool(args, std::cout, std::cerr);
}
