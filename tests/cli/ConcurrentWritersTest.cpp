// Several dat-tool processes writing one archive at once: none loses another's change.
#include "CliTestSupport.h"

#include "archive/IndexLoader.h"
#include "image/ImageDecoder.h"

#include <QImage>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace dat::test {
namespace {

// Starts dat-tool with args, its stderr into errPath; returns the process id.
pid_t StartTool(const std::vector<std::string>& args, const std::filesystem::path& errPath) {
    std::vector<std::string> all{DAT_TOOL_PATH};
    all.insert(all.end(), args.begin(), args.end());
    // argv points into the strings of all, so all must not change from here until the process has
    // been started.
    std::vector<char*> argv;
    for (std::string& arg : all)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int WaitFor(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A process ended by a signal has no exit code; -1 then matches neither 0 nor 1 in the test
    // below.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts four imports into one archive, each for a picture of its own, then checks every picture
// against the exit code of its writer.
TEST(ConcurrentWriters, EveryImportIsKeptOrRefusedWithAMessage) {
    TempFolder temp;
    constexpr int Writers = 4;
    ArchiveBuilder builder = SmallArchive();
    for (int k = 0; k < Writers; ++k)
        builder.image("w00" + std::to_string(k), "p000", 2, 1, Bytes({0, 4, 2, 0}));
    // A large chunk makes each rewrite take long enough for the writers to meet.
    builder.chunk("fillDATA", "DATA" + BigEndian32(24u << 20) + std::string(24u << 20, 'f'));
    builder.writeTo(temp / "ART.DAT");
    for (int k = 0; k < Writers; ++k) {
        QImage picture(2, 1, QImage::Format_Indexed8);
        // All 256 colours are the same black, so only the index, 10 to 13, tells the writers
        // apart; the import has to keep indexes instead of matching colours.
        picture.setColorTable(QList<QRgb>(256, qRgb(0, 0, 0)));
        picture.fill(static_cast<uint>(10 + k));
        ASSERT_TRUE(
            picture.save(QString::fromStdString((temp / ("w" + std::to_string(k) + ".png")).string())));
    }

    // All are started before the first wait, or they would run one after the other and not meet.
    std::vector<pid_t> started;
    for (int k = 0; k < Writers; ++k)
        started.push_back(StartTool({"import", (temp / "ART.DAT").string(), "w00" + std::to_string(k),
                                     (temp / ("w" + std::to_string(k) + ".png")).string(), "--keep-indexes"},
                                    temp / ("err" + std::to_string(k))));
    FileChannel channel;
    std::vector<int> codes;
    for (pid_t pid : started)
        codes.push_back(WaitFor(pid));
    // Opened only after the last writer has ended, so the index read is the final one.
    channel.openExisting(temp / "ART.DAT");
    Document doc;
    LoadIndex(doc, channel);
    int kept = 0;
    for (int k = 0; k < Writers; ++k) {
        SCOPED_TRACE(k);
        const std::string err = ReadWholeFile(temp / ("err" + std::to_string(k)));
        // SmallArchive has entries 0 to 3, so picture w00k is entry 4 + k.
        const DecodedImage image = DecodeImage(channel, doc.IndexTable[4 + k].offset);
        if (codes[k] == 0) {
            ++kept;
            EXPECT_EQ(image.pixels.at(1, 1), 10 + k) << "an import that succeeded was lost";
        } else {
            EXPECT_EQ(codes[k], 1);
            EXPECT_NE(err.find("is being written by another program"), std::string::npos) << err;
            // A refused import leaves index 0, which the picture was built with.
            EXPECT_EQ(image.pixels.at(1, 1), 0);
        }
    }
    // Without this, four refusals would pass too.
    EXPECT_GE(kept, 1);
}

} // namespace
} // namespace dat::test
