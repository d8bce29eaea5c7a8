/*
 * Exercises a file channel that addresses bytes from position 1, together with the helpers that
 * list, find and match file names. Each test builds its files in a temporary folder of its own,
 * acts on them through a channel, and then compares either what the channel returns or the bytes
 * that ended up on disk. The channel tests go from opening and growing a file to failed reads,
 * closed channels and files that may only be read. The permission check needs an ordinary user, so
 * under root it runs in a forked child and reports back through the exit status.
 */
#include "host/FileChannel.h"
#include "host/DatError.h"
#include "host/Folders.h"
#include "support/ArchiveBuilder.h"
#include "support/UnreadableStretch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace dat {
namespace {

using test::ReadWholeFile;
using test::TempFolder;
using test::WriteWholeFile;
using namespace std::string_literals;

// One behaviour of a channel: the file before (none = missing), what is done on the
// channel, and the file's bytes afterwards.
struct ChannelCase {
    const char* behaviour;
    std::optional<std::string> before;
    std::function<void(FileChannel&)> act;
    std::string after;
};

TEST(FileChannel, OpensGrowsAndWritesAsTheTableSays) {
    // Expected contents holding zero bytes carry the s suffix: built from a plain literal, the
    // string would end at its first zero, so "AB\0\0z" would shrink to "AB".
    const ChannelCase cases[] = {
        {"a missing file is created empty", std::nullopt, [](FileChannel&) {}, ""},
        {"an existing file is opened unchanged", "ABC", [](FileChannel&) {}, "ABC"},
        {"a positioned write overwrites in place", "ABCDE", [](FileChannel& c) { c.write(2, "xy"); },
         "AxyDE"},
        {"a write at the end appends", "AB", [](FileChannel& c) { c.write(3, "cd"); }, "ABcd"},
        {"a write past the end grows the file with zero bytes", "AB", [](FileChannel& c) { c.write(5, "z"); },
         "AB\0\0z"s},
        {"a write without a position starts at 1 on a fresh channel", "ABCD",
         [](FileChannel& c) { c.write("xy"); }, "xyCD"},
        {"a write without a position continues after the last byte written", "",
         [](FileChannel& c) {
             // The first write puts "a" at position 3 of an empty file, so positions 1 and 2
             // become zeros. The next two carry on at 4 and 6, which gives six bytes in all.
             c.write(3, "a");
             c.write("bc");
             c.write("d");
         },
         "\0\0abcd"s},
        {"an empty write changes nothing", "AB", [](FileChannel& c) { c.write(9, ""); }, "AB"},
        {"every byte value is written unchanged", "", [](FileChannel& c) { c.write(1, "\x00\x7f\x80\xff"s); },
         "\x00\x7f\x80\xff"s},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.behaviour);
        TempFolder folder;
        auto path = folder / "ART.DAT";
        // Without earlier contents no file is made, so the open itself has to create it.
        if (testCase.before)
            WriteWholeFile(path, *testCase.before);
        {
            // The inner block ends the channel's life before the file is read back, while the
            // length is checked with the channel still open.
            FileChannel channel;
            channel.open(path);
            EXPECT_TRUE(channel.isOpen());
            EXPECT_TRUE(channel.isWritable());
            testCase.act(channel);
            EXPECT_EQ(channel.length(), static_cast<int64_t>(testCase.after.size()));
        }
        // Stops the test here if the file is missing, before the read below depends on it.
        ASSERT_TRUE(FileExists(path));
        EXPECT_EQ(ReadWholeFile(path), testCase.after);
    }
}

TEST(FileChannel, ReadsAtOneBasedPositionsWithZerosPastTheEnd) {
    TempFolder folder;
    WriteWholeFile(folder / "ART.DAT", "ABC\xff"s);
    FileChannel channel;
    channel.open(folder / "ART.DAT");

    // Positions outside the file read as zeros on both sides: position 0 with count 2 gives one
    // zero and then "A", and position 3 with count 5 gives the last two bytes and three zeros. The
    // result has the requested length in each row.
    const std::tuple<int64_t, int64_t, std::string> reads[] = {
        {1, 4, "ABC\xff"s}, {2, 2, "BC"},       {4, 1, "\xff"s}, {3, 5, "C\xff\0\0\0"s},
        {5, 3, "\0\0\0"s},  {1000, 2, "\0\0"s}, {1, 0, ""},      {0, 2, "\0A"s},
    };
    for (const auto& [position, count, bytes] : reads)
        EXPECT_EQ(channel.read(position, count), bytes) << "position " << position << ", count " << count;

    EXPECT_EQ(channel.readByte(1), 'A');
    // The byte comes back as 255, not as a negative number from a signed char.
    EXPECT_EQ(channel.readByte(4), 0xff);
    EXPECT_EQ(channel.readByte(5), 0);
    // Filled with nines so that an element readInto left untouched would show up instead of
    // passing for a zero.
    std::array<uint8_t, 3> out{9, 9, 9};
    channel.readInto(3, out);
    EXPECT_EQ(out, (std::array<uint8_t, 3>{'C', 0xff, 0}));
}

