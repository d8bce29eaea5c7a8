// The entry actions on a selection given by a function: each write one undo step that gives
// the file back byte for byte, refusals one message with nothing written.
#include "EditorFixture.h"

#include "archive/Format.h"
#include "image/ImageHeader.h"
#include "image/RawEntries.h"
#include "ui/EditorDocument.h"
#include "ui/EntryActions.h"

#include <QAction>
#include <QListWidget>
#include <QSignalSpy>

#include <map>
#include <optional>

#include <unistd.h>

namespace dat::test {
namespace {

using View = EditorDocument::View;

// A whole chunk: the tag, the text's length and the text. The 9 is the length of "some text" and
// must change with it.
const std::string NoteChunk = "TEXT" + BigEndian32(9) + "some text";

// Made before the document and the actions, which need it.
struct WithApplication {
    // Bases are constructed before members, so as a base class this runs ahead of the fixture's
    // document and actions. A call in the fixture's constructor body would come after them.
    WithApplication() { TestApplication(); }
};

class EntryActionsTest : public ::testing::Test, WithApplication {
protected:
    EntryActionsTest() {
        ArchiveBuilder archive;
        archive.palette("pal0", RampPalette());                                              // 0
        archive.palette("pal1", RampPalette());                                              // 1
        archive.image("u000", "pal0", 2, 2, EncodedRows(2, 2, [](int, int) { return 10; })); // 2
        archive.image("u001", "pal0", 2, 2, EncodedRows(2, 2, [](int, int) { return 11; })); // 3
        archive.chunk("noteTEXT", NoteChunk);                                                // 4
        archive.image("u002", "pal0", 3, 1, EncodedRows(3, 1, [](int, int) { return 12; })); // 5
        archivePath = folder / "ART.DAT";
        archive.writeTo(archivePath);
        // An EXPECT, since the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_EQ(document.open(archivePath), "");
        prompts.message = [this](const QString& text) { messages.push_back(text); };
        QObject::connect(&actions, &EntryActions::statusMessage,
                         [this](const QString& text) { status = text; });
    }

    // The actions read the selection through a function and are not told when it changes, so
    // updateEnabled must follow each change; a disabled action would ignore trigger().
    void select(std::vector<int> entries) {
        selected = std::move(entries);
        actions.updateEnabled();
    }
    void answerText(const QString& text) {
        // Whatever title and initial text the action passes are ignored. Tests that check the
        // suggestion set a function of their own.
        prompts.text = [text](const QString&, const QString&) { return std::optional(text); };
    }
    void answerFile(const std::filesystem::path& path) {
        prompts.file = [path](const QString&, const QString&) {
            return QString::fromStdString(path.string());
        };
    }
    QAction* action(const char* name) const {
        for (QAction* each : actions.actions())
            if (each->objectName() == name)
                return each;
        ADD_FAILURE() << name;
        return nullptr;
    }
    const Document& doc() const { return document.tables(); }
    std::string chunkOf(int entry) const {
        return EntryChunkBytes(doc(), document.archiveFile(), entry, "ART.DAT");
    }
    // Each entry's chunk, by name.
    std::map<std::string, std::string> chunks() const {
        // Keyed by name, two results compare equal when the entries only changed places in the
        // index. It needs distinct names, since a second entry of the same name would replace the
        // first.
        std::map<std::string, std::string> byName;
        for (int i = 0; i < doc().EntryCount; ++i)
            byName[doc().EntryNames[static_cast<size_t>(i)]] = chunkOf(i);
        return byName;
    }
    std::string paletteFieldOf(int entry) const {
        // Read from the archive file and not from the document's tables, so this shows what was
        // really written.
        return ReadImageHeader(document.archiveFile(), doc().IndexTable[static_cast<size_t>(entry)].offset)
            .palette;
    }
    // Undoing the one step gives the file back as it was, and redoing it gives it the write again.
    void expectOneStepUndoneByteForByte(const std::string& before, const QString& stepText) {
        // Must be called right after the first write of a test, as it expects a single step on the
        // stack. It ends with a redo, so the archive is left as the action wrote it and the test
        // can go on from there.
        ASSERT_EQ(document.undoStack().count(), 1);
        EXPECT_EQ(document.undoStack().undoText(), stepText);
        const std::string after = ReadWholeFile(archivePath);
        document.undo();
        EXPECT_EQ(ReadWholeFile(archivePath), before);
        document.redo();
        EXPECT_EQ(ReadWholeFile(archivePath), after);
    }

