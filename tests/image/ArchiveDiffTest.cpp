/*
 * Builds pairs of small archives, compares them with CompareArchives and checks the reported
 * changes. In the table test each case edits a fresh copy of the same base entries. The edited
 * archive is then compared with the unedited one, and the ArchiveDiff is flattened into one line
 * of text to match against the expected line. Two further tests look at the diff's entry numbers
 * and at the chunk digests directly.
 */
#include "image/ArchiveDiff.h"

#include "RewriteTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace dat::test {
namespace {

// An archive as a list of entries, so that a case can change one of them.
struct Parts {
    std::vector<std::pair<std::string, std::string>> entries;

    // Gives the first entry of that name by reference, so a case can assign to it or change single
    // bytes. The reference dangles once entries grows or shrinks. A name that is missing throws,
    // so a mistyped case cannot pass as "no change".
    std::string& chunk(const std::string& name) {
        for (auto& [entry, bytes] : entries)
            if (entry == name)
                return bytes;
        throw std::runtime_error("no " + name);
    }
    std::string build() const {
        ArchiveBuilder builder;
        for (const auto& [name, bytes] : entries)
            builder.chunk(name, bytes);
        return builder.build();
    }
};

// The cases rely on these positions: 0 is the palette, 1 and 2 are the pictures and 3 is the text.
// The swap, rename and remove cases address entries by place, so a new base entry would change
// what they do.
Parts BaseParts() {
    Parts parts;
    parts.entries = {
        {"p000CPal", PaletteChunk(RampPalette())},
        {"u000RLEi", ImageChunk("u000", "p000", 4, 2, RowsOf(GridOf({{5, 5, 5, 5}, {1, 2, 3, 4}})))},
        {"u001RLEi", ImageChunk("u001", "p000", 2, 2, RowsOf(GridOf({{7, 7}, {8, 8}})))},
        {"txt0TEXT", "TEXT" + BigEndian32(6) + "hello\n"},
    };
    return parts;
}

// One line a change, as the table below spells them.
std::string Summary(const ArchiveDiff& diff, const Document& before, const Document& after) {
    std::string text;
    auto name = [](const Document& doc, int entry) { return doc.EntryNames[static_cast<size_t>(entry)]; };
    for (const EntryChange& change : diff.changes) {
        if (!text.empty())
            text += "; ";
        switch (change.kind) {
        case EntryChange::Kind::Added:
            text += "added " + name(after, change.newEntry);
            break;
        case EntryChange::Kind::Removed:
            text += "removed " + name(before, change.oldEntry);
            break;
        case EntryChange::Kind::Renamed:
            text += "renamed " + name(before, change.oldEntry) + " " + name(after, change.newEntry);
            break;
        case EntryChange::Kind::Picture: {
            text += "picture " + name(before, change.oldEntry);
            const PixelChange& p = change.pixels;
            // The pixel part is left out when no pixel differs, so a change of header fields alone
            // reads "picture u001RLEi palette p000->p001 ..." with no "pixels 0".
            if (p.count > 0)
                text += " pixels " + std::to_string(p.count) + " at " + std::to_string(p.x) + "," +
                        std::to_string(p.y) + " " + std::to_string(p.width) + "x" + std::to_string(p.height);
            for (const HeaderFieldChange& field : change.fields)
                text += " " + field.field + " " + field.before + "->" + field.after;
            break;
        }
        case EntryChange::Kind::Colours:
            text += "palette " + name(before, change.oldEntry) + " colours";
            for (int c : change.colours)
                text += " " + std::to_string(c);
            if (change.otherBytes)
                text += " and more";
            break;
        case EntryChange::Kind::Bytes:
            text += "bytes " + name(before, change.oldEntry);
            break;
        }
    }
    // A change of order belongs to the whole archive, not to one entry, so it comes last, after a
    // separator only if changes precede it.
    if (diff.orderChanged) {
        text += text.empty() ? "order" : "; order";
        for (int entry : diff.moved)
            text += " " + name(after, entry);
    }
    return text;
}

struct DiffCase {
    const char* change;
    std::function<void(Parts&)> make;
    const char* expected;
};

TEST(ArchiveDiff, GivesEachChangeItsOwnLine) {
    const std::vector<DiffCase> cases = {
        {"nothing", [](Parts&) {}, ""},
        {"a pixel edited",
         [](Parts& p) {
             // Only the value 2 in the second row becomes 9. It sits at column 1, row 1 counted
             // from zero, and the expected "2,2" shows that positions are reported counting from
             // one.
             p.chunk("u000RLEi") =
                 ImageChunk("u000", "p000", 4, 2, RowsOf(GridOf({{5, 5, 5, 5}, {1, 9, 3, 4}})));
         },
         "picture u000RLEi pixels 1 at 2,2 1x1"},
        {"the same pixels coded another way",
         [](Parts& p) {
             const std::string rows = EncodeRow(std::vector<uint8_t>{5, 5, 5, 5}, RowEncoding{2, 126, 255}) +
                                      EncodeRow(std::vector<uint8_t>{1, 2, 3, 4}, RowEncoding{2, 126, 255});
             // Guards the case itself: if both codings gave the same bytes, an empty diff would
             // prove nothing about comparing pixels instead of bytes.
             ASSERT_NE(rows, RowsOf(GridOf({{5, 5, 5, 5}, {1, 2, 3, 4}})));
             p.chunk("u000RLEi") = ImageChunk("u000", "p000", 4, 2, rows);
         },
         ""},
        {"header fields",
         [](Parts& p) {
             // The pixels stay the same while the palette name, the second of the four flags and
             // the extra value change. Flags are reported counting from one, hence "flag 2" for
             // index 1.
             p.chunk("u001RLEi") =
                 ImageChunk("u001", "p001", 2, 2, RowsOf(GridOf({{7, 7}, {8, 8}})), {0, 3, 0, 0}, 9);
         },
         "picture u001RLEi palette p000->p001 flag 2 0->3 extra 0->9"},
        {"a picture made wider",
         [](Parts& p) {
             // The old 2 x 2 pixels are kept, and the added third column counts as changed: two
             // pixels, in a box one wide and two high at 3,1.
             p.chunk("u001RLEi") = ImageChunk("u001", "p000", 3, 2, RowsOf(GridOf({{7, 7, 7}, {8, 8, 1}})));
         },
         "picture u001RLEi pixels 2 at 3,1 1x2 width 2->3"},
        {"a palette colour",
         [](Parts& p) {
             // Colours are reported by their index from zero, unlike pixel positions. Changing a
             // single component, as for colour 200, is enough to list it.
             Palette colours = RampPalette();
             colours[7] = {1, 2, 3};
             colours[200][2] = 0;
             p.chunk("p000CPal") = PaletteChunk(colours);
         },
         "palette p000CPal colours 7 200"},
        {"a palette's other bytes", [](Parts& p) { p.chunk("p000CPal")[10] = 'z'; }, "bytes p000CPal"},
        {"an entry added",
         [](Parts& p) {
             p.entries.emplace_back("u002RLEi", ImageChunk("u002", "p000", 1, 1, RowsOf(GridOf({{4}}))));
         },
         "added u002RLEi"},
        {"an entry removed", [](Parts& p) { p.entries.pop_back(); }, "removed txt0TEXT"},
        {"an entry renamed",
         [](Parts& p) {
             // Both the entry name and the name inside the picture's header change, yet this must
             // read as one rename, not as a removal and an addition.
             p.entries[2] = {"u009RLEi", ImageChunk("u009", "p000", 2, 2, RowsOf(GridOf({{7, 7}, {8, 8}})))};
         },
         "renamed u001RLEi u009RLEi"},
        {"entries reordered", [](Parts& p) { std::swap(p.entries[0], p.entries[2]); },
         "order u000RLEi p000CPal"},
        {"an entry added between others",
         [](Parts& p) {
             // An added entry that is not at the end is also listed as moved. The case above that
             // appends u002RLEi expects no order part.
             p.entries.insert(p.entries.begin(), {"snd0WAVE", "WAVE" + BigEndian32(1) + "x"});
         },
         "added snd0WAVE; order snd0WAVE"},
        {"a raw entry changed", [](Parts& p) { p.chunk("txt0TEXT") = "TEXT" + BigEndian32(6) + "howdy\n"; },
         "bytes txt0TEXT"},
        {"a picture that no longer reads as one", [](Parts& p) { p.chunk("u000RLEi").resize(30); },
         "bytes u000RLEi"},
    };
    const RewriteArchive before(BaseParts().build(), "OLD.DAT");
    for (const DiffCase& item : cases) {
        // A fresh copy for each case keeps one case's edit out of the next.
        Parts parts = BaseParts();
        item.make(parts);
        const RewriteArchive after(parts.build(), "NEW.DAT");
        const ArchiveDiff diff = CompareArchives(before.doc, before.archive, after.doc, after.archive);
        EXPECT_EQ(Summary(diff, before.doc, after.doc), item.expected) << item.change;
        // empty() has to agree with the text, so that a change cannot go unprinted and an
        // unchanged archive cannot count as changed.
        EXPECT_EQ(diff.empty(), std::string(item.expected).empty()) << item.change;
    }
}

// Two entries of one name pair up in order; only the second one's change shows.
TEST(ArchiveDiff, PairsEntriesOfOneNameInOrder) {
    Parts parts = BaseParts();
    // The base already holds a txt0TEXT as entry 3, so this second one is entry 4, the number
    // expected on both sides below.
    parts.entries.emplace_back("txt0TEXT", "TEXT" + BigEndian32(3) + "abc");
    const RewriteArchive before(parts.build(), "OLD.DAT");
    parts.entries.back().second = "TEXT" + BigEndian32(3) + "abd";
    const RewriteArchive after(parts.build(), "NEW.DAT");
    const ArchiveDiff diff = CompareArchives(before.doc, before.archive, after.doc, after.archive);
    ASSERT_EQ(diff.changes.size(), 1u);
    EXPECT_EQ(diff.changes[0].oldEntry, 4);
    EXPECT_EQ(diff.changes[0].newEntry, 4);
    EXPECT_FALSE(diff.orderChanged);
}

TEST(ArchiveDiff, RenamedPictureKeepsItsDigestUnderAnyName) {
    const RewriteArchive archive(BaseParts().build());
    const RewriteArchive renamed(
        ArchiveBuilder()
            .chunk("u009RLEi", ImageChunk("u009", "p000", 2, 2, RowsOf(GridOf({{7, 7}, {8, 8}}))))
            .build(),
        "B.DAT");
    // With true as the last argument the digest ignores the picture's own name, so u001 and u009
    // with the same pixels agree. Without it the names in the headers make the digests differ.
    EXPECT_EQ(ChunkDigest(archive.archive, archive.entry(2), true),
              ChunkDigest(renamed.archive, renamed.entry(0), true));
    EXPECT_NE(ChunkDigest(archive.archive, archive.entry(2)), ChunkDigest(renamed.archive, renamed.entry(0)));
}

} // namespace
} // namespace dat::test
