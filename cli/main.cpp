#include "DatTool.h"

#include <iostream>
#include <string>
#include <vector>

#if DAT_PICTURE_MODULE
#include "PictureLibraryModule.h"
#elif !DAT_NO_PICTURE_LIBRARY
#include "bitmap/qt/QtPictureLibrary.h"
#endif
#if DAT_NO_PICTURE_LIBRARY
#include "bitmap/PictureLibrary.h"
#include "host/DatError.h"
#endif
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace {

#if DAT_NO_PICTURE_LIBRARY
dat::PictureLibrary& NoPictureLibrary() {
    throw dat::DatError("this build of dat-tool has no picture library: PNG files are refused; BMP and GIF "
                        "files are read and written");
}
#endif

void UsePictureLibrary() {
#if DAT_PICTURE_MODULE
    dat::SetPictureLibraryProvider(&dat::cli::LoadPictureLibraryModule);
#elif !DAT_NO_PICTURE_LIBRARY
    dat::SetPictureLibraryProvider(&dat::QtPictureLibrary);
#else
    dat::SetPictureLibraryProvider(&NoPictureLibrary);
#endif
}

} // namespace

#ifdef _WIN32
// Windows gives the arguments as UTF-16; the commands take them as UTF-8, and the paths
// made of them turn back into UTF-16 at the system's calls.
int wmain(int argc, wchar_t** argv) {
    UsePictureLibrary();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const int length = ::WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(length > 0 ? static_cast<size_t>(length) : 1, '\0');
        if (length > 0)
            ::WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, arg.data(), length, nullptr, nullptr);
        arg.pop_back(); // the terminating zero
        args.push_back(std::move(arg));
    }
    // Output as it is made, bytes for bytes: no line ends turned into CR LF.
    ::_setmode(::_fileno(stdout), _O_BINARY);
    return dat::RunDatTool(args, std::cout, std::cerr);
}
#else
int main(int argc, char** argv) {
    UsePictureLibrary();
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return dat::RunDatTool(args, std::cout, std::cerr);
}
#endif
