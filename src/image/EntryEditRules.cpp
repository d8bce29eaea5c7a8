/*
 * Turns typed text into full entry names and tests planned edits against the archive as it stands,
 * throwing at the first rule broken. Typed text is completed first and then held to the fixed name
 * length, and the result goes to the checks for type, duplicates and room. Checks on existing
 * entries look up the index row in the document and read the chunk's header from the archive.
 * Nothing here changes either one, and the object holds both by reference, so they must outlive
 * it. An answer holds only until the next edit, so a check belongs right before the edit it
 * guards.
 */
#include "image/EntryEditRules.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "host/DatError.h"
#include "image/ImageHeader.h"
#include "image/RawEntries.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace dat {

namespace {

// The last four characters: "DoorRLEi" gives "RLEi". A name shorter than four comes back whole,
// which keeps substr from being given a start outside the string.
std::string TypeOf(std::string_view name) {
    return std::string(name.substr(name.size() >= 4 ? name.size() - 4 : 0));
}

} // namespace

std::string EntryEditRules::shown(std::string_view name) const {
    return printable ? printable(name) : PrintableName(name);
}

std::string EntryEditRules::entryName(std::string_view typed) const {
    return wholeName(CompleteEntryName(typed));
}

// Hands the name back so that callers can complete, check and return it in one expression. The
// length is tested after completion, so the message counts the completed characters, not the typed
// ones.
std::string EntryEditRules::wholeName(std::string name) const {
    if (name.size() != static_cast<size_t>(EntryNameLength))
        throw DatError(fileName + ": \"" + shown(name) + "\" is not an entry name (" +
                       std::to_string(name.size()) + " characters; entry names have " +
                       std::to_string(EntryNameLength) + ")");
    return name;
}

// Typed "Door" for the entry "HallCPal" becomes "DoorCPal", while "Doors" becomes "DoorsCPal",
// nine characters, and is refused. Text already as long as a name gets no type added and may
// therefore carry another one, which copyName and checkRename look at later. entry indexes the
// document's tables unchecked, here and in the methods below, so it must be a valid 0-based entry
// number.
std::string EntryEditRules::newNameFor(int entry, std::string_view typed) const {
    const std::string_view name = doc.EntryNames[static_cast<size_t>(entry)];
    const size_t typeLength = ImageTag.size(); // every type is four characters
    if (typed.size() >= static_cast<size_t>(EntryNameLength) || name.size() < typeLength)
        return entryName(typed);
    return wholeName(std::string(typed) + std::string(name.substr(name.size() - typeLength)));
}

std::string EntryEditRules::newPaletteName(std::string_view typed) const {
    std::string name(typed);
    // Text of eight characters or more is left as typed: "DoorRLEi" passes through here, and it is
    // checkNewPalette that refuses its type.
    if (name.size() < static_cast<size_t>(EntryNameLength))
        name += PaletteTag;
    return wholeName(std::move(name));
}

int EntryEditRules::findEntry(const std::string& name) const {
    const int entry = FindFirstEntry(doc, name);
    if (entry == NoEntry)
        throw DatError(fileName + ": no entry named \"" + shown(name) + "\"");
    return entry;
}

void EntryEditRules::refuseTakenName(const std::string& name) const {
    if (FindFirstEntry(doc, name) != NoEntry)
        throw DatError(fileName + ": the name " + shown(name) + " is taken");
}

// The length test has to come first: it keeps the header read from running beyond a chunk too
// short to hold one. Only length and tag are looked at, not the rows.
bool EntryEditRules::isPictureChunk(int entry) const {
    const IndexRow& row = doc.IndexTable[static_cast<size_t>(entry)];
    return row.length >= ImageHeaderLength && ReadImageHeader(archive, row.offset).tag == ImageTag;
}

bool EntryEditRules::isPaletteChunk(int entry) const {
    const IndexRow& row = doc.IndexTable[static_cast<size_t>(entry)];
    // Index offsets are 0-based while read takes 1-based positions, hence the + 1: a chunk at
    // offset 0 has its tag at position 1.
    return row.length >= PaletteChunkMinimumLength && archive.read(int64_t{row.offset} + 1, 4) == PaletteTag;
}

