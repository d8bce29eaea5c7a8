/*
 * Opens the About box through its menu action and checks the version, the settings path, the
 * modality and that closing deletes the box. SettingsNames first points Qt's process-wide settings
 * path and application names at a temporary folder, since the expected path is built from them,
 * and puts them back when the test ends.
 */
#include "ui/AboutBox.h"
#include "MainWindowFixture.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>

namespace dat::test {
namespace {

// Application names and the settings folder set for one test, put back after it, so the
// test program's other tests meet the settings as they were.
class SettingsNames {
public:
    SettingsNames(const std::filesystem::path& folder, const QString& organisation,
                  const QString& application)
        : organisation_(QCoreApplication::organizationName()),
          application_(QCoreApplication::applicationName()),
          version_(QCoreApplication::applicationVersion()) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(folder.string()));
        QCoreApplication::setOrganizationName(organisation);
        QCoreApplication::setApplicationName(application);
    }
    ~SettingsNames() {
        // QSettings offers no way to ask for the path set before, so the usual configuration
        // folder is set instead of a saved value.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        QCoreApplication::setOrganizationName(organisation_);
        QCoreApplication::setApplicationName(application_);
        QCoreApplication::setApplicationVersion(version_);
    }

private:
    QString organisation_, application_, version_;
};

TEST_F(MainWindowTest, AboutBoxNamesTheVersionAndTheSettingsFile) {
    TempFolder settingsFolder;
    // Declared after the folder, so the names and path are put back before the folder is deleted.
    SettingsNames names(settingsFolder.path(), "about-test-organisation", "about-test");
    // The old version was saved when names was constructed, so this change is undone as well.
    QCoreApplication::setApplicationVersion("9.8.7");

    auto* about = control<QAction>("aboutAction");
    ASSERT_TRUE(about);
    EXPECT_EQ(control<QMenu>("helpMenu")->title(), "Help");
    EXPECT_EQ(about->text(), "About");
    about->trigger();

    // QPointer turns null once the box is deleted, which the last check relies on.
    QPointer<AboutBox> box = form->findChild<AboutBox*>("aboutBox");
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    // Opened without blocking the test: the box is window-modal over the main window.
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->findChild<QLabel*>("aboutVersion")->text(), "Version 9.8.7");
    const QString settingsFile = box->findChild<QLabel*>("aboutSettingsFile")->text();
    EXPECT_EQ(settingsFile.toStdString(),
              (settingsFolder / "about-test-organisation/about-test.conf").string());

    QTest::mouseClick(box->findChild<QDialogButtonBox*>("aboutButtons")->button(QDialogButtonBox::Close),
                      Qt::LeftButton);
    // A deferred deletion waits for an event loop, and the test does not return to one, so it is
    // delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(box); // closed and gone, not hidden
}

} // namespace
} // namespace dat::test
