// The archive MIME type as a file manager sees it (through Qt's reader of the same
// shared-mime-info files), and the desktop entry and metainfo that point at it.
#include "support/ArchiveBuilder.h"

#include <QMimeDatabase>
#include <gtest/gtest.h>

#include <cstdlib>

namespace dat::test {
namespace {

const std::filesystem::path Dist = DAT_SOURCE_DIR "/dist";
const std::string ArchiveType = "application/x-dat-picture-archive";

// Takes the type from the first mime-type element by plain text search, without an XML parser, so
// the attribute must be written exactly as in opening. Gives an empty string when there is none.
std::string TypeOfMimeFile() {
    const std::string xml = ReadWholeFile(Dist / "dat-picture-archive.xml");
    const std::string opening = "<mime-type type=\"";
    const size_t start = xml.find(opening);
    if (start == std::string::npos)
        return {};
    // The search starts behind the opening text, whose own last character is a quote and would
    // otherwise be found first.
    const size_t end = xml.find('"', start + opening.size());
    return xml.substr(start + opening.size(), end - start - opening.size());
}

TEST(DesktopIntegration, ArchivesAreKnownByTheirNamesAndByTheirFirstChunk) {
    // Only this package's MIME file: the database is read once, on first use.
    TempFolder temp;
    // Shared-mime-info files belong in mime/packages below a data folder. The folder and both
    // variables must be in place before the first query on QMimeDatabase.
    std::filesystem::create_directories(temp / "share/mime/packages");
    std::filesystem::copy_file(Dist / "dat-picture-archive.xml", temp / "share/mime/packages/dat.xml");
    ::setenv("XDG_DATA_DIRS", (temp / "share").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (temp / "nothing").c_str(), 1);

    struct Case {
        const char* fileName;
        std::string bytes;
        bool isArchive;
    };
    // Follows a four-letter chunk name: a big-endian length of 4, then the four bytes it counts.
    const std::string chunkHead = BigEndian32(4) + "4.10";
    // The first five have contents that say nothing, so only the name can decide; the next four
    // have names that say nothing, so only the first chunk can. In the last two, a known chunk
    // name comes second, and "Vers" is merely the start of a word.
    const Case cases[] = {
        {"ART.DAT", "not looked at", true},
        {"tileart.dat", "x", true},
        {"SPLASH.DAT", "x", true},
        {"FRAMES.DAT", "x", true},
        {"level2.dat", "x", true},
        {"with-version.bin", "Vers" + chunkHead, true},
        {"palette-first", "CPal" + chunkHead, true},
        {"picture-first", "RLEi" + chunkHead, true},
        {"index-first", "Indx" + chunkHead, true},
        {"other.bin", "Head" + chunkHead + "CPal", false},
        {"notes", "Version 2 of the notes", false},
    };
    QMimeDatabase database;
    for (const Case& c : cases) {
        // The file must really exist, as the database looks at its contents as well as its name.
        WriteWholeFile(temp / c.fileName, c.bytes);
        const QString type =
            database.mimeTypeForFile(QString::fromStdString((temp / c.fileName).string())).name();
        // A case that is no archive passes with whatever other type Qt finds; only the archive
        // type is ruled out.
        EXPECT_EQ(type == QString::fromStdString(ArchiveType), c.isArchive)
            << c.fileName << ": " << type.toStdString();
    }
}

TEST(DesktopIntegration, DesktopEntryAndMetainfoNameTheArchiveType) {
    // Ties the constant to the MIME file first, so the checks below compare the other files with
    // the type that is really declared.
    EXPECT_EQ(TypeOfMimeFile(), ArchiveType);
    const std::string desktop = ReadWholeFile(Dist / "org.datpictureeditor.DatEditor.desktop");
    // The line breaks on both sides demand the whole line: a second type after the semicolon would
    // fail here.
    EXPECT_NE(desktop.find("\nMimeType=" + ArchiveType + ";\n"), std::string::npos);
    EXPECT_NE(desktop.find("\nExec=dat-editor %f\n"), std::string::npos);
    EXPECT_NE(desktop.find("\nIcon=org.datpictureeditor.DatEditor\n"), std::string::npos);
    // This is the template, read before anything is filled in, so the strings sought must stand in
    // it literally.
    const std::string metainfo = ReadWholeFile(Dist / "org.datpictureeditor.DatEditor.metainfo.xml.in");
    EXPECT_NE(metainfo.find("<mediatype>" + ArchiveType + "</mediatype>"), std::string::npos);
    EXPECT_NE(
        metainfo.find("<launchable type=\"desktop-id\">org.datpictureeditor.DatEditor.desktop</launchable>"),
        std::string::npos);
}

} // namespace
} // namespace dat::test
