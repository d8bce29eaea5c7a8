#pragma once

#include "host/AtomicReplace.h"
#include "host/FileOps.h"
#include "host/KeptFile.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace dat {

// Output files (bitmaps, collages, palette files, dat-tool's exports) written all or
// nothing. Each file is first written in full to a scratch file beside its target, named
// as ScratchPathFor names it, created anew (never following or reusing a file) and locked
// (flock) while the set lives, so that another writer does not take it for a leftover.
// Scratch files of a target that a killed writer left (unlocked) are removed when the set
// takes that target. commit() flushes the files once for the set (syncfs on each file
// system; a set of one file flushes that file), checks every target, moves each scratch
// file into place and flushes each folder once. A failure at any point removes the
// scratch files and puts back every file the set had already replaced, so the folders
// are left as they were; so does destroying the set before commit().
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

private:
    struct Pending {
        std::filesystem::path scratch;
        std::filesystem::path target;
        int fd = -1;                    // the scratch file, locked; -1 once closed
        bool moved = false;             // the target has the new file
        bool replaced = false;          // ... and the old one waits at the scratch name
        std::filesystem::path setAside; // ... or, where names cannot be swapped, here
        bool targetExists = false;      // a file (or link) had the target's name at the commit
    };
    // A folder the set writes into: open, so that its file system can be flushed and that
    // flush reports any write error since, and the scratch files killed writers left there.
    struct Folder {
        int fd = -1;
        uint64_t device = 0;
        std::map<std::string, std::vector<std::filesystem::path>> leftovers; // by target name
    };
    Folder& folderOf(const std::filesystem::path& target);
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