void EntryEditRules::checkNewPicture(const std::string& name) const {
    if (!IsImageEntryName(name))
        throw DatError(fileName + ": a picture's entry name ends in \"RLEi\", not \"" + shown(TypeOf(name)) +
                       "\"");
    checkNewEntry(name);
}

// The limit is tested with >= because the entry is still to be added: an archive one short of
// MaxEntryCount takes one more, and a full one takes none.
void EntryEditRules::checkNewEntry(const std::string& name) const {
    refuseTakenName(name);
    if (doc.EntryCount >= MaxEntryCount)
        throw DatError(fileName + ": the archive holds " + std::to_string(MaxEntryCount) +
                       " entries, as many as an archive can");
}

std::string EntryEditRules::copyName(int entry, std::string_view typed) const {
    const std::string& name = doc.EntryNames[static_cast<size_t>(entry)];
    std::string newName = newNameFor(entry, typed);
    // Short text has already received entry's own type from newNameFor, so this mostly concerns
    // names typed in full, such as "DoorRLEi" for a copy of "HallCPal".
    if (TypeOf(newName) != TypeOf(name))
        throw DatError(fileName + ": a copy of " + shown(name) + " keeps its type \"" + shown(TypeOf(name)) +
                       "\", not \"" + shown(TypeOf(newName)) + "\"");
    checkNewEntry(newName);
    return newName;
}

void EntryEditRules::checkNewPalette(const std::string& name) const {
    if (!IsPaletteEntryName(name))
        throw DatError(fileName + ": a palette's entry name ends in \"CPal\", not \"" + shown(TypeOf(name)) +
                       "\"");
    if (name.find(IndexTag) != std::string::npos)
        throw DatError(fileName + ": the name " + shown(name) +
                       " spells \"Indx\", which the index search would take for the index");
    // Palette names all end in "CPal": a name not taken has a name part no palette has.
    refuseTakenName(name);
    if (doc.EntryCount >= MaxEntryCount)
        throw DatError(fileName + ": the archive holds " + std::to_string(MaxEntryCount) +
                       " entries, as many as an archive can");
}

// Name and tag are both consulted, so a mismatch is caught from either side: "DoorCPal" over a
// chunk tagged "RLEi" is refused, and so is a name of some other type over that chunk. A chunk
// shorter than four bytes yields a shorter tag, which cannot equal a picture or palette type.
void EntryEditRules::checkRawChunk(const std::string& name, std::string_view chunk) const {
    const std::string type = TypeOf(name);
    const std::string tag(chunk.substr(0, 4));
    const bool typed = type == ImageTag || type == PaletteTag;
    if (!typed && tag != ImageTag && tag != PaletteTag)
        return; // carried along, never read
    if (tag != type)
        throw DatError(fileName + ": the chunk's tag is \"" + shown(tag) + "\" but " + shown(name) +
                       " is of the type \"" + shown(type) + "\"");
    if (type == PaletteTag) {
        if (!ReadsAsPalette(chunk))
            throw DatError(fileName + ": the chunk for " + shown(name) +
                           " is no palette (it holds fewer than 256 colour records)");
        return;
    }
    // From here on the type can only be a picture: tag and type agree, one of them is a picture or
    // palette type, and palettes have returned above. The header name is compared last, once the
    // chunk is known to read as a picture.
    if (!ReadsAsPicture(chunk))
        throw DatError(fileName + ": the chunk for " + shown(name) +
                       " does not read as a picture (its size field or rows do not fit its length); ");
    const std::string headerName(chunk.substr(8, 4));
    if (headerName != name.substr(0, 4))
        throw DatError(fileName + ": the picture's header names \"" + shown(headerName) + "\", not \"" +
                       shown(name.substr(0, 4)) + "\" as " + shown(name) + " does");
}

void EntryEditRules::checkHasPalette() const {
    if (doc.PaletteCount == 0)
        throw DatError(fileName + ": the archive has no palette for the picture to name");
}

