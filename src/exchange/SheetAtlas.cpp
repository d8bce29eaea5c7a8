/*
 * Writes a sprite sheet's atlas as JSON and reads it back. AtlasText puts each picture on a line
 * with its place on the sheet; ParseAtlas takes the zoom, the sheet's name and the cells, checking
 * each value as it goes and throwing at the first that does not fit. The archive name, "indexed",
 * the sheet's size and the flags are written but not read back, so those fields keep their
 * defaults in a parsed atlas. ReadAtlasFile adds the size-limited file read.
 */
#include "exchange/SheetAtlas.h"

#include "exchange/ExchangeText.h"
#include "exchange/JsonReader.h"

#include "archive/Format.h"
#include "bitmap/PictureFileBytes.h"
#include "host/DatError.h"

namespace dat {

// Only the last extension is replaced: "a.b.png" gives "a.b.json", and a name without one gains
// ".json".
std::filesystem::path AtlasPathOf(const std::filesystem::path& sheetPath) {
    std::filesystem::path atlas = sheetPath;
    return atlas.replace_extension(".json");
}

std::string AtlasText(std::string_view archiveName, const SheetAtlas& atlas) {
    std::string text = "{\"archive\": \"" + JsonText(archiveName) + "\", \"sheet\": \"" +
                       JsonText(atlas.sheet) + "\", \"zoom\": " + std::to_string(atlas.zoom) +
                       ", \"indexed\": " + (atlas.indexed ? "true" : "false") +
                       ", \"width\": " + std::to_string(atlas.width) +
                       ", \"height\": " + std::to_string(atlas.height) + ", \"pictures\": [\n";
    for (size_t i = 0; i < atlas.cells.size(); ++i) {
        const SheetCell& cell = atlas.cells[i];
        const ManifestPicture& picture = cell.picture;
        text += "  {\"number\": " + std::to_string(picture.number) + ", \"name\": \"" +
                JsonText(picture.name) + "\", \"x\": " + std::to_string(cell.x) +
                ", \"y\": " + std::to_string(cell.y) + ", \"width\": " + std::to_string(picture.width) +
                ", \"height\": " + std::to_string(picture.height) + ", \"palette\": \"" +
                JsonText(picture.palette) + "\", \"flags\": [";
        for (size_t f = 0; f < 4; ++f)
            text += (f ? ", " : "") + std::to_string(picture.flags[f]);
        // JSON allows no comma after the last item, so only the lines before it end in one.
        text += i + 1 < atlas.cells.size() ? "]},\n" : "]}\n";
    }
    return text + "]}\n";
}

SheetAtlas ParseAtlas(std::string_view text, std::string_view shownName) {
    // Some fifteen values a picture.
    constexpr int MaxValues = 20 * (MaxEntryCount + 1);
    const JsonValue root = ParseJson(text, shownName, "a sprite sheet's atlas", MaxValues);
    const std::string where(shownName);
    auto fault = [&](const std::string& why) { return DatError(where + ": " + why); };
    // A root that is not an object gives a null list and so the same message as a missing one.
    const JsonValue* list = root.kind == JsonValue::Kind::Object ? root.field("pictures") : nullptr;
    if (!list || list->kind != JsonValue::Kind::Array)
        throw fault("the atlas has no \"pictures\" list");
    // The range is checked before the cast, so each caller's bounds must fit an int. what is the
    // whole subject of the message, quotes included.
    auto whole = [&](const JsonValue& value, const std::string& what, int64_t first, int64_t last) {
        if (value.kind != JsonValue::Kind::Number || !value.wholeNumber || value.number < first ||
            value.number > last)
            throw fault(what + " must be a whole number from " + std::to_string(first) + " to " +
                        std::to_string(last));
        return static_cast<int>(value.number);
    };
    SheetAtlas atlas;
    // The zoom may be left out, which keeps SheetAtlas's default; one that is present but out of
    // range still refuses the atlas.
    if (const JsonValue* zoom = root.field("zoom"))
        atlas.zoom = whole(*zoom, "\"zoom\"", 1, MaxZoom);
    // A sheet name of another kind is passed over without an error, unlike the fields of a
    // picture.
    if (const JsonValue* sheet = root.field("sheet"); sheet && sheet->kind == JsonValue::Kind::String)
        atlas.sheet = sheet->text;
    for (size_t i = 0; i < list->items.size(); ++i) {
        const JsonValue& item = list->items[i];
        const std::string which = "picture " + std::to_string(i + 1) + " of the atlas";
        if (item.kind != JsonValue::Kind::Object)
            throw fault(which + " is not an object");
        // The reference points into root, which outlives the loop, so nothing is copied.
        auto required = [&](const char* key) -> const JsonValue& {
            const JsonValue* value = item.field(key);
            if (!value)
                throw fault(which + " has no \"" + key + "\"");
            return *value;
        };
        auto textOf = [&](const JsonValue& value, const char* key) {
            if (value.kind != JsonValue::Kind::String)
                throw fault(which + ": \"" + key + "\" must be a text");
            return value.text;
        };
        SheetCell cell;
        ManifestPicture& picture = cell.picture;
        picture.name = textOf(required("name"), "name");
        // Places count from 0 and sizes from 1, so the last allowed x is MaxImageSide - 1 while a
        // width may be MaxImageSide itself.
        cell.x = whole(required("x"), which + ": \"x\"", 0, MaxImageSide - 1);
        cell.y = whole(required("y"), which + ": \"y\"", 0, MaxImageSide - 1);
        picture.width = whole(required("width"), which + ": \"width\"", 1, MaxImageSide);
        picture.height = whole(required("height"), which + ": \"height\"", 1, MaxImageSide);
        // Number and palette may be missing and then keep their defaults, but a wrong kind of
        // value is refused.
        if (const JsonValue* number = item.field("number"))
            picture.number = whole(*number, which + ": \"number\"", 1, MaxEntryCount);
        if (const JsonValue* palette = item.field("palette"))
            picture.palette = textOf(*palette, "palette");
        atlas.cells.push_back(std::move(cell));
    }
    return atlas;
}

// The path is what gets opened; shownName is only the name the parser's messages use.
SheetAtlas ReadAtlasFile(const std::filesystem::path& path, std::string_view shownName) {
    return ParseAtlas(ReadOrdinaryFile(path, MaxManifestBytes, "an atlas"), shownName);
}

} // namespace dat
