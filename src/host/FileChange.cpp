#include "host/FileChange.h"

#include "host/ArchiveLock.h"
#include "host/AtomicReplace.h"
#include "host/DatError.h"
#include "host/RollbackJournal.h"

#include <algorithm>

namespace dat {

namespace {

int64_t LengthOf(const FileChannel& file) {
    const int64_t length = file.length();
    if (length < 0)
        throw DatError(file.path().filename().string() + ": the file cannot be read");
    return length;
}

// Adds piece after the last one, joined to it where the two continue each other.
void Append(std::vector<SplicePiece>& pieces, SplicePiece piece) {
    if (piece.length <= 0)
        return;
    piece.start = pieces.empty() ? 0 : pieces.back().end();
    if (!pieces.empty()) {
        SplicePiece& last = pieces.back();
        if (last.copied() && piece.copied() && last.sourceOffset + last.length == piece.sourceOffset) {
            last.length += piece.length;
            return;
        }
        if (!last.copied() && !piece.copied()) {
            last.bytes += piece.bytes;
            last.length += piece.length;
            return;
        }
    }
    pieces.push_back(std::move(piece));
}

SplicePiece Copy(int64_t sourceOffset, int64_t length) {
    SplicePiece piece;
    piece.sourceOffset = sourceOffset;
    piece.length = length;
    return piece;
}

SplicePiece Own(std::string bytes) {
    SplicePiece piece;
    piece.length = static_cast<int64_t>(bytes.size());
    piece.bytes = std::move(bytes);
    return piece;
}

// outer tells a third version from a second one, inner the second from a first: the
// third told from the first.
FileSplice Compose(const FileSplice& outer, const FileSplice& inner) {
    FileSplice result;
    result.length = outer.length;
    for (const SplicePiece& piece : outer.pieces) {
        if (!piece.copied()) {
            Append(result.pieces, piece);
            continue;
        }
        const int64_t from = piece.sourceOffset;
        const int64_t to = from + piece.length;
        auto at = std::upper_bound(inner.pieces.begin(), inner.pieces.end(), from,
                                   [](int64_t offset, const SplicePiece& p) { return offset < p.end(); });
        for (; at != inner.pieces.end() && at->start < to; ++at) {
            const int64_t first = std::max(from, at->start);
            const int64_t last = std::min(to, at->end());
            Append(result.pieces, at->copied() ? Copy(at->sourceOffset + (first - at->start), last - first)
                                               : Own(at->bytes.substr(static_cast<size_t>(first - at->start),
                                                                      static_cast<size_t>(last - first))));
        }
    }
    return result;
}

// True when the file holds the splice's own bytes where it puts them.
bool HoldsOwnBytes(const FileChannel& file, const FileSplice& splice) {
    for (const SplicePiece& piece : splice.pieces)
        if (!piece.copied() && !FileHolds(file, piece.start + 1, piece.bytes))
            return false;
    return true;
}

// The one place where a recorded change goes into the file in place: only its own
// bytes are written, every other byte is where it belongs already. Through the journal,
// so that an undo or redo killed midway leaves the old version or the new one.
void WriteOwnBytesInPlace(FileChannel& channel, const FileSplice& target, FileOps& ops,
                          const std::string& fault) {
    std::vector<InPlaceStretch> stretches;
    for (const SplicePiece& piece : target.pieces)
        if (!piece.copied())
            stretches.push_back({piece.start, piece.bytes});
    WriteInPlace(channel, stretches, ops, [&] {
        if (!HoldsOwnBytes(channel, target))
            throw DatError(fault);
    });
}

} // namespace

bool FileSplice::keepsPlaces(int64_t otherLength) const {
    return length == otherLength && std::all_of(pieces.begin(), pieces.end(), [](const SplicePiece& piece) {
               return !piece.copied() || piece.sourceOffset == piece.start;
           });
}

int64_t FileSplice::ownBytes() const {
    int64_t total = 0;
    for (const SplicePiece& piece : pieces)
        if (!piece.copied())
            total += piece.length;
    return total;
}

bool FileChange::changesNothing() const {
    if (empty())
        return true;
    if (!forward.keepsPlaces(backward.length) || !backward.keepsPlaces(forward.length))
        return false;
    // A byte that either side copies from its own place is the same in both; where both
    // hold bytes of their own, those are compared.
    auto back = backward.pieces.begin();
    for (const SplicePiece& piece : forward.pieces) {
        if (piece.copied())
            continue;
        while (back != backward.pieces.end() && back->end() <= piece.start)
            ++back;
        for (auto other = back; other != backward.pieces.end() && other->start < piece.end(); ++other) {
            if (other->copied())
                continue;
            const int64_t first = std::max(piece.start, other->start);
            const auto count = static_cast<size_t>(std::min(piece.end(), other->end()) - first);
            if (piece.bytes.compare(static_cast<size_t>(first - piece.start), count, other->bytes,
                                    static_cast<size_t>(first - other->start), count) != 0)
                return false;
        }
    }
    return true;
}

FileChange ChangeOfRewrite(const FileChannel& old, std::vector<SplicePiece> newPieces, int64_t newLength) {
    const int64_t oldLength = LengthOf(old);
    FileChange change;
    change.forward.length = newLength;
    change.backward.length = oldLength;
    std::vector<SplicePiece> copies;
    for (SplicePiece& piece : newPieces) {
        const int64_t expectedStart = change.forward.pieces.empty() ? 0 : change.forward.pieces.back().end();
        if (piece.length < 0 || piece.start != expectedStart ||
            (piece.copied() && piece.sourceOffset + piece.length > oldLength) ||
            (!piece.copied() && static_cast<int64_t>(piece.bytes.size()) != piece.length))
            throw DatError(old.path().filename().string() + ": the new file is not made of whole pieces");
        if (piece.length == 0)
            continue;
        if (piece.copied())
            copies.push_back(piece);
        Append(change.forward.pieces, std::move(piece));
    }
    if ((change.forward.pieces.empty() ? 0 : change.forward.pieces.back().end()) != newLength)
        throw DatError(old.path().filename().string() + ": the new file is not made of whole pieces");

    // The old file again: what the new one copied is copied back, the rest was cut out
    // and is kept.
    std::sort(copies.begin(), copies.end(),
              [](const SplicePiece& a, const SplicePiece& b) { return a.sourceOffset < b.sourceOffset; });
    int64_t at = 0;
    for (const SplicePiece& copy : copies) {
        if (copy.sourceOffset > at)
            Append(change.backward.pieces, Own(old.read(at + 1, copy.sourceOffset - at)));
        const int64_t first = std::max(at, copy.sourceOffset);
        if (first < copy.sourceOffset + copy.length)
            Append(change.backward.pieces,
                   Copy(copy.start + (first - copy.sourceOffset), copy.sourceOffset + copy.length - first));
        at = std::max(at, copy.sourceOffset + copy.length);
    }
    if (at < oldLength)
        Append(change.backward.pieces, Own(old.read(at + 1, oldLength - at)));
    return change;
}

FileChange ChangeInPlace(int64_t length, std::span<const PatchedStretch> stretches) {
    std::vector<const PatchedStretch*> sorted;
    for (const PatchedStretch& stretch : stretches)
        sorted.push_back(&stretch);
    std::sort(sorted.begin(), sorted.end(),
              [](const PatchedStretch* a, const PatchedStretch* b) { return a->offset < b->offset; });
    FileChange change;
    change.forward.length = length;
    change.backward.length = length;
    int64_t at = 0;
    for (const PatchedStretch* stretch : sorted) {
        // Only the stretch from its first changed byte to its last is kept.
        const std::string& before = stretch->before;
        const std::string& after = stretch->after;
        if (before.size() != after.size())
            throw DatError("a stretch written in place changes its length");
        const size_t size = before.size();
        size_t head = 0;
        while (head < size && before[head] == after[head])
            ++head;
        size_t tail = 0;
        while (tail < size - head && before[size - 1 - tail] == after[size - 1 - tail])
            ++tail;
        if (head == size)
            continue;
        const int64_t offset = stretch->offset + static_cast<int64_t>(head);
        const size_t count = size - head - tail;
        if (offset < at || offset + static_cast<int64_t>(count) > length)
            throw DatError("the stretches written in place overlap or run past the end of the file");
        Append(change.forward.pieces, Copy(at, offset - at));
        Append(change.backward.pieces, Copy(at, offset - at));
        Append(change.forward.pieces, Own(after.substr(head, count)));
        Append(change.backward.pieces, Own(before.substr(head, count)));
        at = offset + static_cast<int64_t>(count);
    }
    if (change.forward.pieces.empty())
        return {}; // nothing changed
    Append(change.forward.pieces, Copy(at, length - at));
    Append(change.backward.pieces, Copy(at, length - at));
    return change;
}

void AppendChange(FileChange& change, FileChange later) {
    if (later.empty())
        return;
    if (change.empty()) {
        change = std::move(later);
        return;
    }
    FileChange total;
    total.forward = Compose(later.forward, change.forward);
    total.backward = Compose(change.backward, later.backward);
    change = std::move(total);
}

void WriteChange(FileChannel& channel, const FileChange& change, bool backwards, FileOps& ops) {
    CheckArchiveWritable(channel);
    const std::string fileName = channel.path().filename().string();
    const std::string refused = "; nothing was written";
    const FileSplice& target = backwards ? change.backward : change.forward;
    const FileSplice& current = backwards ? change.forward : change.backward;

    // Held for the whole check and write, as every writer of the archive holds it.
    ArchiveWriteLock lock(channel.path());
    CheckUnchangedOnDisk(channel);
    // The file on disk is the one this program left; its changed stretches say it is the
    // version the change starts from, without a pass over the rest.
    if (change.empty() || LengthOf(channel) != current.length || !HoldsOwnBytes(channel, current))
        throw DatError(fileName + ": the archive has changed since this program wrote it" + refused);

    if (target.keepsPlaces(current.length)) {
        WriteOwnBytesInPlace(channel, target, ops,
                             fileName + ": the archive did not read back as written" + refused);
        return;
    }
    const int sourceFd = channel.fileDescriptor();
    ReplaceFileAtomically(
        channel.path(),
        [&](ScratchWriter& out) {
            for (const SplicePiece& piece : target.pieces) {
                if (piece.copied())
                    out.copyFrom(sourceFd, piece.sourceOffset, piece.start, piece.length);
                else
                    out.write(piece.start, piece.bytes);
            }
        },
        [&](const std::filesystem::path& scratch) {
            FileChannel check;
            check.openExisting(scratch);
            if (LengthOf(check) != target.length || !HoldsOwnBytes(check, target))
                throw DatError(fileName + ": the new file did not read back as written" + refused);
            CheckUnchangedOnDisk(channel); // still the file read from when its name is taken
        },
        ops, &lock);
    const std::filesystem::path path = channel.path();
    channel.open(path);
}

} // namespace dat
