// The archive MIME type as a file manager sees it (through Qt's reader of the same
// shared-mime-info files), and the desktop entry and metainfo that point at it.
#include "support/ArchiveBuilder.h"
#include "support/RunProgram.h"

#include <QMimeDatabase>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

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

// A desktop-entry-like key file: its one group's name and its keys.
struct KeyFile {
    std::string group;
    std::map<std::string, std::string> keys;
    int faults = 0; // lines that are no key, comment or group
};

KeyFile ReadKeyFile(const std::filesystem::path& path) {
    KeyFile file;
    std::istringstream lines(ReadWholeFile(path));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line.starts_with('#'))
            continue;
        if (line.starts_with('[') && line.ends_with(']') && file.group.empty()) {
            file.group = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0 || file.group.empty() ||
            !file.keys.emplace(line.substr(0, equals), line.substr(equals + 1)).second)
            ++file.faults;
    }
    return file;
}

TEST(DesktopIntegration, TheThumbnailerRunsDatToolForTheArchiveType) {
    const KeyFile thumbnailer = ReadKeyFile(Dist / "dat-picture-archive.thumbnailer");
    EXPECT_EQ(thumbnailer.group, "Thumbnailer Entry");
    EXPECT_EQ(thumbnailer.faults, 0);
    EXPECT_EQ(thumbnailer.keys.size(), 3u);
    EXPECT_EQ(thumbnailer.keys.at("TryExec"), "dat-tool");
    EXPECT_EQ(thumbnailer.keys.at("MimeType"), ArchiveType + ";");
    const std::string exec = thumbnailer.keys.at("Exec");
    // No shell in between, and every name after "--", so that one starting with "-" is no option.
    ASSERT_TRUE(exec.starts_with("dat-tool thumbnail ")) << exec;
    EXPECT_LT(exec.find(" -- "), exec.find("%i"));
    EXPECT_LT(exec.find("%i"), exec.find("%o"));
    EXPECT_NE(exec.find("%s"), std::string::npos);

    // Run as a file manager runs it: each field code one argument, names with spaces and a
    // leading dash given relative to the folder it runs in.
    TempFolder temp;
    ArchiveBuilder()
        .palette("p000", RampPalette())
        .image("u000", "p000", 3, 2, Bytes({0, 4, 3, 5}) + Bytes({0, 4, 3, 7}))
        .writeTo(temp / "-my art.DAT");
    std::vector<std::string> arguments;
    std::istringstream words(exec.substr(std::string("dat-tool ").size()));
    for (std::string word; words >> word;)
        arguments.push_back(word == "%s"   ? "32"
                            : word == "%i" ? "-my art.DAT"
                            : word == "%o" ? "-thumb 1.png"
                                           : word);
    ProgramRun run = RunProgram(DAT_TOOL_PATH, arguments, "cd " + ShellQuoted(temp.path().string()) + " &&");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string png = ReadWholeFile(temp / "-thumb 1.png");
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png.substr(16, 8), BigEndian32(30) + BigEndian32(20)); // 3 x 2 grown by 10, within 32
}

} // namespace
} // namespace dat::test
