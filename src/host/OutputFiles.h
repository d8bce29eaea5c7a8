#pragma once

#include "host/AtomicReplace.h"
#include "host/FileOps.h"
#include "host/KeptFile.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dat {

// Output files (bitmaps, collages, palette files, dat-tool's exports) written all or
// nothing. Each file is first written in full to a scratch file beside its target: where
// the file system can, one without a name (O_TMPFILE), which a killed writer cannot leave
// behind; otherwise, or once the set must close it, one named as ScratchPathFor names it,
// created anew (never following or reusing a file) and locked (flock) while the set lives,
// so that another writer does not take it for a leftover. Scratch files that a killed
// writer left (unlocked) in a folder are removed when the set first writes there.
// commit() flushes the files once for the set (syncfs on each file system; a set of one
// file flushes that file), checks every target, puts each file in place (a new name for an
// unnamed one, a rename or swap of names otherwise) and flushes each folder once. A failure
// at any point removes the scratch files and puts back every file the set had already
// replaced, so the folders are left as they were; so does destroying the set before
// commit(). A target added twice gets the file added last.
class OutputFileSet {
public:
    explicit OutputFileSet(FileOps& ops = RealFileOps());
    ~OutputFileSet();
    OutputFileSet(const OutputFileSet&) = delete;
    OutputFileSet& operator=(const OutputFileSet&) = delete;

    // A file no target of the set may be: add() and commit() refuse a target that leads to it.
    void keep(KeptFile file) { kept_.push_back(std::move(file)); }

    // Writes a scratch file for target with write (offsets 0-based). Throws DatError naming
    // target's file.
    void add(const std::filesystem::path& target, const std::function<void(ScratchWriter&)>& write);
    void add(const std::filesystem::path& target, std::string_view bytes);

    // Moves every file into place. Throws DatError naming the file that failed, with every
    // target as it was before.
    void commit();

    // The number of files added so far.
    size_t size() const { return pending_.size(); }
    // Whether target is among them (it will exist once the set is committed).
    bool holds(const std::filesystem::path& target) const;
    // Whether an ordinary file will be at target once the set is committed: one of the set's,
    // or one that was in target's folder when the set first looked there (a link is
    // followed now). A batch that names its files after what exists asks this, not the
    // folder, once a file.
    bool fileWillBeAt(const std::filesystem::path& target);

private:
    struct Pending {
        std::filesystem::path scratch; // empty while the file has no name
        std::filesystem::path target;
        int fd = -1;                    // the scratch file (locked when named); -1 once closed
        bool moved = false;             // the target has the new file
        bool linked = false;            // ... as a name given to the unnamed file
        bool replaced = false;          // ... and the old one waits at the scratch name
        std::filesystem::path setAside; // ... or, where names cannot be swapped, here
        bool targetExists = false;      // a file (or link) had the target's name at the commit
        bool afterAnother = false;      // an earlier file of the set has the same target
    };
    // What one look at a folder found under each name: a batch of thousands asks it rather
    // than the system once a file. Unsure is a link (what it leads to may change) or a name
    // whose kind could not be read; find() gives nothing when the look did not read every
    // name, and the system is asked.
    enum class Found { Nothing, File, Folder, Other, Unsure };
    struct Listing {
        std::unordered_map<std::string, Found> names;
        bool complete = false;
        std::optional<Found> find(const std::filesystem::path& target) const;
    };
    // A folder the set writes into: open, so that its file system can be flushed and that
    // flush reports any write error since, what was in it, and the scratch files killed
    // writers left there.
    struct Folder {
        int fd = -1;
        uint64_t device = 0;
        Listing listing;
        std::map<std::string, std::vector<std::filesystem::path>> leftovers; // by target name
        bool unnamedFiles = true; // until the system says it cannot make them here
        bool namingTried = false; // an unnamed file has been given a name here
    };
    static Listing listFolder(const std::filesystem::path& path,
                              std::map<std::string, std::vector<std::filesystem::path>>* leftovers);
    Folder& folderOf(const std::filesystem::path& target);
    int createScratch(Folder& folder, const std::filesystem::path& target, unsigned mode, Pending& file);
    int nameScratch(Pending& file);
    int flushFiles();
    int moveIntoPlace(Pending& file);
    void undoMoves();
    void closeFiles();

    FileOps& ops_;
    unsigned newFileMode_; // 0666 less the umask
    std::vector<Pending> pending_;
    std::vector<KeptFile> kept_;
    std::set<std::filesystem::path> targets_;
    std::map<std::filesystem::path, Folder> folders_;
    size_t openAtMost_; // scratch files kept open (and locked) at once
    size_t open_ = 0;
    bool committed_ = false;
};

// One output file, written as a set of one (that keeps kept).
void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         FileOps& ops = RealFileOps());
void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes, const KeptFile& kept);

} // namespace dat
