// Feeds arbitrary bytes to the export manifest's reader: whatever it accepts holds values
// within the manifest's ranges, and written back as export-all writes it, reads back the same.
#include "FuzzSupport.h"

#include "exchange/ExportManifest.h"

#include <string_view>
#include <vector>

namespace {

bool SamePicture(const dat::ManifestPicture& a, const dat::ManifestPicture& b) {
    return a.number == b.number && a.name == b.name && a.file == b.file && a.palette == b.palette &&
           a.width == b.width && a.height == b.height && a.flags == b.flags;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using dat::fuzz::Check;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto manifest = dat::fuzz::ReadOrNothing([&] { return dat::ParseManifest(text, "manifest.json"); });
    if (!manifest)
        return 0;
    Check(manifest->zoom >= 1 && manifest->zoom <= dat::MaxZoom);
    std::vector<dat::ManifestPicture> pictures = manifest->pictures;
    for (dat::ManifestPicture& picture : pictures) {
        Check(picture.number >= 0 && picture.number <= dat::MaxEntryCount);
        Check(picture.width >= 0 && picture.width <= 65535 && picture.height >= 0 && picture.height <= 65535);
        for (int flag : picture.flags)
            Check(flag >= 0 && flag <= 255);
        if (picture.number == 0)
            picture.number = 1; // left out of the text; export-all always writes one
    }
    // Raw bytes of the input as the archive's name: every byte must survive the escapes.
    const dat::Manifest again =
        dat::ParseManifest(dat::ManifestText(text.substr(0, 16), manifest->zoom, pictures), "written back");
    Check(again.zoom == manifest->zoom && again.pictures.size() == pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i)
        Check(SamePicture(again.pictures[i], pictures[i]));
    return 0;
}
