#include "host/FileChange.h"

#include "host/DatError.h"
#include "support/ArchiveBuilder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <utility>

namespace dat::test {
namespace {

SplicePiece Copy(int64_t start, int64_t sourceOffset, int64_t length) {
    return {start, length, sourceOffset, {}};
}
SplicePiece Bytes(int64_t start, std::string bytes) {
    const auto length = static_cast<int64_t>(bytes.size());
    return {start, length, -1, std::move(bytes)};
}

// What a new file made of pieces of the old one holds.
std::string Assembled(const std::string& old, const std::vector<SplicePiece>& pieces) {
    std::string bytes;
    for (const SplicePiece& piece : pieces)
        bytes += piece.copied()
                     ? old.substr(static_cast<size_t>(piece.sourceOffset), static_cast<size_t>(piece.length))
                     : piece.bytes;
    return bytes;
}

uint64_t InodeOf(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return static_cast<uint64_t>(status.st_ino);
}

struct RewriteCase {
    const char* what;
    std::vector<SplicePiece> pieces; // of the new file, from "head|OLD|middle|INDEX|tail"
    int64_t keptBytes;               // bytes the change holds, both ways
};

// "head|OLD|middle|INDEX|tail": a chunk at 5, a stretch that moves with it, an index at 16.
const std::string Old = "head|OLD|middle|INDEX|tail";

// A rewrite's change holds only what was cut out and what was written, and gives back
// either version byte for byte, through a new file when bytes move and in place when
// every byte keeps its place.
TEST(FileChange, ARewriteIsUndoneAndRedoneFromTheBytesItCutAndWroteAlone) {
    const RewriteCase cases[] = {
        {"chunk grows, what follows moves",
         {Copy(0, 0, 5), Bytes(5, "LONGER"), Copy(11, 8, 8), Bytes(19, "INDEX2"), Copy(25, 21, 5)},
         3 + 5 + 6 + 6},
        {"chunk shrinks",
         {Copy(0, 0, 5), Bytes(5, "O"), Copy(6, 8, 8), Bytes(14, "IX"), Copy(16, 21, 5)},
         3 + 5 + 1 + 2},
        {"chunk removed", {Copy(0, 0, 5), Copy(5, 9, 7), Bytes(12, "IX"), Copy(14, 21, 5)}, 4 + 5 + 2},
        {"chunk added at the end", {Copy(0, 0, 26), Bytes(26, "|NEW")}, 4},
        {"same length: in place", {Copy(0, 0, 5), Bytes(5, "NEW"), Copy(8, 8, 18)}, 6},
        {"stretches swapped", {Copy(0, 9, 7), Copy(7, 0, 9), Copy(16, 16, 10)}, 0},
        {"emptied", {}, 26},
    };
    for (const RewriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const auto path = folder / "ART.DAT";
        WriteWholeFile(path, Old);
        FileChannel channel;
        channel.open(path);
        const std::string expected = Assembled(Old, c.pieces);
        const FileChange change = ChangeOfRewrite(channel, c.pieces, static_cast<int64_t>(expected.size()));
        EXPECT_EQ(change.forward.ownBytes() + change.backward.ownBytes(), c.keptBytes);
        const bool inPlace =
            expected.size() == Old.size() && change.forward.keepsPlaces(change.backward.length);

        for (const bool backwards : {false, true, false}) {
            const uint64_t inode = InodeOf(path);
            WriteChange(channel, change, backwards);
            EXPECT_EQ(ReadWholeFile(path), backwards ? Old : expected);
            EXPECT_EQ(channel.read(1, channel.length()), ReadWholeFile(path))
                << "the channel follows the file";
            EXPECT_EQ(InodeOf(path) == inode, inPlace);
        }
        // The file is the new version: writing it again is refused, the file left alone
        // (a change that holds no bytes of its own tells the versions apart by length only).
        if (change.backward.ownBytes() > 0) {
            EXPECT_THROW(WriteChange(channel, change, false), DatError);
            EXPECT_EQ(ReadWholeFile(path), expected);
        }
    }
}

TEST(FileChange, PiecesThatDoNotMakeTheNewFileAreRefused) {
    TempFolder folder;
    WriteWholeFile(folder / "ART.DAT", Old);
    FileChannel channel;
    channel.open(folder / "ART.DAT");
    const std::vector<SplicePiece> wrong[] = {
        {Copy(0, 0, 5), Copy(6, 5, 5)},    // a hole between pieces
        {Copy(0, 20, 10)},                 // copies past the old file's end
        {Copy(0, 0, 5), {5, 4, -1, "ab"}}, // fewer bytes than its length
    };
    for (const auto& pieces : wrong)
        EXPECT_THROW(ChangeOfRewrite(channel, pieces, 10), DatError);
    EXPECT_THROW(ChangeOfRewrite(channel, {Copy(0, 0, 5)}, 6), DatError); // shorter than said
}

// Several writes made one after the other are one change from the first version to the
// last: writes in place and a rewrite that moves them, and two writes that cancel out.
TEST(FileChange, WritesOneAfterAnotherMakeOneChange) {
    TempFolder folder;
    const auto path = folder / "ART.DAT";
    const std::string first = "0123456789abcdef";
    WriteWholeFile(path, first);
    FileChannel channel;
    channel.open(path);

    const PatchedStretch patches[] = {{2, "23", "XY"}, {10, "abc", "abZ"}};
    FileChange change = ChangeInPlace(16, patches);
    EXPECT_EQ(change.forward.ownBytes(), 3) << "bytes that stay are not kept";
    WriteChange(channel, change, false);
    const std::string second = "01XY456789abZdef";
    ASSERT_EQ(ReadWholeFile(path), second);

    // A rewrite of the second version: its head goes, a tail comes.
    const std::vector<SplicePiece> pieces = {Copy(0, 4, 12), Bytes(12, "+tail")};
    FileChange rewrite = ChangeOfRewrite(channel, pieces, 17);
    WriteChange(channel, rewrite, false);
    const std::string third = "456789abZdef+tail";
    ASSERT_EQ(ReadWholeFile(path), third);
    AppendChange(change, std::move(rewrite));

    WriteChange(channel, change, true);
    EXPECT_EQ(ReadWholeFile(path), first);
    WriteChange(channel, change, false);
    EXPECT_EQ(ReadWholeFile(path), third);
    EXPECT_FALSE(change.changesNothing());

    // A mirror and the mirror back, as two entries sharing one chunk are mirrored.
    const PatchedStretch there{3, "789", "987"};
    const PatchedStretch back{3, "987", "789"};
    FileChange twice = ChangeInPlace(17, {&there, 1});
    EXPECT_FALSE(twice.changesNothing());
    AppendChange(twice, ChangeInPlace(17, {&back, 1}));
    EXPECT_TRUE(twice.changesNothing());
    EXPECT_TRUE(FileChange().changesNothing());
}

// Another program's change is found without reading the whole file: by the file's
// identity, size and time, and, where those were put back, by the bytes the change wrote.
TEST(FileChange, AFileChangedByAnotherProgramIsRefusedAndLeftAlone) {
    TempFolder folder;
    const auto path = folder / "ART.DAT";
    WriteWholeFile(path, Old);
    FileChannel channel;
    channel.open(path);
    const std::vector<SplicePiece> grow = {Copy(0, 0, 5), Bytes(5, "LONGER"), Copy(11, 8, 18)};
    const FileChange change = ChangeOfRewrite(channel, grow, 29);
    WriteChange(channel, change, false);
    const std::string written = ReadWholeFile(path);

    std::string inTheChunk = written;
    inTheChunk[7] = 'x';
    std::string elsewhere = written;
    elsewhere[0] = 'H';
    for (const std::string& other : {inTheChunk, elsewhere}) {
        for (const bool keepsTime : {false, true}) {
            SCOPED_TRACE(other + (keepsTime ? ", time put back" : ""));
            if (keepsTime && other == elsewhere)
                continue; // bytes no change wrote, with the time put back: nothing tells
            struct stat status {};
            ASSERT_EQ(::stat(path.c_str(), &status), 0);
            WriteWholeFile(path, other); // in place: same inode
            struct timespec times[2] = {status.st_atim, status.st_mtim};
            if (!keepsTime)
                times[1].tv_sec -= 5; // a clock may not tick between two quick writes
            ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
            try {
                WriteChange(channel, change, true);
                ADD_FAILURE() << "a file changed since was written";
            } catch (const DatError& error) {
                EXPECT_NE(std::string(error.what()).find("changed"), std::string::npos) << error.what();
            }
            EXPECT_EQ(ReadWholeFile(path), other);
            WriteWholeFile(path, written);
            channel.open(path);
        }
    }
}

} // namespace
} // namespace dat::test
