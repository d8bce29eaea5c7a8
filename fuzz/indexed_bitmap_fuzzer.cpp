// Feeds arbitrary bytes to the indexed bitmap reader, from memory and as a file: both
// give the same answer, and what is read has every pixel of a picture within the limits.
#include "FuzzSupport.h"

#include "bitmap/IndexedBitmap.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace dat::fuzz;
    const std::string path = InputAsFile(data, size);
    CheckSamePicture(ReadOrNothing([&] {
                         return dat::DecodeIndexedBitmap({data, size}, "fuzz.bmp");
                     }),
                     ReadOrNothing([&] { return dat::ReadIndexedBitmap(path); }));
    return 0;
}
