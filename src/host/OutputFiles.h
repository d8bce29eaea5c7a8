#pragma once

#include "host/AtomicReplace.h"
#include "host/FileOps.h"
#include "host/KeptFile.h"

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

namespace dat {

// Output files (bitmaps, collages, palette files, dat-tool's exports) written all or
// nothing. Each file is first written in full to a scratch file beside its target, named
// as ScratchPathFor names it, created anew (never following, reusing or deleting a file
// this set did not make) and flushed to disk. commit() then checks every target, moves
// each scratch file into place and flushes the folders. A failure at any point removes
// the scratch files and puts back every file the set had already replaced, so the
// folders are left as they were; so does destroying the set before commit().
class OutputFileSet {
public:
    explicit OutputFileSet(FileOps& ops = RealFileOps()) : ops_(ops) {}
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

    // The scratch file a target is being written to (for tests and progress).
    size_t size() const { return pending_.size(); }

private:
    struct Pending {
        std::filesystem::path scratch;
        std::filesystem::path target;
        bool moved = false;             // the target has the new file
        bool replaced = false;          // ... and the old one waits at the scratch name
        std::filesystem::path setAside; // ... or, where names cannot be swapped, here
    };
    int moveIntoPlace(Pending& file);
    void undoMoves();

    FileOps& ops_;
    std::vector<Pending> pending_;
    std::vector<KeptFile> kept_;
    bool committed_ = false;
};

// One output file, written as a set of one.
void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         FileOps& ops = RealFileOps());

} // namespace dat
