/*
 * Checks that the editor's settings last from one run to the next and fall back when what they
 * name is gone. Each test keeps an ini file in a temporary folder of its own, and the lifetime of
 * an EditorSettings object stands for a run: a value set on one object and read from a second has
 * passed through the file. Folders and archives are created and removed on the real disk, because
 * what is remembered is checked against it when asked for, so the same getter can answer
 * differently after a removal.
 */
#include "ui/EditorSettings.h"

#include "support/ArchiveBuilder.h"
#include "ui/EditorFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>
#include <QSize>

namespace dat {
namespace {

using test::TempFolder;
using test::WriteWholeFile;

QString Text(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

TEST(EditorSettings, RecentArchivesAreKeptBetweenRunsNewestFirstWithoutDuplicatesOrMissingFiles) {
    test::TestApplication();
    TempFolder folder;
    const QString settingsFile = Text(folder / "settings.ini");
    std::vector<QString> archives;
    for (int i = 0; i < 12; ++i) {
        const auto path = folder / ("A" + std::to_string(i) + ".DAT");
        WriteWholeFile(path, "x");
        archives.push_back(Text(path));
    }
    {
        // Destroyed at the end of this block, so the first run is over before the second opens the
        // same file.
        EditorSettings firstRun(settingsFile);
        for (const QString& path : archives)
            firstRun.addRecentArchive(path);
        // The order is now A5, A11, A10, A9, A8, A7, A6, A4, A3, A2; A1 and A0 lie beyond the ten
        // kept. With A10 removed below, nine are left.
        firstRun.addRecentArchive(archives[5]); // opened again: moves to the front
    }
    std::filesystem::remove(folder / "A10.DAT");

    EditorSettings secondRun(settingsFile);
    const QStringList recent = secondRun.recentArchives();
    ASSERT_EQ(recent.size(), 9) << "ten kept, one of them gone since";
    EXPECT_EQ(recent[0], archives[5]);
    EXPECT_EQ(recent[1], archives[11]);
    EXPECT_FALSE(recent.contains(archives[10]));
    EXPECT_EQ(recent.count(archives[5]), 1);
    EXPECT_FALSE(recent.contains(archives[1])) << "the oldest fell off the end";
}

TEST(EditorSettings, ExportsGoToTheChosenFolderElseBesideTheArchive) {
    test::TestApplication();
    TempFolder folder;
    EditorSettings settings(Text(folder / "settings.ini"));
    const QString archive = Text(folder / "mods" / "ART.DAT");
    EXPECT_EQ(settings.exportFolder(archive), Text(folder / "mods"));
    // An empty archive path has no folder beside it, so the working directory is the answer.
    EXPECT_EQ(settings.exportFolder(QString()), QDir::currentPath());

    std::filesystem::create_directory(folder / "exports");
    settings.setChosenExportFolder(Text(folder / "exports"));
    EXPECT_EQ(settings.exportFolder(archive), Text(folder / "exports"));

    std::filesystem::remove(folder / "exports"); // a chosen folder that went away
    EXPECT_EQ(settings.exportFolder(archive), Text(folder / "mods"));
}

TEST(EditorSettings, ChooserAndWindowStateRoundTrip) {
    test::TestApplication();
    TempFolder folder;
    const QString settingsFile = Text(folder / "settings.ini");
    {
        EditorSettings settings(settingsFile);
        settings.setChooserFolder(Text(folder.path()));
        settings.setChooserSize(QSize(640, 480));
        settings.setWindowGeometry(QByteArray("geometry"));
    }
    EditorSettings settings(settingsFile);
    EXPECT_EQ(settings.chooserFolder(), Text(folder.path()));
    EXPECT_EQ(settings.chooserSize(), QSize(640, 480));
    EXPECT_EQ(settings.windowGeometry(), QByteArray("geometry"));
    settings.setChooserFolder(Text(folder / "gone"));
    EXPECT_TRUE(settings.chooserFolder().isEmpty()) << "a folder that does not exist is not offered";
}

TEST(EditorSettings, TheStoredBitmapFormatIsKeptByNameAndAnUnknownNameIsTheDefault) {
    test::TestApplication();
    TempFolder folder;
    const QString settingsFile = Text(folder / "settings.ini");
    EXPECT_EQ(EditorSettings(settingsFile).storedBitmapFormat(), StoredBitmapFormat::IndexedPng);
    for (StoredBitmapFormat format : {StoredBitmapFormat::TrueColourBmp, StoredBitmapFormat::IndexedBmp,
                                      StoredBitmapFormat::IndexedPng}) {
        EditorSettings(settingsFile).setStoredBitmapFormat(format);
        EXPECT_EQ(EditorSettings(settingsFile).storedBitmapFormat(), format);
    }
    // A format other than the default is stored first: if the unknown name below did not reach the
    // file, IndexedBmp would come back and the test would fail.
    EditorSettings(settingsFile).setStoredBitmapFormat(StoredBitmapFormat::IndexedBmp);
    // The temporary QSettings writes its change out when it is destroyed at the end of this
    // statement, before the next line reads the file.
    QSettings(settingsFile, QSettings::IniFormat).setValue("storedBitmapFormat", "indexed-gif");
    EXPECT_EQ(EditorSettings(settingsFile).storedBitmapFormat(), StoredBitmapFormat::IndexedPng);
}

} // namespace
} // namespace dat
