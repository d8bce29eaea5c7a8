#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dat {

// A mod folder's patch.json: the archive it was made against (its base), and what it
// changes there. Entries are named by their names and, as the base numbered them, their
// numbers (counted from 1): the entry of that number when it still bears the name, else
// the first of the name.

inline constexpr std::string_view PatchFileName = "patch.json";
// One entry of every kind an archive can hold, each change a line, stays well below this.
inline constexpr int64_t MaxPatchBytes = int64_t{16} << 20;

struct PatchChange {
    enum class Action { Replace, Add, Remove, Rename };
    // How the new bytes come: a picture file and the header fields beside it, a palette file
    // of colours for the records, or the chunk as it is.
    enum class Form { None, Picture, PaletteFile, Chunk };
    Action action = Action::Replace;
    std::string entry; // raw bytes, 8 characters
    int number = 0;    // in the base, for all but Add
    std::string base;  // the SHA-256 of the base's chunk (hex), for all but Add
    std::string to;    // Rename: the new name
    Form form = Form::None;
    std::string file; // within the folder
    // Picture: the header fields the picture file does not hold.
    std::string nameField;
    std::string paletteField;
    std::array<int, 4> flags{};
    int extra = 0;
    int width = 0;
    int height = 0;
};

struct Patch {
    std::string baseArchive;              // the base's file name, as a reminder
    std::vector<std::string> baseEntries; // its entry names in index order
    std::vector<PatchChange> changes;
    std::optional<std::vector<std::string>> order; // the index's names when the order changed
};

std::string PatchText(const Patch& patch);

// Throws DatError naming fileName for text that is not such a patch (a file name that is
// no plain name of a file in the folder included).
Patch ParsePatch(std::string_view text, std::string_view fileName);

// The patch file at path, read as a manifest is (an ordinary file of at most MaxPatchBytes).
Patch ReadPatchFile(const std::filesystem::path& path, std::string_view shownName);

} // namespace dat
