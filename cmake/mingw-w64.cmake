# Cross-compiles the core and dat-tool for 64-bit Windows with Debian's mingw-w64
# (g++-mingw-w64-x86-64). The POSIX-threads flavour of the compiler is the one whose
# standard library has std::thread; everything is linked statically, so that the programs
# run without the compiler's DLLs beside them (under Wine, too).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(DAT_MINGW_PREFIX x86_64-w64-mingw32)

find_program(CMAKE_C_COMPILER NAMES ${DAT_MINGW_PREFIX}-gcc-posix ${DAT_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${DAT_MINGW_PREFIX}-g++-posix ${DAT_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${DAT_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${DAT_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Test programs are run through Wine where the build asks to run them (test discovery).
find_program(DAT_WINE NAMES wine64 wine)
if(DAT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DAT_WINE})
endif()