// Gathers the name parts of the palettes that stay, then looks for pictures naming one that does
// not. If two entries are called "DoorCPal" and one leaves, "Door" is still in kept and its
// pictures are fine; if both leave, they are not.
void EntryEditRules::checkNoOrphanedPictures(const std::set<int>& leaving, std::string_view remedy) const {
    std::set<std::string> kept;
    for (int i = 0; i < doc.EntryCount; ++i)
        if (IsPaletteEntryName(doc.EntryNames[i]) && !leaving.count(i))
            kept.insert(doc.EntryNames[i].substr(0, 4));
    for (int palette : leaving) {
        const std::string namePart = doc.EntryNames[palette].substr(0, 4);
        if (!IsPaletteEntryName(doc.EntryNames[palette]) || kept.count(namePart))
            continue;
        std::vector<int> users;
        for (int i = 0; i < doc.EntryCount; ++i) {
            // Pictures that leave as well need no palette, and damaged entries are skipped before
            // their chunk is read. The order of the tests below matters, since isPictureChunk must
            // hold before the header's palette field is read.
            const bool damaged = std::find(doc.DamagedEntries.begin(), doc.DamagedEntries.end(), i) !=
                                 doc.DamagedEntries.end();
            if (leaving.count(i) || damaged || !IsImageEntryName(doc.EntryNames[i]) || !isPictureChunk(i))
                continue;
            if (ReadImageHeader(archive, doc.IndexTable[i].offset).palette == namePart)
                users.push_back(i);
        }
        if (users.empty())
            continue;
        std::string message = fileName + ": " + shown(doc.EntryNames[palette]) + " is the palette of " +
                              shown(doc.EntryNames[users[0]]);
        // The message names the first user and counts the rest: three pictures give one name "and
        // 2 more".
        if (users.size() > 1)
            message += " and " + std::to_string(users.size() - 1) + " more";
        throw DatError(message + "; " + std::string(remedy));
    }
}

void EntryEditRules::checkRemovals(const std::set<int>& leaving, bool allowOrphans,
                                   std::string_view remedy) const {
    // The index is recognised by its place as well as by its type, so an index entry listed under
    // another name is still refused. IndexPos is 1-based and row offsets are 0-based: IndexPos 101
    // matches offset 100.
    for (int entry : leaving)
        if (doc.IndexTable[entry].offset == doc.IndexPos - 1 || TypeOf(doc.EntryNames[entry]) == IndexTag)
            throw DatError(fileName + ": " + shown(doc.EntryNames[entry]) +
                           " is the index; the index cannot be deleted");
    if (!allowOrphans)
        checkNoOrphanedPictures(leaving, remedy);
}

void EntryEditRules::checkRename(int entry, const std::string& newName, bool allowRetype,
                                 std::string_view remedy) const {
    const std::string& name = doc.EntryNames[static_cast<size_t>(entry)];
    const std::string oldType = TypeOf(name);
    const std::string newType = TypeOf(newName);
    // A new type of picture or palette must match what the chunk holds, even when retyping is
    // allowed; other types are taken without a look at the chunk.
    if (oldType != newType) {
        if (!allowRetype)
            throw DatError(fileName + ": renaming " + shown(name) + " to " + shown(newName) +
                           " changes its type from " + shown(oldType) + " to " + shown(newType) + "; " +
                           std::string(remedy));
        if (newType == ImageTag && !isPictureChunk(entry))
            throw DatError(fileName + ": the chunk of " + shown(name) +
                           " is not a picture; it cannot be listed as one");
        if (newType == PaletteTag && !isPaletteChunk(entry))
            throw DatError(fileName + ": the chunk of " + shown(name) +
                           " is not a palette; it cannot be listed as one");
    }
    refuseTakenName(newName);
    // To the pictures, a palette that loses its type or its first four characters is as good as
    // gone, so the entry is passed as if it were leaving. Allowing a retype does not lift this
    // check.
    if (IsPaletteEntryName(name) && (newType != PaletteTag || newName.substr(0, 4) != name.substr(0, 4)))
        checkNoOrphanedPictures({entry}, "set their palettes first");
}

} // namespace dat
