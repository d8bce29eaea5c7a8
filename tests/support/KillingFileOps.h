#pragma once

#include "host/ArchiveLock.h"
#include "host/FileOps.h"
#include "host/RollbackJournal.h"

#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace dat::test {

// The real file operations, except that the process ends at the killAt-th call (counted
// from 1, every kind of call counts), as a kill -9 would end it: a write puts down the
// first half of its bytes first, so a torn write is among the cases. With killAt 0 it
// only records the names of the calls.
class KillingFileOps : public FileOps {
public:
    static constexpr int KilledStatus = 77;

    explicit KillingFileOps(int killAt = 0) : killAt_(killAt) {}

    int createExclusive(const std::filesystem::path& path, unsigned mode, int& fd) override {
        step("create");
        return FileOps::createExclusive(path, mode, fd);
    }
    int writeAt(int fd, int64_t offset, std::string_view bytes) override {
        if (next("write"))
            die([&] { FileOps::writeAt(fd, offset, bytes.substr(0, bytes.size() / 2)); });
        return FileOps::writeAt(fd, offset, bytes);
    }
    int copyRange(int fromFd, int64_t fromOffset, int toFd, int64_t toOffset, int64_t count) override {
        step("copy");
        return FileOps::copyRange(fromFd, fromOffset, toFd, toOffset, count);
    }
    int cloneRange(int fromFd, int64_t fromOffset, int toFd, int64_t toOffset, int64_t count) override {
        step("clone");
        return FileOps::cloneRange(fromFd, fromOffset, toFd, toOffset, count);
    }
    int flush(int fd) override {
        step("flush");
        return FileOps::flush(fd);
    }
    int flushFileSystem(int fd) override {
        step("flush file system");
        return FileOps::flushFileSystem(fd);
    }
    int exchange(const std::filesystem::path& first, const std::filesystem::path& second) override {
        step("exchange");
        return FileOps::exchange(first, second);
    }
    int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        step("rename");
        return FileOps::rename(from, to);
    }
    int flushFolder(const std::filesystem::path& folder) override {
        step("flush folder");
        return FileOps::flushFolder(folder);
    }
    int removeFile(const std::filesystem::path& path) override {
        step("remove");
        return FileOps::removeFile(path);
    }
    void close(int fd) override {
        step("close");
        FileOps::close(fd);
    }
    void remove(const std::filesystem::path& path) override {
        step("remove");
        FileOps::remove(path);
    }

    const std::vector<std::string>& calls() const { return calls_; }

private:
    bool next(const char* name) {
        calls_.emplace_back(name);
        return killAt_ > 0 && static_cast<int>(calls_.size()) == killAt_;
    }
    void step(const char* name) {
        if (next(name))
            die([] {});
    }
    [[noreturn]] static void die(const std::function<void()>& last) {
        last();
        ::_exit(KilledStatus);
    }

    int killAt_;
    std::vector<std::string> calls_;
};

// Runs work in a child process and waits for it; the child's exit status (-1 when it
// did not exit on its own). work must not return into the test program's own code.
inline int StatusOfChild(const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            work();
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Writes stretches into the file at path in a child killed just before the first byte of
// the file changes: the journal is whole, the file as it was. The child's exit status.
inline int KillBeforeTheFirstChange(const std::filesystem::path& path,
                                    const std::vector<InPlaceStretch>& stretches) {
    auto write = [&](FileOps& ops) {
        FileChannel file;
        file.open(path);
        const ArchiveWriteLock lock(path);
        WriteInPlace(file, stretches, ops);
    };
    // The calls of the write, in a run that is not killed, on a copy of the file.
    const std::filesystem::path copy = path.string() + ".dry-run";
    std::filesystem::copy_file(path, copy);
    KillingFileOps counting;
    {
        FileChannel file;
        file.open(copy);
        WriteInPlace(file, stretches, counting);
    }
    std::filesystem::remove(copy);
    int killAt = 0;
    for (size_t i = 0, writes = 0; i < counting.calls().size() && killAt == 0; ++i)
        if (counting.calls()[i] == "write" && ++writes == 2)
            killAt = static_cast<int>(i); // the call before: the journal's folder flush
    return StatusOfChild([&] {
        KillingFileOps killing(killAt);
        write(killing);
    });
}

} // namespace dat::test
