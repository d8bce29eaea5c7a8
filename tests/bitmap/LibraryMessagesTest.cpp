/*
 * Checks where messages of Qt and of libraries printing to stderr end up while a collector is
 * alive. A helper points the stderr descriptor at a temporary file, so a test sees both what a
 * collector took and what still got through. Collectors nest, and the text must be taken while its
 * collector exists.
 */
#include "bitmap/qt/LibraryMessages.h"

#include <QtGlobal>
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace dat {
namespace {

// What reaches the stderr file while body runs.
template <typename Body> std::string StandardErrorOf(Body body) {
    std::FILE* sink = std::tmpfile();
    // Flushed before each switch of the descriptor, so that buffered text lands in the file that
    // was current when it was printed.
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(::fileno(sink), STDERR_FILENO);
    body();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // The duplicated descriptor shares its file position with sink, which now stands at the end of
    // the text. At most 4096 bytes are read back.
    std::rewind(sink);
    std::string text(4096, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), sink));
    std::fclose(sink);
    return text;
}

TEST(LibraryMessages, QtMessagesGoToTheNewestCollectorAndNeverToStderr) {
    std::vector<std::string> outer;
    std::vector<std::string> inner;
    const std::string printed = StandardErrorOf([&] {
        LibraryMessageCollector outerCollector;
        qWarning("first\nof two lines");
        {
            LibraryMessageCollector innerCollector;
            qWarning("second");
            inner = innerCollector.take();
        }
        // With the inner collector gone, messages reach the outer one again.
        qWarning("third");
        outer = outerCollector.take();
    });
    EXPECT_EQ(printed, "");
    EXPECT_EQ(inner, (std::vector<std::string>{"second"}));
    EXPECT_EQ(outer, (std::vector<std::string>{"first of two lines", "third"}));
}

TEST(LibraryMessages, CapturedStderrIsCollectedAndGivenBackToTheProgram) {
    std::string joined;
    const std::string printed = StandardErrorOf([&] {
        {
            LibraryMessageCollector collector(LibraryMessageCollector::Scope::CaptureStandardError);
            std::fprintf(stderr, "libpng error: IHDR: CRC error\n");
            qWarning("libpng warning: iCCP: known incorrect sRGB profile");
            joined = collector.takeJoined();
            std::fprintf(stderr, "after take\n"); // the program's own again
        }
        std::fprintf(stderr, "after\n");
    });
    // Qt's messages come before the captured stderr text, although the stderr line was printed
    // first.
    EXPECT_EQ(joined, "libpng warning: iCCP: known incorrect sRGB profile; libpng error: IHDR: CRC error");
    EXPECT_EQ(printed, "after take\nafter\n");
}

TEST(LibraryMessages, KeepsAFewMessagesOfBoundedLength) {
    LibraryMessageCollector collector;
    for (int i = 0; i < 100; ++i)
        qWarning("%s", std::string(1000, 'x').c_str());
    // Taking also empties the collector, which the second take below relies on.
    const std::vector<std::string> messages = collector.take();
    ASSERT_FALSE(messages.empty());
    EXPECT_LE(messages.size(), 8u);
    for (const std::string& message : messages)
        EXPECT_LE(message.size(), 200u);
    EXPECT_TRUE(collector.take().empty());
}

} // namespace
} // namespace dat
