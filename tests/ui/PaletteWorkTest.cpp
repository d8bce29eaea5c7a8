// The Palette menu and View > "Cycle colours...": what reaches the archive, what the views
// show, and that each write is one undo step that gives the file back byte for byte.
#include "EditorFixture.h"

#include "support/PaletteWorkArchive.h"
#include "ui/palette/PaletteWork.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QUndoStack>

#include <functional>
#include <map>

namespace dat::test {
namespace {

using View = EditorDocument::View;

// Each test drives the real main window: it triggers a menu item by its object name, answers
// through prompts, then compares the file on disk, the pixels of the views and the undo count with
// what they were before.
class PaletteWorkTest : public EditorTest {
protected:
    void SetUp() override { openWorkArchive(WorkArchive()); }

    // Starts again from nothing: the file is overwritten and a new window replaces the old one, so
    // the undo stack is empty again. Tests with several cases call it once per case for this
    // reason.
    void openWorkArchive(const std::string& bytes) {
        archivePath = folder / "ART.DAT";
        WriteWholeFile(archivePath, bytes);
        form = std::make_unique<MainWindow>(TestSettings(folder.path()), prompts);
        ASSERT_TRUE(form->openArchive(archivePath.string()));
        loadPrimary("u000");
        loadSecondary("u000");
        form->currentColour().set(3, 0); // a colour of p000
    }

    // Runs the menu item, answering its dialog with fill (which sets its boxes) and OK.
    void runWithDialog(const char* action, const std::function<void(QDialog&)>& fill) {
        // The window already exists when this answer is set, so the answer has to be in place
        // before the item is triggered. It stays installed afterwards, which is why fill is
        // captured by value.
        prompts.ownDialog = [fill](QDialog& dialog) {
            fill(dialog);
            return QDialog::Accepted;
        };
        trigger(action);
    }
    void trigger(const char* action) {
        auto* item = form->findChild<QAction*>(action);
        // ASSERT_NE leaves only this helper, which prevents the null dereference below; the
        // calling test goes on.
        ASSERT_NE(item, nullptr) << action;
        item->trigger();
    }
    template <typename Widget> static Widget* field(QDialog& dialog, const char* name) {
        auto* found = dialog.findChild<Widget*>(name);
        // ASSERT_NE cannot be used in a function that returns a value, so a missing widget is
        // reported here and null still goes back to the caller.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static void setBox(QDialog& dialog, const char* name, int value) {
        // QSpinBox clamps a value to its range without a word, so a number outside the box's
        // limits would test a different colour.
        field<QSpinBox>(dialog, name)->setValue(value);
    }

