#include "archive/IndexSearch.h"
#include "archive/IndexLoader.h"
#include "host/DatError.h"

#include "OpenArchive.h"
#include "support/UnreadableStretch.h"

#include <gtest/gtest.h>

#include <random>

namespace dat {
namespace {

using test::ArchiveBuilder;
using test::Bytes;

const std::string VersionHead = std::string("Vers\0\0\0\x05", 8) + "abcde";

// A chunk whose bytes happen to spell the index tag.
const std::string ChunkSpellingTag = "JunkXIndxZZZ";

TEST(FindIndexPosition, FromTheEndAfterVersFromTheStartOtherwise) {
    test::TempFolder folder;
    for (bool versioned : {true, false}) {
        SCOPED_TRACE(versioned ? "begins with Vers" : "no Vers");
        ArchiveBuilder builder;
        if (versioned)
            builder.head(VersionHead);
        builder.chunk("junkXXXX", ChunkSpellingTag).image("u000", "pal0", 1, 1, Bytes({0, 4, 1, 7}));
        const std::string bytes = builder.build();
        FileChannel channel = test::OpenArchive(folder, bytes);

        const int64_t early = static_cast<int64_t>(bytes.find("Indx")) + 1;
        const int64_t late = static_cast<int64_t>(bytes.rfind("Indx")) + 1;
        ASSERT_LT(early, late);
        EXPECT_EQ(FindIndexPosition(channel), versioned ? late : early);

        Document doc;
        if (versioned) {
            LoadIndex(doc, channel);
            EXPECT_EQ(doc.IndexPos, late);
            EXPECT_EQ(doc.EntryCount, 2);
        } else {
            // The tag inside the chunk is taken for the index, as a plain search does;
            // what follows it there is no index that fits the file.
            EXPECT_THROW(LoadIndex(doc, channel), DatError);
        }
    }
}

TEST(FindIndexPosition, FindsATagStraddlingABlockBoundary) {
    test::TempFolder folder;
    const int64_t length = IndexSearchBlockSize + 100;
    // Forward, blocks start at 0; backward, the last block covers the last
    // IndexSearchBlockSize starting offsets, so its first one is at length - 3 - block.
    const struct {
        std::string head;
        int64_t boundary;
    } cases[] = {{"Head", IndexSearchBlockSize}, {"Vers", length - 3 - IndexSearchBlockSize}};
    for (const auto& c : cases) {
        for (int64_t shift : {1, 2, 3}) {
            SCOPED_TRACE(c.head + " shift " + std::to_string(shift));
            std::string bytes(static_cast<size_t>(length), '\0');
            bytes.replace(0, 4, c.head);
            bytes.replace(static_cast<size_t>(c.boundary - shift), 4, "Indx");
            FileChannel channel = test::OpenArchive(folder, bytes);
            EXPECT_EQ(FindIndexPosition(channel), c.boundary - shift + 1);
        }
    }
}

TEST(FindIndexPosition, ATagMustEndInsideTheFile) {
    test::TempFolder folder;
    const std::pair<std::string, int64_t> cases[] = {
        {"HeadIndx", 5},
        {"VersIndx", 5},
        {"HeadIndxInd", 5},
        {"VersIndxInd", 5},
        {"HeadInd", 0},
        {"VersInd", 0},
        {"Ind", 0},
        {"", 0},
        {"Indx", 1},
        // Near misses ahead of the tag, with enough bytes after it for a full scan stride.
        {"HeadIabxInxIndx" + std::string(100, '.'), 12},
        {"VersIabxInxIndx" + std::string(100, '.') + "Ind", 12},
    };
    for (const auto& [bytes, position] : cases) {
        FileChannel channel = test::OpenArchive(folder, bytes);
        EXPECT_EQ(FindIndexPosition(channel), position) << bytes;
    }
}

// The forward search on several threads must find the first tag wherever the blocks
// fall: tiny blocks, so that the tags straddle boundaries and later blocks finish first.
TEST(FindIndexPosition, ParallelForwardSearchFindsTheFirstTag) {
    test::TempFolder folder;
    std::mt19937 random(17);
    for (int round = 0; round < 60; ++round) {
        std::string bytes(1000 + random() % 3000, 'I');
        for (char& c : bytes)
            c = "Indx."[random() % 5];
        const int tags = static_cast<int>(random() % 4);
        for (int t = 0; t < tags; ++t)
            bytes.replace(4 + random() % (bytes.size() - 8), 4, "Indx");
        bytes.replace(0, 4, "Head");
        const size_t first = bytes.find("Indx");
        const int64_t expected = first == std::string::npos ? 0 : static_cast<int64_t>(first) + 1;
        FileChannel channel = test::OpenArchive(folder, bytes);
        for (int64_t blockSize : {1, 5, 64, 4096}) {
            SCOPED_TRACE("round " + std::to_string(round) + ", blocks of " + std::to_string(blockSize));
            EXPECT_EQ(FindIndexPosition(channel, {blockSize, 4, 0}), expected);
        }
    }
}

TEST(FindIndexPosition, ThreadsAndBlockSizeDoNotChangeTheResult) {
    test::TempFolder folder;
    const std::pair<std::string, int64_t> cases[] = {
        {"HeadIndx", 5},
        {"HeadInd", 0},
        {"VersIndxIndx", 9},
        {"Head" + std::string(300, '.') + "Indx", 305},
        {"VersIndx" + std::string(300, '.'), 5},
    };
    for (const auto& [bytes, position] : cases) {
        FileChannel channel = test::OpenArchive(folder, bytes);
        for (const IndexSearchOptions& options :
             {IndexSearchOptions{3, 1, 0}, IndexSearchOptions{3, 8, 0}, IndexSearchOptions{}}) {
            EXPECT_EQ(FindIndexPosition(channel, options), position) << bytes.substr(0, 12);
        }
    }
}

// A block that cannot be read before the tag fails the search, on one thread or several;
// one after it is never needed, even where a thread had started on it.
TEST(FindIndexPosition, AFailedReadBeforeTheTagIsThrownOneAfterItIsNot) {
    test::TempFolder folder;
    const std::string bytes = "Head" + std::string(2000, '.') + "Indx" + std::string(2000, '.');
    test::WriteWholeFile(folder / "ART.DAT", bytes);
    for (const auto& [badAt, position] :
         {std::pair{int64_t{1000}, int64_t{0}}, std::pair{int64_t{2002}, int64_t{0}},
          std::pair{int64_t{3000}, int64_t{2005}}}) {
        test::UnreadableStretch bad(folder / "ART.DAT", badAt, badAt + 10);
        const FileOpsInPlace inPlace(bad);
        FileChannel channel;
        channel.openExisting(folder / "ART.DAT");
        for (const IndexSearchOptions& options :
             {IndexSearchOptions{64, 1, 0}, IndexSearchOptions{64, 4, 0}}) {
            SCOPED_TRACE("bad byte at " + std::to_string(badAt) + ", threads " +
                         std::to_string(options.threads));
            if (position == 0)
                EXPECT_THROW(FindIndexPosition(channel, options), DatError);
            else
                EXPECT_EQ(FindIndexPosition(channel, options), position);
        }
    }
}

} // namespace
} // namespace dat
