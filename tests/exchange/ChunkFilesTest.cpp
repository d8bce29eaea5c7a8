#include "exchange/ChunkFiles.h"

#include "host/DatError.h"
#include "support/ArchiveBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace dat {
namespace {

using test::TempFolder;

std::string RefusalOf(const std::filesystem::path& path, int64_t room) {
    try {
        ReadChunkFile(path, room);
    } catch (const DatError& error) {
        return error.what();
    }
    return "";
}

// A file the archive could never take in is refused from its length alone: a sparse file
// of nearly 2 GiB is not read into memory first.
TEST(ReadChunkFile, AFileLongerThanTheRoomLeftIsRefusedUnread) {
    TempFolder folder;
    const std::filesystem::path small = folder / "small.bin";
    test::WriteWholeFile(small, "CPal1234");
    EXPECT_EQ(ReadChunkFile(small, 8), "CPal1234");
    EXPECT_EQ(RefusalOf(small, 7), "small.bin: the archive would grow beyond 2 GiB with its 8 bytes");

    const std::filesystem::path huge = folder / "huge.bin";
    test::WriteWholeFile(huge, "");
    std::filesystem::resize_file(huge, static_cast<uintmax_t>(MaxOffsetOrLength - 100));
    EXPECT_EQ(RefusalOf(huge, MaxOffsetOrLength - 5000),
              "huge.bin: the archive would grow beyond 2 GiB with its " +
                  std::to_string(MaxOffsetOrLength - 100) + " bytes");
    std::filesystem::resize_file(huge, static_cast<uintmax_t>(MaxOffsetOrLength) + 1);
    EXPECT_NE(RefusalOf(huge, MaxOffsetOrLength).find("longer than a chunk can be"), std::string::npos);
}

} // namespace
} // namespace dat
