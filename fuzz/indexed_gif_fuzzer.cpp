// Feeds arbitrary bytes to the GIF reader, from memory and as a file: both give the same
// answer, and what is read has every pixel of a picture within the limits.
#include "FuzzSupport.h"

#include "bitmap/IndexedGif.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace dat::fuzz;
    const std::string path = InputAsFile(data, size);
    const auto fromMemory = ReadOrNothing([&] { return dat::DecodeIndexedGif({data, size}, "fuzz.gif"); });
    const auto fromFile = ReadOrNothing([&] { return dat::ReadIndexedGif(path); });
    if (CheckSamePicture(fromMemory, fromFile))
        Check(fromMemory->transparentIndex == fromFile->transparentIndex);
    return 0;
}
