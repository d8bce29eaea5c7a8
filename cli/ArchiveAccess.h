#pragma once

#include "archive/Document.h"
#include "exchange/ExchangeText.h"
#include "host/ArchiveLock.h"
#include "host/FileChannel.h"

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dat::cli {

// Says on err, when a writing command ends without a failure, that a rewrite gave the
// archive's path a new file while the old one had other names (hard links): those keep
// the old bytes. The atomic rewrite cannot write through every name.
class OtherNamesWarning {
public:
    OtherNamesWarning(const FileChannel& archive, std::ostream& err);
    ~OtherNamesWarning();
    OtherNamesWarning(const OtherNamesWarning&) = delete;
    OtherNamesWarning& operator=(const OtherNamesWarning&) = delete;

private:
    std::ostream* err_ = nullptr;
    std::filesystem::path path_;
    FileIdentity opened_;
    int otherNames_ = 0;
    int failuresInFlight_ = 0;
};

// An archive opened for one command, its index and palettes loaded.
struct OpenedArchive {
    std::unique_ptr<ArchiveWriteLock> lock; // a writing command's, for the whole command
    Document doc;
    FileChannel channel;
    std::string fileName; // as messages name it
    // How pictures are drawn, as the editor's primary view draws them: the zoom, and the
    // palette drawn with last (an image whose palette field names none keeps it).
    int zoom = 1;
    int16_t shownPalette = 0;
    std::unique_ptr<OtherNamesWarning> otherNames; // a writing command's
};

enum class ArchiveAccess { ReadOnly, ReadWrite };

// Opens path (never creating it), loads the index and the palettes, and writes the
// warning about damaged entries to err. A refused archive throws DatError. ReadWrite
// takes the archive's write lock first and keeps it until the archive is destroyed, and
// warns then when a rewrite left other names on the old file (OtherNamesWarning).
void OpenArchive(OpenedArchive& archive, const std::filesystem::path& path, ArchiveAccess access,
                 std::ostream& err);

// The image entry a typed NAME stands for (completed with "RLEi" when shorter than
// eight characters): the first or the last entry of that name. Throws DatError when
// there is none or the entry is not an image.
int FindImageEntry(const OpenedArchive& archive, std::string_view typedName, bool last);

// The pictures a NAME argument stands for. A plain name gives FindImageEntry's first entry.
// A shell pattern ("u0*", "u01?", "[ab]*"; completed with "RLEi" as a name is) gives the
// first entry of every picture name that matches, in index order. Throws DatError when
// nothing matches.
std::vector<int> FindImageEntries(const OpenedArchive& archive, std::string_view typedName);

// A PALETTE argument: a palette number, a full palette entry name or its first four
// characters. Throws DatError when it names no palette of the archive.
int ResolvePalette(const OpenedArchive& archive, std::string_view text);

} // namespace dat::cli
