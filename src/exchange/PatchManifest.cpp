/*
 * Turns a patch into JSON text and back. PatchText builds the text from helpers for a name, a list
 * and a change; ParsePatch walks the parsed JSON tree, checks each field as it copies it and
 * throws at the first fault, so a caller gets a whole Patch or none. ReadPatchFile puts a
 * size-limited file read in front of it. Both directions go through the same two word tables, so
 * the words written are the words accepted.
 */
#include "exchange/PatchManifest.h"

#include "exchange/ExchangeText.h"
#include "exchange/JsonReader.h"

#include "archive/Format.h"
#include "bitmap/PictureFileBytes.h"
#include "host/DatError.h"

namespace dat {

namespace {

// A word's position is the value of its Action: ChangeText indexes by the enum and ParsePatch
// casts the found position back, so the order must follow the enum's. "remove" stands at 2, as
// Action::Remove does.
constexpr std::array<std::string_view, 4> ActionNames{"replace", "add", "remove", "rename"};
// The empty word holds the place of Form::None and keeps "picture" at 1. oneOf passes over empty
// words, so a patch cannot ask for None by writing "".
constexpr std::array<std::string_view, 4> FormNames{"", "picture", "palette", "chunk"};

std::string Quoted(std::string_view raw) {
    return '"' + JsonText(raw) + '"';
}

std::string NameList(const std::vector<std::string>& names) {
    std::string text = "[";
    // A line break goes before the names at 8, 16 and so on, which makes eight names a line; an
    // empty list gives "[]".
    for (size_t i = 0; i < names.size(); ++i)
        text += (i ? (i % 8 == 0 ? ",\n   " : ", ") : "") + Quoted(names[i]);
    return text + "]";
}

// The fields written depend on the action and form just as ParsePatch asks for them, so a
// condition changed here must change there too. A Replace or Add must have a form other than None,
// since ParsePatch refuses one without "form" and "file".
std::string ChangeText(const PatchChange& change) {
    std::string text = "{\"action\": " + Quoted(ActionNames[static_cast<size_t>(change.action)]) +
                       ", \"entry\": " + Quoted(change.entry);
    if (change.action != PatchChange::Action::Add)
        text += ", \"number\": " + std::to_string(change.number) + ", \"base\": " + Quoted(change.base);
    if (change.action == PatchChange::Action::Rename)
        text += ", \"to\": " + Quoted(change.to);
    if (change.form != PatchChange::Form::None)
        text += ", \"form\": " + Quoted(FormNames[static_cast<size_t>(change.form)]) +
                ", \"file\": " + Quoted(change.file);
    if (change.form == PatchChange::Form::Picture) {
        text += ", \"name\": " + Quoted(change.nameField) + ", \"palette\": " + Quoted(change.paletteField) +
                ", \"flags\": [";
        for (size_t f = 0; f < 4; ++f)
            text += (f ? ", " : "") + std::to_string(change.flags[f]);
        text += "], \"extra\": " + std::to_string(change.extra) +
                ", \"width\": " + std::to_string(change.width) +
                ", \"height\": " + std::to_string(change.height);
    }
    return text + "}";
}

// A file name of the patch must name a file of the folder itself.
bool IsPlainFileName(const std::string& name) {
    // Both separators are refused on every platform, so "sub/a.png" and "sub\a.png" fail alike
    // while "a.png" passes. A NUL is refused because a system call would take the name to end
    // there.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

} // namespace

std::string PatchText(const Patch& patch) {
    std::string text = "{\"patch\": 1,\n \"base\": {\"archive\": " + Quoted(patch.baseArchive) +
                       ",\n  \"entries\": " + NameList(patch.baseEntries) + "},\n \"changes\": [";
    for (size_t i = 0; i < patch.changes.size(); ++i)
        text += std::string(i ? ",\n  " : "\n  ") + ChangeText(patch.changes[i]);
    // An order that is not set is written as null, which ParsePatch reads as not set; a set but
    // empty one is written as "[]" and stays set.
    text += "],\n \"order\": " + (patch.order ? NameList(*patch.order) : std::string("null")) + "}\n";
    return text;
}

Patch ParsePatch(std::string_view text, std::string_view fileName) {
    // Two names an entry and some twenty values a change.
    constexpr int MaxValues = 24 * (MaxEntryCount + 1);
    const JsonValue root = ParseJson(text, fileName, "a patch patch-export writes", MaxValues);
    const std::string where(fileName);
    // Makes the error instead of throwing it, so that each "throw" stands where control ends;
    // oneOf relies on this to finish without a return.
    auto fault = [&](const std::string& why) { return DatError(where + ": " + why); };
    if (root.kind != JsonValue::Kind::Object)
        throw fault("the patch is not a JSON object");
    const JsonValue* version = root.field("patch");
    if (!version || version->kind != JsonValue::Kind::Number || version->number != 1)
        throw fault("the patch is not of version 1 (\"patch\": 1)");
    // Takes a pointer that may be null, so a missing field and one of the wrong kind give the same
    // message. One name of a wrong length refuses the whole list.
    auto names = [&](const JsonValue* list, const std::string& what) {
        if (!list || list->kind != JsonValue::Kind::Array)
            throw fault("the patch has no " + what + " list");
        std::vector<std::string> result;
        for (const JsonValue& item : list->items) {
            if (item.kind != JsonValue::Kind::String ||
                item.text.size() != static_cast<size_t>(EntryNameLength))
                throw fault("the " + what + " list holds something other than entry names of 8 characters");
            result.push_back(item.text);
        }
        return result;
    };
    Patch patch;
    const JsonValue* base = root.field("base");
    if (!base || base->kind != JsonValue::Kind::Object)
        throw fault("the patch has no \"base\"");
    // Only a reminder, so an archive name that is missing or not a text leaves baseArchive empty
    // and the patch is still read.
    if (const JsonValue* archive = base->field("archive");
        archive && archive->kind == JsonValue::Kind::String)
        patch.baseArchive = archive->text;
    patch.baseEntries = names(base->field("entries"), "base's \"entries\"");
    // Missing and null both mean that the order did not change; anything else must be a list of
    // names.
    if (const JsonValue* order = root.field("order"); order && order->kind != JsonValue::Kind::Null)
        patch.order = names(order, "\"order\"");

    const JsonValue* changes = root.field("changes");
    if (!changes || changes->kind != JsonValue::Kind::Array)
        throw fault("the patch has no \"changes\" list");
    for (size_t i = 0; i < changes->items.size(); ++i) {
        const JsonValue& item = changes->items[i];
        // Messages count changes from 1: the item at i = 0 is "change 1 of the patch".
        const std::string which = "change " + std::to_string(i + 1) + " of the patch";
        if (item.kind != JsonValue::Kind::Object)
            throw fault(which + " is not an object");
        auto textField = [&](const char* key) {
            const JsonValue* value = item.field(key);
            if (!value || value->kind != JsonValue::Kind::String)
                throw fault(which + " has no \"" + key + "\" text");
            return value->text;
        };
        // The range is checked on the parsed number before the cast, so the int always holds it;
        // 2.5 fails as not whole, and a null value fails like a wrong one.
        auto whole = [&](const JsonValue* value, const std::string& what, int first, int last) {
            if (!value || value->kind != JsonValue::Kind::Number || !value->wholeNumber ||
                value->number < first || value->number > last)
                throw fault(which + ": \"" + what + "\" must be a whole number from " +
                            std::to_string(first) + " to " + std::to_string(last));
            return static_cast<int>(value->number);
        };
        // Gives the position of the word in choices, which the callers cast to the enum.
        auto oneOf = [&](const char* key, const auto& choices) {
            const std::string value = textField(key);
            for (size_t c = 0; c < choices.size(); ++c)
                if (!choices[c].empty() && value == choices[c])
                    return c;
            throw fault(which + ": \"" + key + "\" cannot be \"" + PrintableText(value) + "\"");
        };
        auto entryName = [&](const char* key) {
            std::string name = textField(key);
            if (name.size() != static_cast<size_t>(EntryNameLength))
                throw fault(which + ": \"" + key + "\" is not an entry name of 8 characters");
            return name;
        };
        PatchChange change;
        change.action = static_cast<PatchChange::Action>(oneOf("action", ActionNames));
        change.entry = entryName("entry");
        // An added entry has no counterpart in the base, so its number stays 0 and its base digest
        // empty.
        if (change.action != PatchChange::Action::Add) {
            change.number = whole(item.field("number"), "number", 1, MaxEntryCount);
            change.base = textField("base");
        }
        if (change.action == PatchChange::Action::Rename)
            change.to = entryName("to");
        // Remove and Rename skip this block and keep Form::None, which also passes them by the
        // picture fields below.
        const bool carriesBytes =
            change.action == PatchChange::Action::Replace || change.action == PatchChange::Action::Add;
        if (carriesBytes) {
            change.form = static_cast<PatchChange::Form>(oneOf("form", FormNames));
            change.file = textField("file");
            if (!IsPlainFileName(change.file))
                throw fault("\"" + PrintableText(change.file) + "\" is not the name of a file in the folder");
        }
        if (change.form == PatchChange::Form::Picture) {
            change.nameField = textField("name");
            change.paletteField = textField("palette");
            // Counted in bytes, as the entry names are.
            if (change.nameField.size() != 4 || change.paletteField.size() != 4)
                throw fault(which + ": \"name\" and \"palette\" must be 4 characters");
            const JsonValue* flags = item.field("flags");
            if (!flags || flags->kind != JsonValue::Kind::Array || flags->items.size() != 4)
                throw fault(which + ": \"flags\" must be a list of four numbers");
            // The length was checked above, so all four items exist; each must fit one byte.
            for (size_t f = 0; f < 4; ++f)
                change.flags[f] = whole(&flags->items[f], "flags", 0, 255);
            change.extra = whole(item.field("extra"), "extra", 0, 65535);
            // A side of 0 is refused here, so later code can count on at least one pixel.
            change.width = whole(item.field("width"), "width", 1, MaxImageSide);
            change.height = whole(item.field("height"), "height", 1, MaxImageSide);
        }
        patch.changes.push_back(std::move(change));
    }
    return patch;
}

// The size limit is applied in reading, before any parsing; shownName is what the parser's
// messages call the file, whatever path it was opened by.
Patch ReadPatchFile(const std::filesystem::path& path, std::string_view shownName) {
    return ParsePatch(ReadOrdinaryFile(path, MaxPatchBytes, "a patch"), shownName);
}

} // namespace dat
