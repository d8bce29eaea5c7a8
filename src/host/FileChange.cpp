#include "host/FileChange.h"

#include "host/ArchiveLock.h"
#include "host/AtomicReplace.h"
#include "host/DatError.h"

#include <algorithm>

namespace dat {

uint64_t ContentDigest(std::string_view bytes) {
    // FNV-1a: enough to tell the version a change was made on from any other.
    uint64_t digest = 0xcbf29ce484222325ull;
    for (const char byte : bytes) {
        digest ^= static_cast<uint8_t>(byte);
        digest *= 0x100000001b3ull;
    }
    return digest;
}

std::string ReadFileContent(const FileChannel& file) {
    const int64_t length = file.length();
    if (length < 0)
        throw DatError(file.path().filename().string() + ": the file cannot be read");
    return file.read(1, length);
}

FileChange DescribeChange(std::string_view before, std::string_view after) {
    const size_t shorter = std::min(before.size(), after.size());
    size_t head = 0;
    while (head < shorter && before[head] == after[head])
        ++head;
    size_t tail = 0;
    while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    FileChange change;
    change.start = static_cast<int64_t>(head);
    change.before = std::string(before.substr(head, before.size() - head - tail));
    change.after = std::string(after.substr(head, after.size() - head - tail));
    change.beforeLength = static_cast<int64_t>(before.size());
    change.afterLength = static_cast<int64_t>(after.size());
    change.beforeDigest = ContentDigest(before);
    change.afterDigest = ContentDigest(after);
    return change;
}

void WriteChange(FileChannel& channel, const FileChange& change, bool backwards, WriteMethod method,
                 FileOps& ops) {
    if (!channel.isOpen())
        throw DatError("No archive is open: nothing was written");
    const std::string fileName = channel.path().filename().string();
    const std::string refused = "; nothing was written";
    if (!channel.isWritable())
        throw DatError(fileName + ": the archive is read-only" + refused);
    const std::string& from = backwards ? change.after : change.before;
    const std::string& to = backwards ? change.before : change.after;
    const int64_t fromLength = backwards ? change.afterLength : change.beforeLength;
    const uint64_t fromDigest = backwards ? change.afterDigest : change.beforeDigest;
    const uint64_t toDigest = backwards ? change.beforeDigest : change.afterDigest;

    // Held for the whole read-compare-write, as every writer of the archive holds it.
    ArchiveWriteLock lock(channel.path());
    CheckUnchangedOnDisk(channel);
    const std::string current = ReadFileContent(channel);
    if (static_cast<int64_t>(current.size()) != fromLength || ContentDigest(current) != fromDigest)
        throw DatError(fileName + ": the archive has changed since this program wrote it" + refused);
    const size_t start = static_cast<size_t>(change.start);
    const size_t tail = current.size() - start - from.size();

    if (method == WriteMethod::InPlace && from.size() == to.size()) {
        channel.write(change.start + 1, to);
        channel.flush();
        channel.refreshIdentity();
        return;
    }
    std::string content;
    content.reserve(start + to.size() + tail);
    content.append(current, 0, start);
    content += to;
    content.append(current, start + from.size(), tail);
    ReplaceFileAtomically(
        channel.path(), [&](ScratchWriter& out) { out.write(0, content); },
        [&](const std::filesystem::path& scratch) {
            FileChannel check;
            check.openExisting(scratch);
            const std::string written = ReadFileContent(check);
            if (written.size() != content.size() || ContentDigest(written) != toDigest)
                throw DatError(fileName + ": the new file did not read back as written" + refused);
            CheckUnchangedOnDisk(channel); // still the file read from when its name is taken
        },
        ops, &lock);
    const std::filesystem::path path = channel.path();
    channel.open(path);
}

} // namespace dat