    // Read from disk on each call, so comparisons are about what was written and not about the
    // tables the editor holds in memory.
    std::string bytes() const { return ReadWholeFile(archivePath); }
    int undoSteps() { return form->document().undoStack().count(); }
    // Undoes the last step and checks that the file is original again; redoes it and checks
    // that it is what the step wrote.
    void expectUndoByteForByte(const std::string& original) {
        // Has to be taken before the undo, as it is what the redo is compared with.
        const std::string written = bytes();
        ASSERT_TRUE(form->document().undo());
        // EXPECT_TRUE over == keeps a failure short; EXPECT_EQ would print both archives.
        EXPECT_TRUE(bytes() == original) << "undo gives the file back byte for byte";
        // The step is left redone, so a caller that wants the original state afterwards has to
        // undo once more.
        ASSERT_TRUE(form->document().redo());
        EXPECT_TRUE(bytes() == written);
    }
    // Image coordinates start at 0, while the pixel grids count from 1: primaryDrawn(0, 0) shows
    // the cell primaryPixels().at(1, 1).
    QRgb primaryDrawn(int x, int y) const { return form->controls().primaryView->image().pixel(x, y); }
};

TEST_F(PaletteWorkTest, WithoutAnArchiveEachItemSaysSoAndAsksNothing) {
    // Replaces the window that SetUp opened the archive in, so this one has no archive.
    form = std::make_unique<MainWindow>(TestSettings(folder.path()), prompts);
    for (const char* action :
         {"swapColoursAction", "moveColourAction", "sortColoursAction", "mergeColoursAction",
          "duplicatePaletteAction", "newPaletteFromFileAction", "gradientAction", "colourUsageAction"}) {
        SCOPED_TRACE(action);
        messages.clear();
        trigger(action); // the prompts fail the test for any dialog
        // The messages are cleared for each item, so the count is that item's own, and the
        // assertion guards messages[0] below.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].startsWith("No archive is open")) << messages[0].toStdString();
    }
}

// The file has to change while Looks stays equal: the palette's entries change places and the
// pixels are renumbered to match. Comparing only the looks would also pass for a command that did
// nothing, hence the check that the bytes differ.
TEST_F(PaletteWorkTest, ReordersWithRemapKeepEveryLookInOneStepThatUndoesByteForByte) {
    struct Case {
        const char* action;
        std::function<void(QDialog&)> fill;
    };
    // Each case must renumber at least one of the first three cells in the top row of u000, or the
    // EXPECT_NE on the secondary cells fails.
    const Case cases[] = {
        {"swapColoursAction",
         [](QDialog& d) {
             setBox(d, "firstColourBox", 3);
             setBox(d, "secondColourBox", 7);
         }},
        {"moveColourAction",
         [](QDialog& d) {
             setBox(d, "fromColourBox", 22);
             setBox(d, "toColourBox", 2);
         }},
        {"sortColoursAction",
         [](QDialog& d) {
             setBox(d, "sortFirstBox", 0);
             setBox(d, "sortLastBox", 255);
             auto* key = field<QComboBox>(d, "sortKeyBox");
             key->setCurrentIndex(key->findText("Hue"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        openWorkArchive(WorkArchive());
        const std::string original = bytes();
        const auto looks = Looks(archivePath);
        const std::string otherPicture = ArchiveOnDisk(archivePath).chunk("v000RLEi");
        const QRgb drawn = primaryDrawn(0, 0);
        // A copy of the first three cells of row 1, since the same cells are read again after the
        // command and after the undo.
        const std::vector<uint8_t> secondaryCells(secondaryPixels().row(1), secondaryPixels().row(1) + 3);

        runWithDialog(c.action, c.fill);
        EXPECT_EQ(undoSteps(), 1);
        EXPECT_TRUE(bytes() != original);
        EXPECT_EQ(Looks(archivePath), looks);
        EXPECT_TRUE(ArchiveOnDisk(archivePath).chunk("v000RLEi") == otherPicture) << "p001's picture";
        EXPECT_EQ(primaryDrawn(0, 0), drawn) << "the primary view redrawn in the new palette";
        EXPECT_NE(std::vector<uint8_t>(secondaryPixels().row(1), secondaryPixels().row(1) + 3),
                  secondaryCells)
            << "the secondary picture's cells follow the palette";
        // The renumbered cells in the secondary view must not count as an unsaved edit.
        EXPECT_FALSE(form->document().isModified());
        expectUndoByteForByte(original);
        // The helper ended with a redo, so this undo is what brings the old cell numbers back into
        // the view.
        form->document().undo();
        EXPECT_EQ(std::vector<uint8_t>(secondaryPixels().row(1), secondaryPixels().row(1) + 3),
                  secondaryCells);
    }
}

TEST_F(PaletteWorkTest, ASwapWithoutRemapChangesThePalettesBytesOnly) {
    const std::string original = bytes();
    runWithDialog("swapColoursAction", [](QDialog& d) {
        setBox(d, "firstColourBox", 3);
        setBox(d, "secondColourBox", 7);
        field<QCheckBox>(d, "remapCheck")->setChecked(false);
    });
    std::string expected = original;
    // Records are 8 bytes, so colour 3 starts 24 bytes into them and colour 7 starts 56 bytes in.
    // Both replacements copy from original; taking the second from expected would copy colour 7
    // back onto itself.
    expected.replace(WorkPaletteRecords + 8 * 3, 8, original.substr(WorkPaletteRecords + 8 * 7, 8));
    expected.replace(WorkPaletteRecords + 8 * 7, 8, original.substr(WorkPaletteRecords + 8 * 3, 8));
    EXPECT_TRUE(bytes() == expected);
    EXPECT_TRUE(form->statusText().endsWith("the pictures not remapped, in " + form->archiveFullPath()))
        << form->statusText().toStdString();
    // The pixel still holds 3, as nothing was remapped, so its look changes with the palette
    // entry.
    EXPECT_EQ(primaryDrawn(0, 0), qRgb(7, 248, 3)) << "u000's colour 3 now shows colour 7";
    expectUndoByteForByte(original);
}

TEST_F(PaletteWorkTest, PicturesThatCannotBeRemappedExactlyAreRefusedUnlessLeft) {
    openWorkArchive(WorkArchive(true));
    const std::string original = bytes();
    // Returns the function that fills the dialog; leave is captured by value because that function
    // outlives this call.
    const auto swap = [](bool leave) {
        return [leave](QDialog& d) {
            setBox(d, "firstColourBox", 100);
            setBox(d, "secondColourBox", 7);
            field<QCheckBox>(d, "leaveInexactCheck")->setChecked(leave);
        };
    };
    runWithDialog("swapColoursAction", swap(false));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(
        messages[0].contains("s000RLEi (its rows stop short of its width) cannot be remapped exactly"))
        << messages[0].toStdString();
    // The refusal covers the whole command: one picture that cannot be remapped keeps the palette
    // and the other pictures unchanged too.
    EXPECT_TRUE(bytes() == original);
    EXPECT_EQ(undoSteps(), 0);

    const std::string shortPicture = ArchiveOnDisk(archivePath).chunk("s000RLEi");
    runWithDialog("swapColoursAction", swap(true));
    // The messages are not cleared between the runs, so the refusal is still messages[0] and the
    // new one is messages[1].
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], "Left as they are: s000RLEi (its rows stop short of its width)");
    EXPECT_TRUE(ArchiveOnDisk(archivePath).chunk("s000RLEi") == shortPicture);
    EXPECT_EQ(undoSteps(), 1);
}

TEST_F(PaletteWorkTest, MergeKeepsTheLookAndListsTheFreedEntries) {
    const std::string original = bytes();
    const auto looks = Looks(archivePath);
    // Triggered without a dialog answer, so the merge has to run without asking anything.
    trigger("mergeColoursAction");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "The identical colours of p000CPal are merged; freed entries: 9 200");
    EXPECT_EQ(Looks(archivePath), looks);
    // Colours 3 and 9 are identical here and the lower number stays: the pixel goes from 9 to 3,
    // and 9 is listed as freed.
    EXPECT_EQ(primaryPixels().at(3, 1), 3) << "u000's colour 9 is colour 3 now, as shown";
    EXPECT_EQ(undoSteps(), 1);
    expectUndoByteForByte(original);
}

TEST_F(PaletteWorkTest, NewPalettesAreAddedAsOneStepAndChangeOffersThem) {
    WriteWholeFile(folder / "three.gpl", "GIMP Palette\nName: three\n10 20 30 a\n40 50 60 b\n70 80 90 c\n");
    struct Case {
        const char* action;
        QString typed;
        std::string says; // of a refusal; "" when the palette is added
    };
    // The first two cases add a palette; the other two are refused, for a name already taken and
    // for a forbidden spelling, and must leave the file as it was.
    const Case cases[] = {
        {"duplicatePaletteAction", "pcpy", ""},
        {"newPaletteFromFileAction", "pnew", ""},
        {"duplicatePaletteAction", "p001", "the name p001CPal is taken"},
        {"newPaletteFromFileAction", "Indx", "spells \"Indx\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action + (" " + c.typed.toStdString()));
        openWorkArchive(WorkArchive());
        messages.clear();
        const std::string original = bytes();
        prompts.file = [this](const QString&, const QString&) {
            return QString::fromStdString((folder / "three.gpl").string());
        };
        prompts.text = [&c](const QString&, const QString&) { return c.typed; };
        trigger(c.action);
        if (!c.says.empty()) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_TRUE(messages[0].contains(QString::fromStdString(c.says))) << messages[0].toStdString();
            EXPECT_TRUE(bytes() == original);
            continue;
        }
        EXPECT_TRUE(messages.empty());
        // The archive starts with two palettes, so the new one has index 2; the assertion guards
        // the lookups at that index.
        ASSERT_EQ(doc().PaletteCount, 3);
        const std::string name = c.typed.toStdString() + "CPal";
        EXPECT_EQ(doc().PaletteNames[2], name);
        const ArchiveOnDisk added(archivePath);
        // A duplicate must equal its source chunk byte for byte. The palette from the file is
        // checked at colour 2, the third line of three.gpl.
        if (c.typed == "pcpy")
            EXPECT_TRUE(added.chunk(name) == added.chunk("p000CPal"));
        else
            EXPECT_EQ(added.doc.PaletteRGB[2][2], (Rgb{70, 80, 90}));

        QListWidget* list = form->controls().paletteList;
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->item(2)->text().toStdString(), name);
        emit list->itemClicked(list->item(2)); // "Change" to the new palette
        EXPECT_EQ(primaryPixels().paletteNumber(), 2);
        // The pixel still holds 3, so it must now show colour 3 of the new palette.
        EXPECT_EQ(primaryDrawn(0, 0),
                  qRgb(doc().PaletteRGB[2][3][0], doc().PaletteRGB[2][3][1], doc().PaletteRGB[2][3][2]));
        // Choosing the palette was a second step on top of the adding. It has to go first, or the
        // helper would undo that step and not reach the original bytes.
        ASSERT_TRUE(form->document().undo()); // the palette field
        expectUndoByteForByte(original);
    }
}

TEST_F(PaletteWorkTest, AGradientFillsTheSelectedRangeInOneStep) {
    const std::string original = bytes();
    // The selection is given backwards, 29 to 20, as when it is dragged upwards; the dialog must
    // offer 20 to 29.
    form->paletteWork().setSelectedRange([] { return std::make_pair(29, 20); });
    runWithDialog("gradientAction", [](QDialog& d) {
        EXPECT_EQ(field<QSpinBox>(d, "gradientFirstBox")->value(), 20) << "the selection, in order";
        EXPECT_EQ(field<QSpinBox>(d, "gradientLastBox")->value(), 29);
    });
    const Palette before = WorkPalette();
    const Palette after = ArchiveOnDisk(archivePath).doc.PaletteRGB[0];
    // From grey 90 down to grey 30 in nine steps.
    EXPECT_EQ(after[21], (Rgb{83, 83, 83}));
    // Each step is 60 / 9, about 6.67: colour 22 is 90 - 13.33 = 76.67, rounded to 77, and colour
    // 28 is 36.67, rounded to 37. Truncating would give 76 and 36.
    EXPECT_EQ(after[22], (Rgb{77, 77, 77}));
    EXPECT_EQ(after[28], (Rgb{37, 37, 37}));
    // The ends of the range keep their colours, and the neighbours 19 and 30 lie outside it.
    for (int c : {19, 20, 29, 30})
        EXPECT_EQ(after[static_cast<size_t>(c)], before[static_cast<size_t>(c)]) << c;
    EXPECT_EQ(doc().PaletteRGB[0][22], after[22]);
    EXPECT_EQ(undoSteps(), 1);
    expectUndoByteForByte(original);
}

// Pixels of colour index in each picture of p000, counted over the decoded pictures.
std::map<QString, uint64_t> CountedUses(const std::filesystem::path& path, int index) {
    const ArchiveOnDisk archive(path);
    std::map<QString, uint64_t> counts;
    for (const char* name : {"u000RLEi", "u001RLEi", "u002RLEi", "a002RLEi"}) {
        const IndexRow& row = archive.doc.IndexTable[static_cast<size_t>(archive.entry(name))];
        const DecodedImage image = DecodeImage(archive.channel, row.offset);
        uint64_t count = 0;
        for (int y = 1; y <= image.pixels.height(); ++y)
            for (int x = 1; x <= image.pixels.width(); ++x)
                count += image.pixels.at(x, y) == index ? 1 : 0;
        // Pictures without the colour are left out, because the result is compared with the
        // dialog's list as a whole map.
        if (count > 0)
            counts[name] = count;
    }
    return counts;
}

TEST_F(PaletteWorkTest, UsageListsThePicturesOfAColourAndAClickShowsOne) {
    prompts.ownDialog = [this](QDialog& d) {
        auto* list = field<QListWidget>(d, "usagePictureList");
        // Colour 4 is used by no picture, so its list must be empty.
        for (int index : {3, 7, 22, 255, 4}) {
            SCOPED_TRACE(index);
            setBox(d, "usageIndexBox", index);
            std::map<QString, uint64_t> listed;
            for (int row = 0; row < list->count(); ++row) {
                // "u001RLEi: 1 pixel" splits into the name "u001RLEi" and "1 pixel", whose first
                // word is the count.
                const QStringList parts = list->item(row)->text().split(": ");
                listed[parts[0]] = parts[1].split(' ')[0].toULongLong();
            }
            EXPECT_EQ(listed, CountedUses(archivePath, index));
        }
        EXPECT_EQ(field<QLabel>(d, "unusedColoursLabel")->text(),
                  "Used by no picture: 0-2 4 6 8 10-21 23-26 28-254");
        setBox(d, "usageIndexBox", 22);
        EXPECT_EQ(field<QLabel>(d, "usageSummaryLabel")->text(), "Colour 22: 3 pixels in 3 pictures");
        const QList<QListWidgetItem*> u001 = list->findItems("u001RLEi: 1 pixel", Qt::MatchExactly);
        EXPECT_EQ(u001.size(), 1);
        // An ASSERT cannot leave a lambda that returns a value, so this check keeps u001[0] from
        // being read when nothing was found.
        if (!u001.empty()) {
            // The item has to be scrolled into sight first, or the click at its rectangle could
            // fall outside the viewport.
            list->scrollToItem(u001[0]);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(u001[0]).center());
        }
        // The dialog is rejected, so the picture shown afterwards can only come from the click.
        return QDialog::Rejected;
    };
    trigger("colourUsageAction");
    EXPECT_EQ(form->document().shownEntry(View::Primary), ArchiveOnDisk(archivePath).entry("u001RLEi"));
    EXPECT_EQ(form->controls().primaryNameBox->text(), "u001RLEi");
    EXPECT_TRUE(messages.empty());
}

TEST_F(PaletteWorkTest, CyclingTurnsTheShownColoursAndRestoresThemWritingNothing) {
    const std::string original = bytes();
    const QRgb drawn = primaryDrawn(0, 0); // u000's colour 3
    const QRgb secondaryDrawn = secondaryPixel(0, 0);
    bool turned = false;
    prompts.ownDialog = [&](QDialog& d) {
        setBox(d, "cycleFirstBox", 3);
        setBox(d, "cycleLastBox", 9);
        setBox(d, "cycleSpeedBox", 60);
        QTest::mouseClick(field<QPushButton>(d, "startCycleButton"), Qt::LeftButton);
        // qWaitFor runs the event loop, so timers can fire while it waits. Colours 3 and 9 are
        // identical, so a turn that puts 9 in place of 3 looks unchanged; the wait goes on until
        // both views differ.
        turned = QTest::qWaitFor(
            [&] { return primaryDrawn(0, 0) != drawn && secondaryPixel(0, 0) != secondaryDrawn; });
        return QDialog::Rejected;
    };
    trigger("cycleColoursAction");
    EXPECT_TRUE(turned);
    // Read after the dialog has closed with the cycle still running, so closing it has to put the
    // colours back.
    EXPECT_EQ(primaryDrawn(0, 0), drawn);
    EXPECT_EQ(secondaryPixel(0, 0), secondaryDrawn);
    EXPECT_TRUE(bytes() == original);
    EXPECT_EQ(undoSteps(), 0);
    // The turning must stay in the views: the palette table in memory keeps its colours too.
    EXPECT_EQ(doc().PaletteRGB[0][3], WorkPalette()[3]);
}

} // namespace
} // namespace dat::test
