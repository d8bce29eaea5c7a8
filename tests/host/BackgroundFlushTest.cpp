#include "host/BackgroundFlush.h"

#include "support/ArchiveBuilder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace dat {
namespace {

TEST(BackgroundFlush, FlushesAsTheFileIsWrittenAndLeavesItsBytesAlone) {
    test::TempFolder folder;
    const std::string path = (folder / "out.bin").string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    std::string written;
    {
        BackgroundFlush flusher(fd, 4096);
        for (int piece = 0; piece < 40; ++piece) {
            const std::string bytes(3000, static_cast<char>('a' + piece % 26));
            ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
            written += bytes;
            flusher.wrote(static_cast<int64_t>(bytes.size()));
        }
        EXPECT_EQ(flusher.finish(), 0);
        EXPECT_EQ(flusher.finish(), 0) << "finishing again changes nothing";
    }
    ::close(fd);
    EXPECT_TRUE(test::ReadWholeFile(folder / "out.bin") == written);
}

// A failed flush on the thread is reported by finish(), since the file's own flush
// afterwards may not report it again.
TEST(BackgroundFlush, AFailedFlushIsReported) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0); // a pipe cannot be flushed
    BackgroundFlush flusher(ends[1], 1);
    flusher.wrote(10);
    EXPECT_EQ(flusher.finish(), EINVAL);
    ::close(ends[0]);
    ::close(ends[1]);

    BackgroundFlush quiet(ends[1], 1 << 20);
    quiet.wrote(10); // below the step: no flush is tried
    EXPECT_EQ(quiet.finish(), 0);
}

} // namespace
} // namespace dat
