/*
 * Names the exported files, writes the manifests that describe them and reads the picture manifest
 * back. Export calls next and DescribeExportedPicture for each picture, then hands the collected
 * list to ManifestText. Import goes through ReadManifestFile and ParseManifest, which check kinds
 * and ranges but know nothing of the archive; ManifestEntry then ties each record to an entry of
 * the document.
 */
#include "exchange/ExportManifest.h"

#include "exchange/ExchangeText.h"
#include "exchange/JsonReader.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "bitmap/PictureFileBytes.h"
#include "bitmap/StoredBitmapName.h"
#include "host/DatError.h"
#include "image/ImageHeader.h"

namespace dat {

// With the extension ".bmp", three entries whose base name is "a" give a.bmp, a-2.bmp and a-3.bmp.
// Each candidate is looked up in used_, so if an entry of base name "a-2" came earlier, the second
// "a" moves on to a-3.bmp. The answer depends on all earlier calls, so import must make the same
// calls in the same order to arrive at the same names.
std::string ExportFileNames::next(std::string_view entryName) {
    const std::string base = StoredBitmapBaseName(entryName);
    std::string name = base + extension_;
    for (int copy = 2; used_.count(name); ++copy)
        name = base + "-" + std::to_string(copy) + extension_;
    used_.insert(name);
    return name;
}

// Call it straight after the entry is drawn: the palette comes from source.shownPalette, which the
// next picture drawn may change. A shown palette outside the document's list leaves the name
// empty, which import takes as no palette given. The size and flags are read again from the header
// in the archive, so zoom does not affect them.
ManifestPicture DescribeExportedPicture(const ExportSource& source, int entry, const std::string& file) {
    const Document& doc = source.doc;
    const ImageHeader header = ReadImageHeader(source.channel, doc.IndexTable[entry].offset);
    ManifestPicture picture;
    picture.number = entry + 1; // as dat-tool lists the entries
    picture.name = doc.EntryNames[entry];
    picture.file = file;
    if (source.shownPalette >= 0 && source.shownPalette < doc.PaletteCount)
        picture.palette = doc.PaletteNames[static_cast<size_t>(source.shownPalette)];
    picture.width = header.width;
    picture.height = header.height;
    for (size_t i = 0; i < 4; ++i)
        picture.flags[i] = header.flags[i];
    return picture;
}

std::string ManifestText(std::string_view archiveName, int zoom,
                         const std::vector<ManifestPicture>& pictures) {
    std::string text = "{\"archive\": \"" + JsonText(archiveName) + "\", \"zoom\": " + std::to_string(zoom) +
                       ", \"pictures\": [\n";
    for (size_t i = 0; i < pictures.size(); ++i) {
        const ManifestPicture& picture = pictures[i];
        text += "  {\"number\": " + std::to_string(picture.number) + ", \"name\": \"" +
                JsonText(picture.name) + "\", \"file\": \"" + JsonText(picture.file) + "\", \"palette\": \"" +
                JsonText(picture.palette) + "\", \"width\": " + std::to_string(picture.width) +
                ", \"height\": " + std::to_string(picture.height) + ", \"flags\": [";
        for (size_t f = 0; f < 4; ++f)
            text += (f ? ", " : "") + std::to_string(picture.flags[f]);
        // Closes the flags list and the object; JSON allows no comma after the last item.
        text += i + 1 < pictures.size() ? "]},\n" : "]}\n";
    }
    return text + "]}\n";
}

std::string RawManifestText(std::string_view archiveName, const std::vector<ManifestChunk>& chunks) {
    std::string text = "{\"archive\": \"" + JsonText(archiveName) + "\", \"entries\": [\n";
    for (size_t i = 0; i < chunks.size(); ++i) {
        const ManifestChunk& chunk = chunks[i];
        const std::string_view name = chunk.name;
        // The type is the last four bytes of the name: "u001RLEi" gives "RLEi". A name shorter
        // than four bytes is taken whole, since the subtraction would otherwise wrap round and
        // substr would throw.
        const std::string_view type = name.substr(name.size() >= 4 ? name.size() - 4 : 0);
        text += "  {\"number\": " + std::to_string(chunk.number) + ", \"name\": \"" + JsonText(name) +
                "\", \"type\": \"" + JsonText(type) + "\", \"file\": \"" + JsonText(chunk.file) +
                "\", \"offset\": " + std::to_string(chunk.offset) +
                ", \"length\": " + std::to_string(chunk.length);
        text += i + 1 < chunks.size() ? "},\n" : "}\n";
    }
    return text + "]}\n";
}

Manifest ParseManifest(std::string_view text, std::string_view fileName) {
    // A manifest has some thirteen values a picture; more than this many are no manifest,
    // and would only take memory.
    constexpr int MaxValues = 16 * (MaxEntryCount + 1);
    const JsonValue root = ParseJson(text, fileName, "a manifest export-all writes", MaxValues);
    const std::string where(fileName);
    // Builds the error without throwing it, so each check shows its own throw.
    auto fault = [&](const std::string& why) { return DatError(where + ": " + why); };
    // A root that is not an object and an object without the list end in the same message.
    const JsonValue* list = root.kind == JsonValue::Kind::Object ? root.field("pictures") : nullptr;
    if (!list || list->kind != JsonValue::Kind::Array)
        throw fault("the manifest has no \"pictures\" list");
    Manifest manifest;
    if (const JsonValue* zoom = root.field("zoom")) {
        if (zoom->kind != JsonValue::Kind::Number || !zoom->wholeNumber || zoom->number < 1 ||
            zoom->number > MaxZoom)
            throw fault("\"zoom\" must be a whole number from 1 to " + std::to_string(MaxZoom));
        manifest.zoom = static_cast<int>(zoom->number);
    }
    std::vector<ManifestPicture>& pictures = manifest.pictures;
    for (size_t i = 0; i < list->items.size(); ++i) {
        const JsonValue& item = list->items[i];
        const std::string which = "picture " + std::to_string(i + 1) + " of the manifest";
        if (item.kind != JsonValue::Kind::Object)
            throw fault(which + " is not an object");
        // A field may be left out only when it is not required, and then reads as empty text. One
        // that is present with another kind of value is refused either way.
        auto textField = [&](const char* key, bool required) {
            const JsonValue* value = item.field(key);
            if (!value && !required)
                return std::string();
            if (!value || value->kind != JsonValue::Kind::String)
                throw fault(which + " has no \"" + key + "\" text");
            return value->text;
        };
        // The range is checked before the cast, so the value always fits an int.
        auto whole = [&](const JsonValue* value, const std::string& what, int64_t first, int64_t last) {
            if (value->kind != JsonValue::Kind::Number || !value->wholeNumber || value->number < first ||
                value->number > last)
                throw fault(which + ": \"" + what + "\" must be a whole number from " +
                            std::to_string(first) + " to " + std::to_string(last));
            return static_cast<int>(value->number);
        };
        ManifestPicture picture;
        picture.name = textField("name", true);
        picture.file = textField("file", true);
        picture.palette = textField("palette", false);
        // When left out, number stays 0, which no entry has, and ManifestEntry goes by the name
        // alone.
        if (const JsonValue* number = item.field("number"))
            picture.number = whole(number, "number", 1, 32767);
        if (const JsonValue* width = item.field("width"))
            picture.width = whole(width, "width", 0, 65535);
        if (const JsonValue* height = item.field("height"))
            picture.height = whole(height, "height", 0, 65535);
        if (const JsonValue* flags = item.field("flags")) {
            // Exactly four are demanded, as the loop below reads four items without looking at the
            // size.
            if (flags->kind != JsonValue::Kind::Array || flags->items.size() != 4)
                throw fault(which + ": \"flags\" must be a list of four numbers");
            for (size_t f = 0; f < 4; ++f)
                picture.flags[f] = whole(&flags->items[f], "flags", 0, 255);
        }
        pictures.push_back(std::move(picture));
    }
    return manifest;
}

// The number counts only while the entry there still has the recorded name, so a manifest stays
// usable after entries have moved. If entry 5 now has another name, the search starts from the
// front and passes over the entries in used, which lets several pictures of one name go to
// different entries. The numbered case does not consult used: two records with the same number and
// name get the same entry, and the caller has to settle that.
int ManifestEntry(const Document& doc, const ManifestPicture& picture, const std::set<int>& used) {
    if (picture.number >= 1 && picture.number <= doc.EntryCount &&
        doc.EntryNames[static_cast<size_t>(picture.number - 1)] == picture.name)
        return picture.number - 1;
    for (int i = 0; i < doc.EntryCount; ++i)
        if (doc.EntryNames[i] == picture.name && !used.count(i))
            return i;
    return NoEntry;
}

// The size limit applies to the read itself, ahead of the limit on values in the parser.
Manifest ReadManifestFile(const std::filesystem::path& path, std::string_view shownName) {
    return ParseManifest(ReadOrdinaryFile(path, MaxManifestBytes, "a manifest"), shownName);
}

} // namespace dat