// The end of the file reads as zeros; a read the system fails is an error, never zeros,
// also when the bytes before the bad stretch came back first.
TEST(FileChannel, AFailedReadThrowsNamingTheFileTheOffsetAndTheError) {
    TempFolder folder;
    WriteWholeFile(folder / "ART.DAT", std::string(100, 'A'));
    // The bad stretch covers zero-based offsets 40 to 49, which are positions 41 to 50 on the
    // channel.
    test::UnreadableStretch bad(folder / "ART.DAT", 40, 50);
    const FileOpsInPlace inPlace(bad);
    FileChannel channel;
    channel.openExisting(folder / "ART.DAT");

    // These two reads touch the bad stretch on either side without entering it: the first ends at
    // offset 39, the second starts at offset 50, gets the 50 bytes left and is filled up with 10
    // zeros.
    EXPECT_EQ(channel.read(1, 40), std::string(40, 'A'));
    EXPECT_EQ(channel.read(51, 60), std::string(50, 'A') + std::string(10, '\0'));
    // The reported offset is the first one that failed, not the start of the request. Position 30
    // starts at offset 29 and gets good bytes up to 39, so the error names 40; position 50 starts
    // inside the stretch, so it names 49.
    for (const auto& [position, count] : {std::pair{30, 20}, std::pair{41, 1}, std::pair{50, 100}}) {
        SCOPED_TRACE("position " + std::to_string(position) + ", count " + std::to_string(count));
        try {
            channel.read(position, count);
            // Reached only when the read did not throw. It records the failure without leaving the
            // loop, so the remaining reads are still tried.
            ADD_FAILURE() << "read";
        } catch (const DatError& error) {
            EXPECT_EQ(std::string(error.what()), "ART.DAT: could not be read at offset " +
                                                     std::to_string(std::max(position - 1, 40)) + " (" +
                                                     std::strerror(EIO) + ")");
        }
    }
    EXPECT_THROW(channel.readByte(45), DatError);
}

TEST(FileChannel, ReportsLengthAndClosesQuietly) {
    TempFolder folder;
    FileChannel channel;
    EXPECT_EQ(channel.length(), 0) << "a channel that is not open";
    channel.close(); // closing a channel that is not open does nothing

    channel.open(folder / "grow.out");
    EXPECT_EQ(channel.length(), 0);
    // One byte at position 10 of an empty file makes the length 10, the nine before it being
    // filled in.
    channel.write(10, "x");
    EXPECT_EQ(channel.length(), 10);
    channel.flush();
    channel.close();
    channel.close();
    EXPECT_FALSE(channel.isOpen());
    EXPECT_EQ(channel.length(), 0);
    // Reading and writing differ on a closed channel: a read gives zeros as it does past the end,
    // a write throws.
    EXPECT_EQ(channel.read(1, 2), "\0\0"s) << "a closed channel reads nothing";
    EXPECT_THROW(channel.write(1, "x"), DatError);

    channel.open(folder / "grow.out");
    EXPECT_EQ(channel.length(), 10) << "reopening keeps the file";
    // Position 0 can be read, as a zero, but not written.
    EXPECT_THROW(channel.write(0, "x"), DatError) << "no byte before position 1";
}

TEST(FileChannel, ReadOnlyChannelsReadButRefuseWrites) {
    TempFolder folder;
    auto path = folder / "ART.DAT";

    FileChannel missing;
    EXPECT_THROW(missing.openExisting(path), DatError) << "opening for reading never creates";
    EXPECT_FALSE(FileExists(path));

    WriteWholeFile(path, "ABC");
    FileChannel reader;
    reader.openExisting(path);
    EXPECT_FALSE(reader.isWritable());
    EXPECT_EQ(reader.read(1, 3), "ABC");
    EXPECT_THROW(reader.write(1, "x"), DatError);
}

