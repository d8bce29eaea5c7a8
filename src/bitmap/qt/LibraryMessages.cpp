/*
 * Keeps a chain of live collectors whose newest member receives Qt's messages through one
 * process-wide handler, and can point the process's stderr at a temporary file meanwhile. Both
 * routes end in add, which tidies and limits the text, and take and the destructor put stderr back
 * before anything else. The destructor restores the handler and collector its constructor found,
 * so collectors must end in the reverse order of their making.
 */
#include "bitmap/qt/LibraryMessages.h"

#include <QString>

#include <mutex>
#include <utility>

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#define DAT_CAN_CAPTURE_STDERR 1
#endif

namespace dat {

namespace {

constexpr size_t MaxMessages = 4;
constexpr size_t MaxMessageLength = 200;
constexpr size_t MaxCapturedBytes = 4096;

// Recursive because handle calls add with the lock held, and add locks it again.
std::recursive_mutex collectorLock;
LibraryMessageCollector* currentCollector = nullptr;

} // namespace

struct LibraryMessageSink {
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text) {
        std::lock_guard guard(collectorLock);
        if (currentCollector != nullptr)
            currentCollector->add(text.toStdString());
    }
};

// Runs of line breaks and tabs fold into one space, so "a\r\n\tb" becomes "a b"; once four
// messages are kept, later ones are dropped.
void LibraryMessageCollector::add(const std::string& text) {
    std::string line;
    for (char c : text) {
        if (line.size() >= MaxMessageLength)
            break;
        const bool blank = c == '\n' || c == '\r' || c == '\t';
        if (blank && (line.empty() || line.back() == ' '))
            continue;
        line += blank ? ' ' : c;
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    std::lock_guard guard(collectorLock);
    if (!line.empty() && messages_.size() < MaxMessages)
        messages_.push_back(std::move(line));
}

LibraryMessageCollector::LibraryMessageCollector(Scope scope) {
    {
        std::lock_guard guard(collectorLock);
        outer_ = currentCollector;
        currentCollector = this;
        outerHandler_ = qInstallMessageHandler(&LibraryMessageSink::handle);
    }
#ifdef DAT_CAN_CAPTURE_STDERR
    if (scope == Scope::CaptureStandardError) {
        errorSink_ = std::tmpfile();
        // Text still buffered belongs to the real stderr and must leave before the descriptor is
        // redirected.
        std::fflush(stderr);
        savedError_ = errorSink_ != nullptr ? ::dup(STDERR_FILENO) : -1;
        if (savedError_ < 0 || ::dup2(::fileno(errorSink_), STDERR_FILENO) < 0) {
            if (savedError_ >= 0)
                ::close(savedError_);
            savedError_ = -1;
        }
    }
#else
    (void)scope;
#endif
}

void LibraryMessageCollector::collectStandardError() {
#ifdef DAT_CAN_CAPTURE_STDERR
    if (savedError_ >= 0) {
        // Flushed while stderr still points at the temporary file, or the last text would miss the
        // capture.
        std::fflush(stderr);
        ::dup2(savedError_, STDERR_FILENO);
        ::close(savedError_);
        // Marks the capture as over, so that the destructor's call after a take changes nothing.
        savedError_ = -1;
        // The duplicated descriptor shares its offset with errorSink_, so the library's writes
        // left it at their end.
        std::rewind(errorSink_);
        std::string captured(MaxCapturedBytes, '\0');
        captured.resize(std::fread(captured.data(), 1, captured.size(), errorSink_));
        for (size_t start = 0; start < captured.size();) {
            size_t end = captured.find('\n', start);
            if (end == std::string::npos)
                end = captured.size();
            add(captured.substr(start, end - start));
            start = end + 1;
        }
    }
#endif
    if (errorSink_ != nullptr) {
        std::fclose(errorSink_);
        errorSink_ = nullptr;
    }
}

LibraryMessageCollector::~LibraryMessageCollector() {
    collectStandardError();
    std::lock_guard guard(collectorLock);
    qInstallMessageHandler(outerHandler_);
    currentCollector = outer_;
}

std::vector<std::string> LibraryMessageCollector::take() {
    collectStandardError(); // what was written so far; stderr is the program's again
    std::lock_guard guard(collectorLock);
    return std::exchange(messages_, {});
}

std::string LibraryMessageCollector::takeJoined() {
    std::string joined;
    for (const std::string& message : take())
        joined += (joined.empty() ? "" : "; ") + message;
    return joined;
}

} // namespace dat