    TempFolder folder;
    std::filesystem::path archivePath;
    TestPrompts prompts;
    EditorDocument document;
    std::vector<int> selected;
    // Declared after the document, the prompts and the selection, which must exist before the
    // actions that use them.
    EntryActions actions{document, prompts, [this] { return selected; }};
    std::vector<QString> messages;
    QString status;
};

TEST_F(EntryActionsTest, WhatIsOfferedFollowsTheSelection) {
    QStringList names;
    for (const QAction* each : actions.actions())
        names << each->objectName();
    EXPECT_EQ(names, QStringList({"addPictureAction", "renameEntryAction", "deleteEntryAction",
                                  "changeEntriesPaletteAction", "duplicateEntryAction", "exportRawAction",
                                  "replaceRawAction"}));
    EXPECT_EQ(action("deleteEntryAction")->shortcut(), QKeySequence(QKeySequence::Delete));
    // The key works only while the focus is in the widget that holds the action or in a child of
    // it, so Delete elsewhere in the window is not taken.
    EXPECT_EQ(action("deleteEntryAction")->shortcutContext(), Qt::WidgetWithChildrenShortcut);

    struct Case {
        std::vector<int> selection;
        QStringList enabled;
    };
    const QStringList single = {"addPictureAction",     "renameEntryAction", "deleteEntryAction",
                                "duplicateEntryAction", "exportRawAction",   "replaceRawAction"};
    // Rename, duplicate, export and replace need exactly one entry; delete takes one or more;
    // changing the palette needs at least one picture, whatever else is selected. In the last case
    // 99 and -1 are dropped, and entry 4 counts as a single selection.
    const Case cases[] = {
        {{}, {"addPictureAction"}},
        {{4}, single}, // a text has no palette
        {{2}, QStringList(single) << "changeEntriesPaletteAction"},
        {{2, 4}, {"addPictureAction", "deleteEntryAction", "changeEntriesPaletteAction"}},
        {{4, 99, -1}, single}, // numbers outside the index are no selection
    };
    for (const Case& c : cases) {
        select(c.selection);
        QStringList enabled;
        for (const QAction* each : actions.actions())
            if (each->isEnabled())
                enabled << each->objectName();
        // The order of the actions was checked above, so both lists are sorted and only the set is
        // compared here.
        enabled.sort();
        QStringList expected = c.enabled;
        expected.sort();
        EXPECT_EQ(enabled, expected) << ::testing::PrintToString(c.selection);
    }
}

TEST_F(EntryActionsTest, DeleteOfASelectionIsOneRewriteAndOneStep) {
    document.showEntry(View::Secondary, 3, 1);
    const std::string before = ReadWholeFile(archivePath);
    QSignalSpy written(&document, &EditorDocument::archiveWritten);
    // Given out of order on purpose: deleting one by one by these numbers would hit the wrong
    // entries once the index had shrunk.
    select({5, 2, 4});
    action("deleteEntryAction")->trigger();
    // The text after << is evaluated only when the check fails, that is when there is a message,
    // so front() is not called on an empty list.
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    EXPECT_EQ(doc().EntryNames, (std::vector<std::string>{"pal0CPal", "pal1CPal", "u001RLEi"}));
    // One write for three entries, not one for each.
    EXPECT_EQ(written.count(), 1);
    // Of the deleted entries only 2 comes before entry 3, so the entry shown moves down by one.
    EXPECT_EQ(document.shownEntry(View::Secondary), 2); // the view's entry is renumbered
    EXPECT_TRUE(status.startsWith("Deleted 3 entries from ")) << status.toStdString();
    expectOneStepUndoneByteForByte(before, "Delete 3 entries");
}

TEST_F(EntryActionsTest, ChangePaletteSetsEveryPictureOfTheSelectionInOneStep) {
    const std::string before = ReadWholeFile(archivePath);
    QSignalSpy changed(&document, &EditorDocument::paletteChanged);
    select({2, 4, 5}); // the text is passed over
    // A list without a current row reports -1, so -2 tells that the dialog was never opened.
    int shownFirst = -2;
    int offered = 0;
    prompts.ownDialog = [&](QDialog& dialog) {
        auto* list = dialog.findChild<QListWidget*>("paletteChoiceList");
        shownFirst = list->currentRow();
        offered = list->count();
        return QDialog::Rejected;
    };
    action("changeEntriesPaletteAction")->trigger();
    // Row 0 is pal0, which entry 2 names in its header.
    EXPECT_EQ(shownFirst, 0); // the palette the first picture uses
    EXPECT_EQ(offered, 2);
    EXPECT_EQ(ReadWholeFile(archivePath), before) << "Cancel changes nothing";

    prompts.ownDialog = [](QDialog& dialog) {
        dialog.findChild<QListWidget*>("paletteChoiceList")->setCurrentRow(1);
        return QDialog::Accepted;
    };
    action("changeEntriesPaletteAction")->trigger();
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    EXPECT_EQ(paletteFieldOf(2), "pal1");
    EXPECT_EQ(paletteFieldOf(5), "pal1");
    // Entry 3 uses the same old palette but was not selected, so it must keep it.
    EXPECT_EQ(paletteFieldOf(3), "pal0");
    // Sent once for each of the two pictures changed, although both belong to one undo step.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(status.startsWith("2 pictures now use the palette pal1CPal, written into "))
        << status.toStdString();
    expectOneStepUndoneByteForByte(before, "Change the palette of 2 pictures");
}

TEST_F(EntryActionsTest, DuplicateAddsACopyAndKeepsEveryChunk) {
    const std::string before = ReadWholeFile(archivePath);
    const std::map<std::string, std::string> chunksBefore = chunks();
    select({3});
    QString suggested;
    prompts.text = [&](const QString&, const QString& initial) {
        suggested = initial;
        return std::optional<QString>("d001");
    };
    action("duplicateEntryAction")->trigger();
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    // The names u000 to u002 are taken, so the next free one is suggested.
    EXPECT_EQ(suggested, "u003");
    ASSERT_EQ(doc().EntryCount, 7);
    EXPECT_EQ(doc().EntryNames[6], "d001RLEi");
    std::map<std::string, std::string> chunksAfter = chunks();
    // The copy is not byte for byte the original, because a picture's header carries its own name.
    // DuplicatedChunk gives the original chunk under the new name.
    EXPECT_EQ(chunksAfter["d001RLEi"], DuplicatedChunk(chunksBefore.at("u001RLEi"), "d001RLEi"));
    // With the copy taken out, the rest must equal what was there before, which shows that adding
    // it changed no other chunk.
    chunksAfter.erase("d001RLEi");
    EXPECT_EQ(chunksAfter, chunksBefore);
    EXPECT_TRUE(status.startsWith("Duplicated u001RLEi as d001RLEi in ")) << status.toStdString();
    expectOneStepUndoneByteForByte(before, "Duplicate u001RLEi as d001RLEi");
}

TEST_F(EntryActionsTest, MoveChangesOnlyTheIndex) {
    document.showEntry(View::Secondary, 2, 1);
    const std::string before = ReadWholeFile(archivePath);
    const std::map<std::string, std::string> chunksBefore = chunks();
    // IndexPos counts from 1, so one less is the number of bytes in front of the index.
    const auto indexAt = static_cast<size_t>(doc().IndexPos - 1);
    // The entries are given as 5, 3 but keep their index order when moved: the new order is the
    // old 3, 5, 0, 1, 2, 4. Entry 2, shown in the secondary view, thus becomes 4.
    actions.moveEntries({5, 3}, 0);
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    EXPECT_EQ(doc().EntryNames, (std::vector<std::string>{"u001RLEi", "u002RLEi", "pal0CPal", "pal1CPal",
                                                          "u000RLEi", "noteTEXT"}));
    EXPECT_EQ(chunks(), chunksBefore);
    const std::string after = ReadWholeFile(archivePath);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.substr(0, indexAt), before.substr(0, indexAt)) << "every chunk stays where it is";
    EXPECT_EQ(document.shownEntry(View::Secondary), 4);
    EXPECT_TRUE(status.startsWith("Moved 2 entries before pal0CPal in ")) << status.toStdString();
    expectOneStepUndoneByteForByte(before, "Move 2 entries");

