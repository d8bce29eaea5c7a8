// The window's keys, sent to the real window: each reaches its action, none while a name
// box takes it as typed text, and no two actions share one.
#include "MainWindowFixture.h"

#include <QAction>
#include <QSignalSpy>

#include <map>

namespace dat::test {
namespace {

class KeyboardTest : public MainWindowTest {
protected:
    KeyboardTest() {
        ArchiveBuilder archive;
        archive.palette("pal0", RampPalette());
        for (const char* name : {"u000", "u001", "u002"})
            archive.image(name, "pal0", 3, 2, SolidRows(3, 2, 5));
        writeAndOpen(archive);
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
};

TEST_F(KeyboardTest, EachKeyTriggersItsAction) {
    const struct {
        const char* action;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {"openDatFileAction", Qt::Key_O, Qt::ControlModifier},
        {"saveImageAction", Qt::Key_S, Qt::ControlModifier},
        {"exitAction", Qt::Key_Q, Qt::ControlModifier},
        {"pagePreviousAction", Qt::Key_PageUp, {}},
        {"pageNextAction", Qt::Key_PageDown, {}},
        {"penAction", Qt::Key_P, {}},
        {"replaceColourAction", Qt::Key_C, {}},
        {"fillAction", Qt::Key_F, {}},
    };
    for (const auto& each : cases) {
        QSignalSpy triggered(control<QAction>(each.action), &QAction::triggered);
        form->centralWidget()->setFocus();
        QTest::keyClick(form.get(), each.key, each.modifiers);
        EXPECT_EQ(triggered.count(), 1) << each.action;
    }
    EXPECT_TRUE(control<QAction>("fillAction")->isChecked());
    EXPECT_EQ(exitRequests, 1);
    EXPECT_EQ(chooserShowings, 2); // the fixture's open, then Ctrl+O
}

TEST_F(KeyboardTest, ANameBoxTypesLettersAndPageDownPagesItsView) {
    QLineEdit* box = control<QLineEdit>("secondaryNameBox");
    box->setFocus();
    box->clear();
    QSignalSpy pen(control<QAction>("penAction"), &QAction::triggered);
    QTest::keyClicks(box, "pcf");
    EXPECT_EQ(box->text(), "pcf");
    EXPECT_EQ(pen.count(), 0);

    // The focus is in the secondary view's row: PageDown steps that view, not the primary.
    box->setText("u000");
    click("loadSecondImageButton");
    box->setFocus();
    const QString primaryBefore = text("primaryNameBox");
    QTest::keyClick(box, Qt::Key_PageDown);
    EXPECT_EQ(box->text(), "u001RLEi");
    EXPECT_EQ(text("primaryNameBox"), primaryBefore);
}

TEST_F(KeyboardTest, NoTwoActionsShareAKey) {
    // A key of the whole window belongs to one action; one kept to a widget (Del in the entry
    // list and in the views) may recur on other widgets, never beside a window key.
    std::map<QString, QString> owner;
    std::map<std::pair<QString, const QObject*>, QString> scopedOwner;
    for (const QAction* action : form->findChildren<QAction*>())
        for (const QKeySequence& key : action->shortcuts()) {
            const QString name = action->objectName();
            if (action->shortcutContext() != Qt::WidgetWithChildrenShortcut &&
                action->shortcutContext() != Qt::WidgetShortcut) {
                const auto [at, fresh] = owner.emplace(key.toString(), name);
                EXPECT_TRUE(fresh) << key.toString().toStdString() << ": " << at->second.toStdString()
                                   << " and " << name.toStdString();
                continue;
            }
            for (const QObject* widget : action->associatedObjects()) {
                const auto [at, fresh] = scopedOwner.emplace(std::pair{key.toString(), widget}, name);
                EXPECT_TRUE(fresh) << key.toString().toStdString() << ": " << at->second.toStdString()
                                   << " and " << name.toStdString();
            }
        }
    for (const auto& [scoped, name] : scopedOwner)
        EXPECT_FALSE(owner.contains(scoped.first))
            << scoped.first.toStdString() << ": " << owner[scoped.first].toStdString() << " and "
            << name.toStdString();
    EXPECT_TRUE(owner.contains("P") && owner.contains("Ctrl+S"));
}

} // namespace
} // namespace dat::test
