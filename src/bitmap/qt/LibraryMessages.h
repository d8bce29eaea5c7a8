#pragma once

#include <QtGlobal>

#include <cstdio>
#include <string>
#include <vector>

namespace dat {

// Catches what Qt and the image libraries under it would print on stderr while it
// lives, so that a program can fold them into its own message or drop them: Qt's
// messages (qWarning, "libpng warning: ...") always, and with CaptureStandardError also
// what a library writes to the stderr file itself (libpng's "libpng error: ..."), for
// the span of a library call in which the program writes nothing there itself.
// Collectors nest: the newest one takes Qt's messages, and the one before it is back in
// charge when it ends.
class LibraryMessageCollector {
public:
    enum class Scope { QtMessages, CaptureStandardError };

    explicit LibraryMessageCollector(Scope scope = Scope::QtMessages);
    ~LibraryMessageCollector();
    LibraryMessageCollector(const LibraryMessageCollector&) = delete;
    LibraryMessageCollector& operator=(const LibraryMessageCollector&) = delete;

    // The messages caught so far (at most a few, each cut to a line of bounded length),
    // which are then forgotten.
    std::vector<std::string> take();
    // take() joined with "; ", or "" when there were none.
    std::string takeJoined();

private:
    friend struct LibraryMessageSink;
    void add(const std::string& text);
    void collectStandardError();

    std::vector<std::string> messages_;
    LibraryMessageCollector* outer_ = nullptr;
    QtMessageHandler outerHandler_ = nullptr;
    std::FILE* errorSink_ = nullptr; // where stderr points meanwhile
    int savedError_ = -1;            // stderr as it was
};

} // namespace dat