    // Where they are already: no write, no step, no status line.
    status.clear();
    // Entries 0 and 1 already stand right before entry 2. The one step still counted is the move
    // from above, which the helper has redone.
    actions.moveEntries({0, 1}, 2);
    EXPECT_EQ(document.undoStack().count(), 1);
    EXPECT_TRUE(status.isEmpty()) << status.toStdString();
}

TEST_F(EntryActionsTest, ReplaceRawPutsTheFileInPlaceOfTheChunk) {
    // The new chunk is entry 5's 3 x 1 picture, renamed because a chunk whose header names another
    // picture is refused.
    const std::string before = ReadWholeFile(archivePath);
    // u000's picture under u001's header name: another length, so what follows moves.
    const std::string replacement = DuplicatedChunk(chunkOf(5), "u001RLEi");
    const std::filesystem::path file = folder / "new.bin";
    WriteWholeFile(file, replacement);
    answerFile(file);
    select({3});
    action("replaceRawAction")->trigger();
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    EXPECT_EQ(chunkOf(3), replacement);
    EXPECT_EQ(chunkOf(4), NoteChunk); // the next chunk moved whole
    EXPECT_TRUE(
        status.startsWith("Replaced the chunk of u001RLEi with " + QString::fromStdString(file.string())))
        << status.toStdString();
    expectOneStepUndoneByteForByte(before, "Replace the chunk of u001RLEi with new.bin");
}

TEST_F(EntryActionsTest, ReplaceRawOfAPaletteAnnouncesItsNewColoursAndItsUndoTheOld) {
    Palette colours = RampPalette();
    // A single colour that differs from the ramp is enough to tell the new palette from the old in
    // both directions.
    colours[8] = {1, 2, 3};
    const std::filesystem::path file = folder / "pal.bin";
    WriteWholeFile(file, PaletteChunk(colours));
    answerFile(file);
    select({1});
    QSignalSpy announced(&document, &EditorDocument::paletteColoursChanged);
    action("replaceRawAction")->trigger();
    ASSERT_TRUE(messages.empty()) << messages.front().toStdString();
    EXPECT_EQ(document.tables().PaletteRGB[1][8], (Rgb{1, 2, 3}));
    // The spy holds one argument list for each signal, so this looks for one announcement of
    // palette 1 and allows others beside it.
    EXPECT_TRUE(announced.contains(QList<QVariant>{1}));
    // Cleared so that the check after the undo cannot be met by the announcement of the
    // replacement.
    announced.clear();
    document.undo();
    EXPECT_EQ(document.tables().PaletteRGB[1][8], RampPalette()[8]);
    EXPECT_TRUE(announced.contains(QList<QVariant>{1}));
}

// Each refusal is one message, and the archive and the undo stack are as they were.
TEST_F(EntryActionsTest, RefusedEditsSayWhyAndWriteNothing) {
    struct Refusal {
        const char* what;
        int entry;
        const char* action;
        std::string chunk; // for Replace raw
        const char* typed; // for Duplicate
        const char* says;
    };
    // The replacements fail on the tag, on the name in the header or on reading the picture. The
    // typed names are completed with the entry's type first: "u000" becomes the existing u000RLEi,
    // and "d01" becomes d01TEXT, one character short of eight, while "d001TEXT" is already
    // complete but would turn a picture into a text.
    const Refusal refusals[] = {
        {"a palette for a picture", 3, "replaceRawAction", PaletteChunk(RampPalette()), "",
         "the chunk's tag is \"CPal\""},
        {"a picture for a text", 4, "replaceRawAction", chunkOf(3), "", "the chunk's tag is \"RLEi\""},
        {"a picture of another name", 3, "replaceRawAction", chunkOf(2), "",
         "the picture's header names \"u000\""},
        {"a picture that does not read", 3, "replaceRawAction", chunkOf(3).substr(0, 24), "",
         "does not read as a picture"},
        {"a copy under a taken name", 3, "duplicateEntryAction", "", "u000", "is taken"},
        {"a copy of another type", 3, "duplicateEntryAction", "", "d001TEXT", "keeps its type"},
        {"a copy's name too short", 4, "duplicateEntryAction", "", "d01",
         "\"d01TEXT\" is not an entry name (7 characters"},
    };
    const std::string before = ReadWholeFile(archivePath);
    const std::filesystem::path file = folder / "chunk.bin";
    answerFile(file);
    for (const Refusal& refusal : refusals) {
        messages.clear();
        // Both answers are prepared for each case, though an action asks for only one of them; the
        // field for the other is left empty in the table.
        WriteWholeFile(file, refusal.chunk);
        answerText(refusal.typed);
        select({refusal.entry});
        action(refusal.action)->trigger();
        // Exactly one message, so a refusal neither passes in silence nor is reported twice. The
        // ASSERT also guards the access to messages[0].
        ASSERT_EQ(messages.size(), 1u) << refusal.what;
        EXPECT_TRUE(messages[0].contains(refusal.says)) << refusal.what << ": " << messages[0].toStdString();
        EXPECT_EQ(ReadWholeFile(archivePath), before) << refusal.what;
        EXPECT_EQ(document.undoStack().count(), 0) << refusal.what;
    }
}

TEST_F(EntryActionsTest, ExportRawWritesTheChunkAsItIsAndNeverOverTheArchive) {
    const std::string before = ReadWholeFile(archivePath);
    select({4});
    const std::filesystem::path out = folder / "out" / "note.bin";
    // The chosen target lies in another folder than the suggestion, which shows that the answer is
    // used and not the suggested path.
    std::filesystem::create_directory(out.parent_path());
    QString suggested;
    prompts.file = [&](const QString&, const QString& initial) {
        suggested = initial;
        return QString::fromStdString(out.string());
    };
    action("exportRawAction")->trigger();
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    EXPECT_EQ(suggested.toStdString(), (folder / "noteTEXT.bin").string()); // beside the archive
    // The tag and the length are part of the export, not just the text.
    EXPECT_EQ(ReadWholeFile(out), NoteChunk);
    EXPECT_EQ(status, "Exported the chunk of noteTEXT as " + QString::fromStdString(out.string()));

    const std::filesystem::path link = folder / "link.DAT";
    // A hard link is a second path to the same file. Comparing paths would not recognise it, yet
    // writing through it would overwrite the archive.
    ASSERT_EQ(::link(archivePath.c_str(), link.c_str()), 0);
    for (const std::filesystem::path& target : {archivePath, link}) {
        messages.clear();
        answerFile(target);
        action("exportRawAction")->trigger();
        ASSERT_EQ(messages.size(), 1u) << target;
        EXPECT_TRUE(messages[0].contains("an export never replaces the archive"))
            << messages[0].toStdString();
        EXPECT_EQ(ReadWholeFile(archivePath), before) << target;
    }
    EXPECT_EQ(document.undoStack().count(), 0);
}

} // namespace
} // namespace dat::test