// What a channel does with a file its user may only read: it opens it for reading and
// refuses writes. Returns the first failed step, 0 when all hold.
int OpenReadOnlyFileChecks(const std::filesystem::path& path) {
    // Uses plain return codes instead of test assertions, because a failure recorded in a forked
    // child would not reach the parent; a small number fits in an exit status.
    FileChannel channel;
    try {
        channel.open(path);
    } catch (const DatError&) {
        return 1;
    }
    if (!channel.isOpen() || channel.isWritable())
        return 2;
    if (channel.read(1, 3) != "ABC")
        return 3;
    try {
        channel.write(1, "x");
        // Only reached when the write was accepted; the expected refusal lands in the empty
        // handler and goes on to success.
        return 4;
    } catch (const DatError&) {
    }
    return 0;
}

TEST(FileChannel, FileTheUserMayNotWriteOpensForReadingOnly) {
    TempFolder folder;
    auto path = folder / "ART.DAT";
    WriteWholeFile(path, "ABC");
    namespace fs = std::filesystem;
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    if (::geteuid() != 0) {
        EXPECT_EQ(OpenReadOnlyFileChecks(path), 0);
    } else {
        // Root may write any file: the check runs in a child that gives up root.
        fs::permissions(folder.path(), fs::perms::others_read | fs::perms::others_exec,
                        fs::perm_options::add);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves through _exit on each path, so it neither runs the rest of the test a
        // second time nor destroys the objects it shares by copy with the parent.
        if (child == 0) {
            const uid_t nobody = 65534;
            // The group has to go first: once the user id is given up, the process no longer has
            // the right to change its group.
            if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                ::_exit(10);
            // access() judges by the real user id, which setuid called by root changes as well, so
            // this asks on behalf of the unprivileged user.
            if (::access(path.c_str(), R_OK) != 0)
                ::_exit(11); // the temporary folder lies where that user cannot reach it
            ::_exit(OpenReadOnlyFileChecks(path));
        }
        int status = 0;
        // Waits for this very child, so the status read below is its own and the folder outlives
        // its checks.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        // Statuses 1 to 4 are the failed steps of the checks, 10 and 11 problems in setting them
        // up. Only 11 skips the test, since it says nothing about the channel.
        if (WEXITSTATUS(status) == 11)
            GTEST_SKIP() << "the temporary folder cannot be reached by an unprivileged user";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "failed step (10: could not give up root)";
    }
    // The refused write must also have left the bytes alone.
    EXPECT_EQ(ReadWholeFile(path), "ABC");
}

TEST(Folders, ListsOrdinaryFilesOfOneExtensionIgnoringCase) {
    TempFolder folder;
    // The last three must not be listed: one has another extension, "dat" lacks the dot, and
    // "ART.DAT.bak" has the extension only in its middle.
    for (const char* name : {"ART.DAT", "tileart.dat", "Splash.Dat", "notes.txt", "dat", "ART.DAT.bak"})
        WriteWholeFile(folder / name, "x");
    // A folder whose name does end in the extension, to show that the name alone is not enough.
    std::filesystem::create_directory(folder / "x.dat");

    auto names = ListFilesWithExtension(folder.path(), ".dat");
    // Sorted so that the test does not depend on the order of the listing. Capitals sort before
    // small letters, which puts "tileart.dat" last.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"ART.DAT", "Splash.Dat", "tileart.dat"}));
    EXPECT_EQ(ListFilesWithExtension(folder.path(), ".TXT"), std::vector<std::string>{"notes.txt"});
    EXPECT_TRUE(ListFilesWithExtension(folder.path(), ".bmp").empty());
    // A missing folder gives an empty list, not an error.
    EXPECT_TRUE(ListFilesWithExtension(folder / "missing", ".dat").empty());
}

TEST(Folders, FileExistsOnlyForOrdinaryFiles) {
    TempFolder folder;
    auto art = folder / "ART.DAT";
    WriteWholeFile(art, "old");
    std::filesystem::create_directory(folder / "sub");

    EXPECT_TRUE(FileExists(art));
    EXPECT_FALSE(FileExists(folder / "missing.dat"));
    EXPECT_FALSE(FileExists(folder / "sub")) << "a folder is not a file";
}

TEST(Folders, EndsWithIgnoringCaseComparesAsciiLetters) {
    EXPECT_TRUE(EndsWithIgnoringCase("ART.DAT", ".dat"));
    EXPECT_TRUE(EndsWithIgnoringCase(".dat", ".DAT"));
    // The name is shorter than the ending, so there is no room for a match.
    EXPECT_FALSE(EndsWithIgnoringCase("dat", ".dat"));
    EXPECT_FALSE(EndsWithIgnoringCase("ART.DAT1", ".dat"));
    EXPECT_TRUE(EndsWithIgnoringCase("anything", ""));
}

} // namespace
} // namespace dat
