#include "host/FileChange.h"

#include "host/ArchiveLock.h"
#include "host/AtomicReplace.h"
#include "host/DatError.h"

#include <algorithm>
#include <span>
#include <vector>

namespace dat {

namespace {

// FNV-1a: enough to tell the version a change was made on from any other.
constexpr uint64_t DigestStart = 0xcbf29ce484222325ull;

uint64_t AddToDigest(uint64_t digest, std::span<const uint8_t> bytes) {
    for (const uint8_t byte : bytes) {
        digest ^= byte;
        digest *= 0x100000001b3ull;
    }
    return digest;
}

int64_t LengthOf(const FileChannel& file) {
    const int64_t length = file.length();
    if (length < 0)
        throw DatError(file.path().filename().string() + ": the file cannot be read");
    return length;
}

// The digest carried on over the file's bytes in [from, to), read a block at a time.
uint64_t AddFileToDigest(uint64_t digest, const FileChannel& file, int64_t from, int64_t to,
                         int64_t blockSize) {
    std::vector<uint8_t> block(static_cast<size_t>(std::min(blockSize, std::max<int64_t>(to - from, 1))));
    for (int64_t at = from; at < to; at += blockSize) {
        const auto count = static_cast<size_t>(std::min(blockSize, to - at));
        file.readInto(at + 1, {block.data(), count});
        digest = AddToDigest(digest, {block.data(), count});
    }
    return digest;
}

// The digest of a whole file.
uint64_t FileDigest(const FileChannel& file, int64_t length, int64_t blockSize) {
    return AddFileToDigest(DigestStart, file, 0, length, blockSize);
}

} // namespace

uint64_t ContentDigest(std::string_view bytes) {
    return AddToDigest(DigestStart, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

std::string ReadFileContent(const FileChannel& file) {
    return file.read(1, LengthOf(file));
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

FileChange DescribeChange(const FileChannel& before, const FileChannel& after, int64_t blockSize) {
    const int64_t beforeLength = LengthOf(before);
    const int64_t afterLength = LengthOf(after);
    const int64_t shorter = std::min(beforeLength, afterLength);
    std::vector<uint8_t> a(static_cast<size_t>(blockSize)), b(static_cast<size_t>(blockSize));
    int64_t head = 0;
    while (head < shorter) {
        const int64_t count = std::min(blockSize, shorter - head);
        before.readInto(head + 1, {a.data(), static_cast<size_t>(count)});
        after.readInto(head + 1, {b.data(), static_cast<size_t>(count)});
        const int64_t same = std::mismatch(a.data(), a.data() + count, b.data()).first - a.data();
        head += same;
        if (same < count)
            break;
    }
    int64_t tail = 0;
    while (tail < shorter - head) {
        // The count bytes that end tail bytes before each file's end, compared from their ends.
        const int64_t count = std::min(blockSize, shorter - head - tail);
        before.readInto(beforeLength - tail - count + 1, {a.data(), static_cast<size_t>(count)});
        after.readInto(afterLength - tail - count + 1, {b.data(), static_cast<size_t>(count)});
        int64_t left = count;
        while (left > 0 && a[static_cast<size_t>(left - 1)] == b[static_cast<size_t>(left - 1)])
            --left;
        tail += count - left;
        if (left > 0)
            break;
    }
    FileChange change;
    change.start = head;
    change.before = before.read(head + 1, beforeLength - head - tail);
    change.after = after.read(head + 1, afterLength - head - tail);
    change.beforeLength = beforeLength;
    change.afterLength = afterLength;
    change.beforeDigest = FileDigest(before, beforeLength, blockSize);
    change.afterDigest = FileDigest(after, afterLength, blockSize);
    return change;
}

FileChange DescribeInPlaceChange(const FileChannel& file, int64_t start, std::string before,
                                 int64_t blockSize) {
    const int64_t length = LengthOf(file);
    const auto end = start + static_cast<int64_t>(before.size());
    if (start < 0 || end > length)
        throw DatError(file.path().filename().string() +
                       ": the changed stretch lies past the end of the file");
    FileChange change;
    change.start = start;
    change.after = file.read(start + 1, end - start);
    change.beforeLength = length;
    change.afterLength = length;
    change.afterDigest = FileDigest(file, length, blockSize);
    const uint64_t head = AddFileToDigest(DigestStart, file, 0, start, blockSize);
    change.beforeDigest =
        AddFileToDigest(AddToDigest(head, {reinterpret_cast<const uint8_t*>(before.data()), before.size()}),
                        file, end, length, blockSize);
    change.before = std::move(before);
    return change;
}

void WriteChange(FileChannel& channel, const FileChange& change, bool backwards, WriteMethod method,
                 FileOps& ops) {
    CheckArchiveWritable(channel);
    const std::string fileName = channel.path().filename().string();
    const std::string refused = "; nothing was written";
    const std::string& from = backwards ? change.after : change.before;
    const std::string& to = backwards ? change.before : change.after;
    const int64_t fromLength = backwards ? change.afterLength : change.beforeLength;
    const uint64_t fromDigest = backwards ? change.afterDigest : change.beforeDigest;
    const uint64_t toDigest = backwards ? change.beforeDigest : change.afterDigest;

    // Held for the whole read-compare-write, as every writer of the archive holds it.
    ArchiveWriteLock lock(channel.path());
    CheckUnchangedOnDisk(channel);
    const int64_t currentLength = LengthOf(channel);
    if (currentLength != fromLength || FileDigest(channel, currentLength, DigestBlockSize) != fromDigest)
        throw DatError(fileName + ": the archive has changed since this program wrote it" + refused);
    const int64_t start = change.start;
    const auto fromSize = static_cast<int64_t>(from.size());
    const auto toSize = static_cast<int64_t>(to.size());
    const int64_t tail = currentLength - start - fromSize;

    if (method == WriteMethod::InPlace && fromSize == toSize) {
        channel.write(change.start + 1, to);
        channel.flush();
        channel.refreshIdentity();
        return;
    }
    // The unchanged head and tail are copied from the file as it is; only the stretch is
    // written from memory.
    const int64_t newLength = start + toSize + tail;
    ReplaceFileAtomically(
        channel.path(),
        [&](ScratchWriter& out) {
            out.copyFrom(channel.fileDescriptor(), 0, 0, start);
            out.write(start, to);
            out.copyFrom(channel.fileDescriptor(), start + fromSize, start + toSize, tail);
        },
        [&](const std::filesystem::path& scratch) {
            FileChannel check;
            check.openExisting(scratch);
            if (LengthOf(check) != newLength || FileDigest(check, newLength, DigestBlockSize) != toDigest)
                throw DatError(fileName + ": the new file did not read back as written" + refused);
            CheckUnchangedOnDisk(channel); // still the file read from when its name is taken
        },
        ops, &lock);
    const std::filesystem::path path = channel.path();
    channel.open(path);
}

} // namespace dat
