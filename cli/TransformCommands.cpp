// transform, crop, autocrop, resize: the commands that turn, cut or grow pictures.
#include "ArchiveAccess.h"
#include "Commands.h"

#include "archive/EntryLookup.h"
#include "host/DatError.h"
#include "image/PictureTransforms.h"

#include <array>
#include <climits>
#include <ostream>
#include <string_view>
#include <utility>

namespace dat::cli {

namespace {

// Turns command words into a PictureTransform and runs it over the named pictures of an archive.
// Each command parses its own words first and then hands the transform to TransformNamed, so a
// wrong word or number is refused before the archive is opened. TransformNamed collects the
// entries, passes them to TransformPictures in one call and prints the results. Operands go by
// position: 0 is the archive, 1 the picture name, and a command's own start at 2.
constexpr std::array<std::pair<std::string_view, GridTurn>, 5> TurnNames{{
    {"flip-h", GridTurn::FlipHorizontal},
    {"flip-v", GridTurn::FlipVertical},
    {"rotate-90", GridTurn::Rotate90},
    {"rotate-180", GridTurn::Rotate180},
    {"rotate-270", GridTurn::Rotate270},
}};

// The stated size must match the rows. A spare slot would hold an empty name, which would match an
// empty word and leave a blank in the list of choices.
constexpr std::array<std::pair<std::string_view, CanvasAnchor>, 9> AnchorNames{{
    {"top-left", CanvasAnchor::TopLeft},
    {"top", CanvasAnchor::Top},
    {"top-right", CanvasAnchor::TopRight},
    {"left", CanvasAnchor::Left},
    {"center", CanvasAnchor::Center},
    {"right", CanvasAnchor::Right},
    {"bottom-left", CanvasAnchor::BottomLeft},
    {"bottom", CanvasAnchor::Bottom},
    {"bottom-right", CanvasAnchor::BottomRight},
}};

// Looks for an exact match, case included, and collects the names it passes, so a miss has the
// whole list ready in table order. "flip" matches neither "flip-h" nor "flip-v" and ends in the
// UsageError.
template <class Value, size_t N>
Value Named(const std::array<std::pair<std::string_view, Value>, N>& names, std::string_view what,
            std::string_view text) {
    std::string choices;
    for (const auto& [name, value] : names) {
        if (name == text)
            return value;
        choices += (choices.empty() ? "" : ", ") + std::string(name);
    }
    throw UsageError(std::string(what) + " must be one of " + choices + ", not \"" + std::string(text) +
                     "\"");
}

uint8_t IndexArgument(std::string_view option, std::string_view text) {
    // Placeholder
    return static_cast<uint8_t>(ParseBoundedNumber(option, text, 0, 255));
}

// Sizes and places are taken up to any int: the transform says why one is too large.
int CountArgument(std::string_view what, std::string_view text, int first) {
    return ParseBoundedNumber(what, text, first, INT_MAX);
}

// Every entry of each picture NAME stands for, as flip takes them; then the transform in
// one rewrite, and a line for each picture saying what became of it.
void TransformNamed(const ParsedArguments& arguments, CommandStreams& streams,
                    const PictureTransform& transform) {
    OpenedArchive archive;
    OpenArchive(archive, arguments.positional[0], ArchiveAccess::ReadWrite, streams.err);
    std::vector<int> entries;
    // Several entries can share one name, so each found entry is widened to every entry of its
    // name.
    for (int first : FindImageEntries(archive, arguments.positional[1]))
        for (int entry : ResolveEntryName(archive.doc, archive.doc.EntryNames[first], NameMatch::Every))
            entries.push_back(entry);
    // Entry numbers stay as they are through the rewrite.
    const std::vector<TransformedPicture> done =
        TransformPictures(archive.doc, archive.channel, entries, transform);
    int written = 0;
    for (const TransformedPicture& picture : done) {
        const std::string name = PrintableText(archive.doc.EntryNames[picture.entry]);
        const std::string oldSize =
            std::to_string(picture.oldWidth) + " x " + std::to_string(picture.oldHeight);
        // The flag decides, not the sizes: a picture changed without a change of size prints the
        // same size on both sides of the arrow.
        if (picture.changed) {
            ++written;
            streams.out << name << ": " << oldSize << " -> " << picture.newWidth << " x " << picture.newHeight
                        << '\n';
        } else {
            streams.out << name << ": " << oldSize << ", unchanged\n";
        }
    }
    // written counts a subset of done, so the unsigned subtraction cannot wrap. With 5 pictures
    // done and 3 written, the line ends "3 pictures written, 2 unchanged".
    streams.out << archive.fileName << ": " << written << (written == 1 ? " picture" : " pictures")
                << " written, " << done.size() - static_cast<size_t>(written) << " unchanged\n";
}

} // namespace

void RunTransform(const ParsedArguments& arguments, CommandStreams& streams) {
    const GridTurn turn = Named(TurnNames, "the operation", arguments.positional[2]);
    TransformNamed(arguments, streams, TurnTransform(turn));
}

void RunCrop(const ParsedArguments& arguments, CommandStreams& streams) {
    const auto& at = arguments.positional;
    // Places count from 1, while sizes may be 0 as far as parsing goes. Braces evaluate left to
    // right, so the first bad operand is the one reported.
    const CellRect rect{CountArgument("X", at[2], 1), CountArgument("Y", at[3], 1),
                        CountArgument("W", at[4], 0), CountArgument("H", at[5], 0)};
    TransformNamed(arguments, streams, CropTransform(rect));
}

void RunAutocrop(const ParsedArguments& arguments, CommandStreams& streams) {
    const auto background = arguments.value("--background");
    // There is no default here, unlike the fill of resize: the user must say which index counts as
    // background.
    if (!background)
        throw UsageError("--background INDEX is needed");
    TransformNamed(arguments, streams, AutocropTransform(IndexArgument("--background", *background)));
}

void RunResize(const ParsedArguments& arguments, CommandStreams& streams) {
    const int width = CountArgument("W", arguments.positional[2], 0);
    const int height = CountArgument("H", arguments.positional[3], 0);
    const auto anchorText = arguments.value("--anchor");
    // An absent anchor means the centre, and an absent fill means index 0; a word that is given
    // but unknown is refused, not replaced by the default.
    const CanvasAnchor anchor =
        anchorText ? Named(AnchorNames, "--anchor", *anchorText) : CanvasAnchor::Center;
    const auto fillText = arguments.value("--fill");
    const uint8_t fill = fillText ? IndexArgument("--fill", *fillText) : uint8_t{0};
    TransformNamed(arguments, streams, ResizeTransform(width, height, anchor, fill));
}

} // namespace dat::cli
