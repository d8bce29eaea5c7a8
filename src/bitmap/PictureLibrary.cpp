#include "bitmap/PictureLibrary.h"

#include "host/DatError.h"

#include <atomic>
#include <mutex>

namespace dat {

namespace {

std::atomic<PictureLibraryProvider> provider{nullptr};

} // namespace

void SetPictureLibraryProvider(PictureLibraryProvider newProvider) {
    provider.store(newProvider);
}

PictureLibrary& ThePictureLibrary() {
    // The first caller asks the provider; one that throws leaves the next caller to ask again.
    static std::mutex asking;
    static PictureLibrary* library = nullptr;
    const std::lock_guard lock(asking);
    if (!library) {
        const PictureLibraryProvider current = provider.load();
        if (!current)
            throw DatError("this program has no picture library: only BMP and GIF files can be read");
        library = &current();
    }
    return *library;
}

} // namespace dat
