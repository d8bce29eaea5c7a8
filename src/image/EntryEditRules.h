#pragma once

#include "archive/Document.h"
#include "host/FileChannel.h"

#include <set>
#include <string>
#include <string_view>

namespace dat {

// The checks dat-tool add, delete and rename and the editor's entry list make before they
// hand an edit to ApplyArchiveEdits, so that both refuse the same edits with the same
// words. Each throws DatError with one line that starts with the archive's file name.
struct EntryEditRules {
    const Document& doc;
    const FileChannel& archive;
    std::string fileName;                                 // as messages name the archive
    std::string (*printable)(std::string_view) = nullptr; // how names appear in messages

    // typed completed as the name boxes complete it; refused unless it is 8 characters.
    std::string entryName(std::string_view typed) const;
    // The new name typed for entry: completed with entry's own type (a palette's "CPal"),
    // then refused as entryName refuses a name.
    std::string newNameFor(int entry, std::string_view typed) const;
    // A name for a new picture: of the "RLEi" type, taken by no entry, in an archive with
    // room for one more entry and a palette for it to name.
    void checkNewPicture(const std::string& name) const;
    void checkHasPalette() const;
    // A name for a new palette: of the "CPal" type, not spelling "Indx", taken by no entry
    // (and so with a name part, the four characters pictures name it by, no palette has).
    void checkNewPalette(const std::string& name) const;
    // The name typed for a new palette, completed with "CPal" when shorter than a name,
    // then refused as entryName refuses a name.
    std::string newPaletteName(std::string_view typed) const;
    // A name for a new entry of any type: taken by no entry, in an archive with room for it.
    void checkNewEntry(const std::string& name) const;
    // The name typed for a copy of entry (completed as newNameFor completes it): of entry's
    // type, taken by no entry, in an archive with room for one more.
    std::string copyName(int entry, std::string_view typed) const;
    // Bytes to be listed as name, as they are: a chunk tagged "RLEi" or "CPal", or listed
    // under either type, must bear that type as its tag and read as a picture (whose header
    // name field holds name's first four characters) or a palette.
    void checkRawChunk(const std::string& name, std::string_view chunk) const;
    // Entries that leave: never the index; a palette that pictures still name only when
    // orphaning is allowed (otherwise the refusal ends in "; " + remedy).
    void checkRemovals(const std::set<int>& leaving, bool allowOrphans, std::string_view remedy) const;
    // Entry renamed to newName (8 characters, not its name now): a change of type only when
    // retype is allowed (otherwise the refusal ends in "; " + remedy), and then only into a
    // type its chunk is; never a taken name; a palette that pictures name keeps its name part.
    void checkRename(int entry, const std::string& newName, bool allowRetype, std::string_view remedy) const;
    // Refuses to leave pictures without the palette they name: the palette entries in leaving
    // go (or change their name part), and no other palette bears that name part.
    void checkNoOrphanedPictures(const std::set<int>& leaving, std::string_view remedy) const;

    int findEntry(const std::string& name) const; // the first entry of name; refused when none

private:
    std::string shown(std::string_view name) const;
    std::string wholeName(std::string name) const; // refused unless it is 8 characters
    void refuseTakenName(const std::string& name) const;
    bool isPictureChunk(int entry) const;
    bool isPaletteChunk(int entry) const;
};

} // namespace dat
