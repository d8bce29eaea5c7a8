#pragma once

#include "archive/Document.h"
#include "archive/EntryLookup.h"
#include "exchange/PatchManifest.h"
#include "host/FileChannel.h"
#include "image/ArchiveEdit.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace dat {

// A mod folder's patch laid against an archive, as dat-tool patch-apply and the editor's
// "Apply mod folder..." apply it: where each of its changes stands there, and the edits of
// the one rewrite that makes them. Each entry a change names must be as the patch's base
// had it; one that holds what the patch gives already is passed over.
class PatchApplication {
public:
    // Something in the way of the patch, in the patch's order.
    struct Obstacle {
        std::string entry;    // raw bytes
        bool missing = false; // the archive holds no such entry; else it is not as the base had it
    };

    // Reads every file of folder the changes need (the archive's tables and file must
    // stay as they are while this lives). Throws DatError naming the file when one
    // cannot be read or does not fit its entry; fileName names the archive in messages,
    // patchName the patch file.
    PatchApplication(const Document& doc, const FileChannel& archive, std::string fileName,
                     std::filesystem::path folder, Patch patch, std::string patchName);
    PatchApplication(const PatchApplication&) = delete;
    PatchApplication& operator=(const PatchApplication&) = delete;

    // Entries that stop the patch: a missing one always, one that differs unless the user
    // applies it over them.
    const std::vector<Obstacle>& obstacles() const { return obstacles_; }
    bool anyMissing() const;
    // The edits that apply the patch, over entries that differ too; none when it is applied
    // already. Their bytes are this object's.
    const ArchiveEdits& edits() const { return edits_; }
    // A line an edit: "replaced u000RLEi", "added u003RLEi", "removed u001RLEi",
    // "renamed u002RLEi -> u009RLEi", "ordered the index".
    const std::vector<std::string>& done() const { return done_; }

private:
    enum class Standing { Pending, Applied, Differs, Missing };
    struct PlannedChange {
        const PatchChange* change = nullptr;
        int entry = NoEntry;
        Standing standing = Standing::Pending;
        std::string bytes; // Replace and Add: the chunk the entry gets
    };

    int entryOf(const std::string& name, int number);
    std::string currentChunk(int entry) const;
    std::string digestOf(int entry, bool anyName = false) const;
    std::string newChunk(const PatchChange& change, int entry) const;
    Standing holdsAlready(const PatchChange& change, const PlannedChange& planned) const;
    PlannedChange standingOf(const PatchChange& change);
    void buildEdits();

    const Document& doc_;
    const FileChannel& archive_;
    std::string fileName_;
    std::filesystem::path folder_;
    Patch patch_;
    std::string patchName_;
    std::set<int> taken_; // entries a change took
    std::vector<PlannedChange> planned_;
    std::vector<Obstacle> obstacles_;
    ArchiveEdits edits_;
    std::vector<std::string> done_;
};

} // namespace dat
