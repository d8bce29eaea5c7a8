// Writers never overwrite a file another program put in the archive's place, never run
// two at once, clean up after killed writers and keep the archive's owner.
#include "archive/PaletteAssignment.h"
#include "archive/PaletteRewrite.h"
#include "image/FlipImage.h"
#include "image/SaveImage.h"

#include "RewriteTestSupport.h"
#include "host/ArchiveLock.h"
#include "host/AtomicReplace.h"
#include "host/DatError.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace dat {
namespace {

using test::ArchiveBuilder;
using test::Bytes;
using test::GridOf;
using test::PlainChunk;
using test::RewriteArchive;

// A palette, an image u000 (4 x 1, a literal group) and a text chunk.
ArchiveBuilder Small() {
    // Entry 0 is the palette, 1 the image and 2 the text; the tests below use these numbers. The
    // image's one row has length 7, two bytes for itself and five for the codes, where 132
    // announces four literal pixels.
    return ArchiveBuilder()
        .palette("pal0", test::RampPalette())
        .image("u000", "pal0", 4, 1, Bytes({0, 7, 132, 1, 2, 3, 4}))
        .chunk("textTEXT", PlainChunk("TEXT", 40));
}

// Turns the outcome into a string, so success and refusal can both be tested with one comparison.
// Other exception types pass through and fail the test.
std::string MessageOf(const std::function<void()>& write) {
    try {
        write();
    } catch (const DatError& error) {
        return error.what();
    }
    return "(no error)";
}

// Every writer, as the editor's commands call it.
struct Writer {
    const char* what;
    std::function<void(RewriteArchive&)> write;
};
// Tests below pick Writers[0] and Writers[1] by position, so the save and the flip must stay
// first. Names and numbers in the lambdas fit the archive from Small().
const Writer Writers[] = {
    {"save",
     [](RewriteArchive& file) {
         test::SaveNamed(file.doc, file.archive, "u000", GridOf({{9, 8, 7, 6}}));
     }},
    {"flip", [](RewriteArchive& file) { test::FlipNamed(file.doc, file.archive, "u000RLEi"); }},
    {"palette", [](RewriteArchive& file) { SetImagePalette(file.doc, file.archive, 1, 0); }},
    {"palette colours",
     [](RewriteArchive& file) {
         const Rgb colours[] = {{1, 2, 3}, {4, 5, 6}};
         ReplacePaletteColours(file.doc, file.archive, 0, colours);
     }},
};

TEST(WriteSafety, FileThatTookTheArchivesNameIsNeverWritten) {
    // The extra chunk makes the bytes differ from the opened archive, so the check that they are
    // still there means something.
    const std::string other = Small().chunk("zzzzDATA", PlainChunk("ZZZZ", 20)).build();
    for (const Writer& writer : Writers) {
        SCOPED_TRACE(writer.what);
        // Another file moved in under the name; then the open file changed in place.
        RewriteArchive file(Small().build());
        test::WriteWholeFile(file.folder / "new.dat", other);
        // The name now leads to a different file, while the open channel still holds the old one.
        std::filesystem::rename(file.folder / "new.dat", file.path);
        EXPECT_EQ(MessageOf([&] { writer.write(file); }),
                  "ART.DAT has changed on disk since it was opened; open it again");
        EXPECT_EQ(file.bytes(), other);
        EXPECT_TRUE(file.strayFiles().empty());

        RewriteArchive changed(Small().build());
        // This time the name still leads to the opened file, so comparing which file it is would
        // not be enough to notice the change.
        test::WriteWholeFile(changed.path, other);
        EXPECT_EQ(MessageOf([&] { writer.write(changed); }),
                  "ART.DAT has changed on disk since it was opened; open it again");
        EXPECT_EQ(changed.bytes(), other);
    }
}

TEST(WriteSafety, OwnWritesDoNotCountAsChanges) {
    RewriteArchive file(Small().build());
    // A write changes the file the next writer meets, so a writer has to renew what the archive
    // remembers of it. The second round adds the step from the last writer back to the first.
    for (int round = 0; round < 2; ++round)
        for (const Writer& writer : Writers) {
            SCOPED_TRACE(writer.what);
            EXPECT_EQ(MessageOf([&] { writer.write(file); }), "(no error)");
        }
}

TEST(WriteSafety, SecondWriterWaitsAndThenGivesUp) {
    RewriteArchive file(Small().build());
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    // The lock must be held by another thread, because within one thread it nests and the writers
    // would get it.
    std::thread other([&] {
        ArchiveWriteLock lock(file.path);
        held = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (const Writer& writer : Writers) {
        SCOPED_TRACE(writer.what);
        EXPECT_EQ(MessageOf([&] { writer.write(file); }), "ART.DAT is being written by another program");
        EXPECT_EQ(file.bytes(), file.original);
    }
    release = true;
    // The lock ends when the thread's function returns, not when release is set, so the join must
    // come before the next write.
    other.join();
    EXPECT_EQ(MessageOf([&] { Writers[0].write(file); }), "(no error)");
}

TEST(WriteSafety, LockFollowsTheFileThatReplacesTheArchive) {
    RewriteArchive file(Small().build());
    // 1 means the lock is held, 2 that the archive has been replaced under it, and 3 tells the
    // first thread to end.
    std::atomic<int> step{0};
    std::thread first([&] {
        ArchiveWriteLock lock(file.path);
        step = 1;
        // A rewrite under the lock: the new file is born locked.
        test::SaveNamed(file.doc, file.archive, "u000", GridOf({{9, 8, 7, 6}}));
        step = 2;
        while (step != 3)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    while (step != 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The name leads to the new file, which stays locked until the writer ends.
    EXPECT_THROW(ArchiveWriteLock(file.path, std::chrono::milliseconds(50)), DatError);
    // The main thread is about to block on the lock, so a helper gives the signal after 100 ms.
    // The wait of up to 5 seconds then has to succeed once the first thread lets go.
    std::thread second([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        step = 3;
    });
    EXPECT_NO_THROW(ArchiveWriteLock(file.path, std::chrono::seconds(5)));
    first.join();
    second.join();
}

TEST(WriteSafety, LockNestsWithinOneThread) {
    RewriteArchive file(Small().build());
    // The writers take this lock again themselves. Without nesting they would wait for their own
    // thread and give up with an error. The second write also needs nesting to hold after the
    // first has rewritten the archive.
    ArchiveWriteLock outer(file.path);
    EXPECT_EQ(MessageOf([&] { Writers[0].write(file); }), "(no error)");
    EXPECT_EQ(MessageOf([&] { Writers[1].write(file); }), "(no error)");
}

TEST(WriteSafety, KilledWritersScratchFilesAreRemovedAndNothingElse) {
    RewriteArchive file(Small().build());
    const auto folder = file.folder.path();
    // Only the names with 0 and 7 fit the archive's own pattern, a number between
    // "ART.DAT.saving-" and ".out". The others miss it by a letter, an added ending, another
    // archive's name or no number at all, and must stay.
    for (const char* name : {"ART.DAT.saving-0.out", "ART.DAT.saving-7.out", "ART.out",
                             "ART.DAT.saving-x.out", "ART.DAT.saving-1.out.bak", "TILEART.DAT.saving-0.out"})
        test::WriteWholeFile(folder / name, "left");
    // A live writer's scratch file is locked by it.
    test::WriteWholeFile(folder / "ART.DAT.saving-3.out", "live");
    // flock belongs to the open file description, so this lock also stands against the save's own
    // opening of the file, though both are in one process.
    const int live = ::open((folder / "ART.DAT.saving-3.out").c_str(), O_RDONLY);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);

    ASSERT_TRUE(test::SaveNamed(file.doc, file.archive, "u000", GridOf({{9, 8, 7, 6}})));
    std::vector<std::string> left = file.strayFiles();
    // Folder order is not fixed, so the names are sorted before the comparison.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left,
              (std::vector<std::string>{"ART.DAT.saving-1.out.bak", "ART.DAT.saving-3.out",
                                        "ART.DAT.saving-x.out", "ART.out", "TILEART.DAT.saving-0.out"}));
    ::close(live);
}

TEST(WriteSafety, RewriteKeepsOwnerAndGroup) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    RewriteArchive file(Small().build());
    ASSERT_EQ(::chown(file.path.c_str(), 4242, 4343), 0);
    ASSERT_EQ(::chmod(file.path.c_str(), 0640), 0);
    file.archive.refreshIdentity(); // the change of owner is the test's own
    ASSERT_TRUE(test::SaveNamed(file.doc, file.archive, "u000", GridOf({{9, 8, 7, 6}})));
    struct stat info {};
    ASSERT_EQ(::stat(file.path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4242u);
    EXPECT_EQ(info.st_gid, 4343u);
    // The mask drops the file type bits and keeps the permissions together with the set-id and
    // sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(PaletteField, RefusesChunksThatAreNoImage) {
    // Entries named as images that point at the text chunk, at a palette and at the index.
    const std::string plain = Small().build();
    // The position is taken from the plain archive; the test relies on the added entries not
    // moving the index.
    const uint32_t indexOffset = static_cast<uint32_t>(plain.find("Indx"));
    RewriteArchive file(Small()
                            .entry("textRLEi", 13 + 2070 + 33, 40)
                            .entry("palsRLEi", 13, 2070)
                            .entry("indxRLEi", indexOffset, 10)
                            .build());
    // Three entries from Small() and three added, so the false images are 3, 4 and 5.
    ASSERT_EQ(file.doc.EntryCount, 6);
    for (int entry : {3, 4, 5}) {
        SCOPED_TRACE(entry);
        EXPECT_NE(
            MessageOf([&] { SetImagePalette(file.doc, file.archive, entry, 0); }).find("is not an image"),
            std::string::npos);
        EXPECT_EQ(file.bytes(), file.original);
    }
}

TEST(PaletteField, PaletteNameThatWouldHideTheIndexIsRefused) {
    // This is the second palette, so its number is 1, while entry 1 is still the image.
    RewriteArchive file(Small().palette("Indx", test::RampPalette()).build());
    ASSERT_EQ(file.doc.PaletteNames[1], "IndxCPal");
    // The message must quote the name, which tells this refusal from others.
    EXPECT_NE(MessageOf([&] { SetImagePalette(file.doc, file.archive, 1, 1); }).find("\"Indx\""),
              std::string::npos);
    EXPECT_EQ(file.bytes(), file.original);
}

} // namespace
} // namespace dat
