/*
 * Overwrites parts of an archive where they lie and can undo a write that was cut off.
 * WriteInPlace trims the new bytes to what differs, records the old bytes in a journal beside the
 * archive, then writes, flushes, checks and removes the journal. RecoverFromJournal takes a
 * journal that stayed behind, decides from its checksum, length and inode whether it belongs to
 * the archive, and puts the old bytes back. Both rest on one order: the journal is on disk before
 * the archive's first byte changes, and the archive is flushed before the journal goes.
 */
#include "RollbackJournal.h"

#include "ArchiveLock.h"
#include "AtomicReplace.h"
#include "DatError.h"
#include "SystemFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace dat {

namespace {

// The journal: magic, the archive's length and inode, the number of stretches; then each
// stretch's offset and length and its old bytes; then the checksum of all that. Numbers
// are 64-bit little-endian.
constexpr std::array<char, 8> Magic = {'D', 'a', 't', 'J', 'r', 'n', 'l', '1'};
// Eight bytes of magic and three numbers of eight bytes: archive length at 8, inode at 16, count
// of stretches at 24.
constexpr int64_t HeaderLength = 32;
constexpr int64_t StretchHeaderLength = 16;
constexpr int64_t ChecksumLength = 8;
constexpr uint64_t MaxStretches = uint64_t{1} << 20;

std::string because(int error) {
    return std::string(" (") + std::strerror(error) + ")";
}

// Shifts rather than copies memory, so the journal's bytes do not depend on the machine's byte
// order: 300 (0x012C) goes out as 2C 01 and six zero bytes.
void PutNumber(std::string& out, uint64_t value) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

// The reverse of PutNumber; the caller must have eight readable bytes there. It starts at byte 7,
// the most significant, so that each shift makes room for the next lower one.
uint64_t NumberAt(const uint8_t* bytes) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

// A 64-bit checksum in four lanes of eight bytes, fed in pieces: it tells a journal cut
// short or with blocks that never reached the disk from a whole one.
class JournalChecksum {
public:
    // Collects bytes until a block of 32 is full and mixes it, so the result does not depend on
    // how the input was cut. That matters because JournalBytes feeds a journal in one piece and
    // RecoverFromJournal in blocks of 1 MiB.
    void add(const uint8_t* bytes, size_t count) {
        total_ += count;
        while (count > 0) {
            // With 20 bytes pending and 50 to add, this takes 12 and mixes a block, takes 32 and
            // mixes another, then leaves 6 pending.
            const size_t take = std::min(count, pending_.size() - pendingCount_);
            std::memcpy(pending_.data() + pendingCount_, bytes, take);
            pendingCount_ += take;
            bytes += take;
            count -= take;
            if (pendingCount_ == pending_.size()) {
                mixBlock(pending_.data());
                pendingCount_ = 0;
            }
        }
    }
    void add(std::string_view bytes) { add(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()); }

    // Folds in the total length, the four lanes and the up to 31 bytes that did not fill a block.
    // It changes no state, so more bytes could still be added afterwards.
    uint64_t value() const {
        uint64_t digest = total_ * Multiplier;
        for (const uint64_t lane : lanes_)
            digest = (digest ^ Avalanche(lane)) * Multiplier + Increment;
        for (size_t i = 0; i < pendingCount_; ++i)
            digest = (digest ^ pending_[i]) * 0x100000001b3ull;
        return Avalanche(digest);
    }

private:
    static constexpr uint64_t Multiplier = 0x9e3779b97f4a7c15ull;
    static constexpr uint64_t Increment = 0xd6e8feb86659fd93ull;

    static uint64_t Avalanche(uint64_t value) {
        value ^= value >> 31;
        value *= 0xbf58476d1ce4e5b9ull;
        value ^= value >> 27;
        value *= 0x94d049bb133111ebull;
        return value ^ (value >> 33);
    }
    // Gives each lane its own eight bytes of the block: lane 2 takes bytes 16 to 23.
    void mixBlock(const uint8_t* block) {
        for (size_t lane = 0; lane < lanes_.size(); ++lane) {
            const uint64_t word = NumberAt(block + 8 * lane);
            const uint64_t mixed = lanes_[lane] ^ (word * Increment);
            // A rotation left by 29 bits (29 + 35 = 64), so no bit of the mixed word is lost
            // before the multiplication.
            lanes_[lane] = ((mixed << 29) | (mixed >> 35)) * Multiplier;
        }
    }

    std::array<uint64_t, 4> lanes_ = {0x243f6a8885a308d3ull, 0x13198a2e03707344ull, 0xa4093822299f31d0ull,
                                      0x082efa98ec4e6c89ull};
    std::array<uint8_t, 32> pending_{};
    size_t pendingCount_ = 0;
    uint64_t total_ = 0;
};

// Records old bytes and no new ones, since the journal can undo a write but not finish it. One
// stretch of 3 bytes makes 32 + 16 + 3 + 8 = 59 bytes. The checksum is computed before it is
// appended, so it covers all but itself.
std::string JournalBytes(int64_t archiveLength, uint64_t inode, const std::vector<PatchedStretch>& changes) {
    std::string journal(Magic.begin(), Magic.end());
    PutNumber(journal, static_cast<uint64_t>(archiveLength));
    PutNumber(journal, inode);
    PutNumber(journal, changes.size());
    for (const PatchedStretch& change : changes) {
        PutNumber(journal, static_cast<uint64_t>(change.offset));
        PutNumber(journal, change.before.size());
        journal += change.before;
    }
    JournalChecksum checksum;
    checksum.add(journal);
    PutNumber(journal, checksum.value());
    return journal;
}

// Reads exactly count bytes at offset; false on a failure or an early end.
bool ReadExactly(int fd, int64_t offset, uint8_t* out, size_t count) {
    // One read may return less than was asked for, so it goes on from where the last one ended.
    size_t done = 0;
    while (done < count) {
        size_t got = 0;
        if (int error = ReadAt(fd, offset + static_cast<int64_t>(done), out + done, count - done, got)) {
            errno = error;
            return false;
        }
        // An early end leaves errno as it was; a failed read sets it for the caller's message.
        if (got == 0)
            return false;
        done += got;
    }
    return true;
}

// Owns an open file and closes it on every way out of RecoverFromJournal, by return or by throw.
// It cannot be copied, as two owners would close the same number twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { CloseFile(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Looks at the name itself and follows no link, so a link that leads nowhere still counts as
// something in the journal's place.
bool Exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// Holds positions alone; the old bytes stay in the journal until their stretch is put back, so
// memory holds one stretch at a time.
struct JournalStretch {
    int64_t journalOffset = 0; // of its old bytes
    int64_t offset = 0;
    int64_t length = 0;
};

} // namespace

// Resolves links first, so that a writer that came through a link and one that came by the real
// name look for the same journal. If the path cannot be resolved, the name is built from the path
// as given.
std::filesystem::path JournalPathFor(const std::filesystem::path& archive) {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(archive, error);
    if (error)
        resolved = archive;
    resolved += ".journal"; // the name never passes through a narrow string
    return resolved;
}

std::vector<PatchedStretch> WriteInPlace(FileChannel& archive, std::span<const InPlaceStretch> stretches,
                                         FileOps& ops, const std::function<void()>& verify) {
    CheckArchiveWritable(archive);
    const std::string name = archive.path().filename().string();
    // Ends the errors thrown before the first new byte goes into the archive.
    const std::string refused = "; nothing was written";
    const std::filesystem::path journal = JournalPathFor(archive.path());
    const std::filesystem::path folder = journal.parent_path();
    const std::string journalName = journal.filename().string();

    // A killed writer's journal is rolled back first: it must not undo this write later.
    if (Exists(journal)) {
        const JournalRecovery left = RecoverFromJournal(archive.path(), ops);
        if (!left.archiveMayBeWritten())
            throw DatError(left.message + refused);
        // The rollback may just have rewritten the archive, so the check the caller made before
        // this call no longer covers what is on disk.
        if (left.outcome == JournalRecovery::Outcome::RolledBack)
            CheckUnchangedOnDisk(archive);
    }

    // stem() takes ".journal" off again: "ART.DAT.journal" gives "ART.DAT", with links already
    // resolved.
    RemoveStaleScratchFiles(journal.parent_path() / journal.stem()); // as every writer does

    // Only the bytes that change are journaled and written.
    const int64_t length = archive.length();
    std::vector<PatchedStretch> changes;
    for (const InPlaceStretch& stretch : stretches) {
        const auto size = static_cast<int64_t>(stretch.bytes.size());
        // Compares with the room left instead of adding offset and size, which could overflow. In
        // a file of 100 bytes, 2 bytes at offset 98 fit and 3 do not; an offset past the end makes
        // the room negative and is refused too.
        if (stretch.offset < 0 || size > length - stretch.offset)
            throw DatError(name + ": a write in place would reach past the end of the file" + refused);
        // read() counts from 1, while stretches and writeAt count from 0.
        const std::string old = archive.read(stretch.offset + 1, size);
        // Trims equal bytes from both ends. Old "ABCDEF" and new "ABXYEF" at offset 100 give first
        // = 2 and end = 4, so "CD" and "XY" are recorded at offset 102. Equal bytes between two
        // changed ones stay in the stretch.
        size_t first = 0;
        while (first < old.size() && old[first] == stretch.bytes[first])
            ++first;
        if (first == old.size())
            continue;
        // The byte at first is known to differ, so end stops at first + 1 at the latest and a
        // recorded stretch is never empty. RecoverFromJournal relies on that: it takes a length of
        // 0 for a mismatch.
        size_t end = old.size();
        while (end > first && old[end - 1] == stretch.bytes[end - 1])
            --end;
        changes.push_back({stretch.offset + static_cast<int64_t>(first), old.substr(first, end - first),
                           stretch.bytes.substr(first, end - first)});
    }
    if (changes.empty()) {
        if (verify)
            verify(); // the caller learns what the file holds all the same
        return {};
    }
    // Stretches that overlap would have no one old version to record for the undo.
    std::vector<std::pair<int64_t, int64_t>> spans;
    spans.reserve(changes.size());
    for (const PatchedStretch& change : changes)
        spans.emplace_back(change.offset, change.offset + static_cast<int64_t>(change.before.size()));
    // Once sorted by start, comparing neighbours is enough. Spans end one past their last byte, so
    // 10-14 and 14-16 may touch, while 10-14 and 13-16 are refused. The spans are the trimmed
    // ones: stretches that share only unchanged bytes pass.
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i)
        if (spans[i].first < spans[i - 1].second)
            throw DatError(name + ": the stretches of a write in place overlap" + refused);

    FileIdentity identity;
    if (!IdentityOfDescriptor(archive.fileDescriptor(), identity))
        throw DatError(name + ": the archive cannot be examined" + because(errno) + refused);
    const std::string record = JournalBytes(length, identity.inode, changes);
    int journalFd = -1;
    if (int error = ops.createExclusive(journal, 0600, journalFd))
        throw DatError(name + ": the journal " + journalName + " cannot be created beside the archive" +
                       because(error) + refused);
    // The journal's content is flushed before its folder, and both before the archive is touched.
    // Without the folder's flush a power cut could lose the journal's name, and with it the way
    // back, after new bytes had reached the archive.
    int error = ops.writeAt(journalFd, 0, record);
    if (!error)
        error = ops.flush(journalFd);
    ops.close(journalFd);
    if (!error)
        error = ops.flushFolder(folder);
    // The archive has not been touched yet, so dropping the journal is all the undoing needed.
    if (error) {
        ops.remove(journal);
        throw DatError(name + ": the journal " + journalName + " could not be written" + because(error) +
                       refused);
    }

    // From here on the journal holds the way back.
    const int archiveFd = archive.fileDescriptor();
    // Puts the old bytes back and tells whether they are flushed to disk. The journal is removed
    // only after that flush; failing to remove it does not count as failure, since rolling back
    // again would write the same bytes.
    auto restore = [&] {
        bool restored = true;
        for (auto change = changes.rbegin(); restored && change != changes.rend(); ++change)
            restored = ops.writeAt(archiveFd, change->offset, change->before) == 0;
        restored = restored && ops.flush(archiveFd) == 0;
        if (!restored)
            return false; // the journal stays: the next open puts the old bytes back
        const int removal = ops.removeFile(journal);
        if (removal == 0)
            ops.flushFolder(folder);
        archive.refreshIdentity();
        return true; // a journal that stays holds what the archive holds again
    };
    const std::string restoredLater = "; the archive will be rolled back when it is next opened";
    // Throws on both paths, so the steps after a call to it do not run.
    auto fail = [&](const std::string& what) {
        if (restore())
            throw DatError(what + "; the archive was left as it was");
        throw DatError(what + restoredLater);
    };
    for (const PatchedStretch& change : changes)
        if (int writeError = ops.writeAt(archiveFd, change.offset, change.after))
            fail(name + ": the archive could not be written" + because(writeError));
    // Must come before the journal is removed: otherwise a power cut could leave some of the new
    // bytes on disk with no record of the old ones.
    if (int flushError = ops.flush(archiveFd))
        fail(name + ": the archive could not be flushed to disk" + because(flushError));
    if (verify) {
        try {
            verify();
        } catch (const DatError& failure) {
            // Once the old bytes are back, the caller gets verify's own error unchanged.
            if (restore())
                throw;
            throw DatError(failure.what() + restoredLater);
        }
    }
    // This is the point where the write takes effect: a kill before it leads to a rollback at the
    // next open, one after it leaves the new bytes standing.
    if (int removeError = ops.removeFile(journal))
        fail(name + ": the journal " + journalName + " could not be removed" + because(removeError));
    if (int flushError = ops.flushFolder(folder))
        fail(name + ": the folder could not be flushed to disk" + because(flushError));
    // The writes above changed the file under the channel, so its identity is taken afresh.
    archive.refreshIdentity();
    return changes;
}

// Judges the journal in steps: is it a plain file, does it start like a journal, is its checksum
// right, does it match this archive. The archive is written only when all hold. What cannot be
// matched is reported as Kept, which bars writing; failed reads and writes throw.
JournalRecovery RecoverFromJournal(const std::filesystem::path& archive, FileOps& ops) {
    const std::filesystem::path journal = JournalPathFor(archive);
    if (!Exists(journal))
        return {};
    // A writer holds this lock while its journal exists, so once it is had here, a journal still
    // present has no living writer. The look before it spares the usual open, with no journal,
    // from locking.
    const ArchiveWriteLock lock(archive);
    if (!Exists(journal))
        return {}; // its writer finished while this one waited

    const std::string name = archive.filename().string();
    const std::string journalName = journal.filename().string();
    const std::string notWritten = "; the archive is not opened for writing";
    auto kept = [&](const std::string& why) {
        return JournalRecovery{JournalRecovery::Outcome::Kept, name + ": " + journalName + " " + why};
    };
    const std::string mismatch =
        "is the journal of an unfinished write but does not match the archive; it was kept" + notWritten;

    // The result of OpenFile is not needed: a failed open leaves the descriptor at -1, which the
    // test below catches along with folders and other things that are not regular files.
    int openedJournal = -1;
    OpenFile(journal, OpenFor::ReadingFoundFile, openedJournal);
    const Descriptor journalFd(openedJournal);
    FileStatus journalInfo;
    if (journalFd.get() < 0 || StatusOfDescriptor(journalFd.get(), journalInfo) != 0 || !journalInfo.regular)
        return kept("is in the way of the archive's journal; it was kept" + notWritten);
    const int64_t journalLength = journalInfo.identity.size;

    // A journal whose checksum fails was being written when its writer died: the archive
    // was never touched. A file that does not start like a journal is someone else's.
    std::array<uint8_t, HeaderLength> header{};
    // A journal cut off early may be shorter than its header; what is missing stays zero in
    // header.
    const auto headBytes = static_cast<size_t>(std::min<int64_t>(journalLength, HeaderLength));
    if (!ReadExactly(journalFd.get(), 0, header.data(), headBytes))
        throw DatError(name + ": the journal " + journalName + " cannot be read" + because(errno));
    const size_t magicBytes = std::min(headBytes, Magic.size());
    // Compares as much of the magic as the file has, so a file of the 5 bytes "DatJr" passes as a
    // cut-off journal, and so does an empty one. Zeros pass too, as blocks that never reached the
    // disk can read as zeros. The checksum then decides.
    const bool startsAsJournal =
        std::equal(header.begin(), header.begin() + static_cast<std::ptrdiff_t>(magicBytes),
                   reinterpret_cast<const uint8_t*>(Magic.data())) ||
        std::all_of(header.begin(), header.begin() + static_cast<std::ptrdiff_t>(magicBytes),
                    [](uint8_t byte) { return byte == 0; });
    if (!startsAsJournal)
        return kept("is not a journal of this program; it was kept" + notWritten);
    // Even a journal without stretches has 40 bytes; a shorter one is torn, and its checksum need
    // not be read.
    bool whole = journalLength >= HeaderLength + ChecksumLength;
    if (whole) {
        JournalChecksum checksum;
        std::vector<uint8_t> block(size_t{1} << 20);
        const int64_t body = journalLength - ChecksumLength;
        for (int64_t at = 0; at < body;) {
            const auto count =
                static_cast<size_t>(std::min<int64_t>(body - at, static_cast<int64_t>(block.size())));
            if (!ReadExactly(journalFd.get(), at, block.data(), count))
                throw DatError(name + ": the journal " + journalName + " cannot be read" + because(errno));
            checksum.add(block.data(), count);
            at += static_cast<int64_t>(count);
        }
        std::array<uint8_t, ChecksumLength> stored{};
        if (!ReadExactly(journalFd.get(), body, stored.data(), stored.size()))
            throw DatError(name + ": the journal " + journalName + " cannot be read" + because(errno));
        whole = NumberAt(stored.data()) == checksum.value();
    }
    if (!whole) {
        if (int error = ops.removeFile(journal))
            return kept("was left by a write killed before it changed the archive, and cannot be removed" +
                        because(error) + notWritten);
        ops.flushFolder(journal.parent_path());
        return {JournalRecovery::Outcome::TornRemoved,
                name + ": a write killed before it changed the archive left " + journalName +
                    "; it was removed"};
    }

    // A whole journal: it must describe this very file.
    const uint64_t recordedLength = NumberAt(header.data() + 8);
    // Byte 16 follows the magic and the length, in the order JournalBytes wrote them.
    const uint64_t recordedInode = NumberAt(header.data() + 16);
    const uint64_t count = NumberAt(header.data() + 24);
    int openedArchive = -1;
    int openError = OpenFile(archive, OpenFor::ReadingAndWriting, openedArchive);
    const Descriptor archiveFd(openedArchive);
    if (openError == EACCES || openError == EROFS || openError == EPERM)
        return kept("holds the old bytes of an unfinished write, but the archive is read-only: it was not "
                    "rolled back and may hold part of that write");
    FileStatus archiveInfo;
    if (openError == 0)
        openError = StatusOfDescriptor(archiveFd.get(), archiveInfo);
    if (openError)
        throw DatError(name + ": the archive cannot be opened to roll back an unfinished write" +
                       because(openError));
    const auto archiveLength = static_cast<uint64_t>(archiveInfo.identity.size);
    // A write in place keeps both length and inode. If either differs, the archive was replaced or
    // resized since, and the old bytes would land in the wrong content.
    if (recordedLength != archiveLength || recordedInode != archiveInfo.identity.inode ||
        count > MaxStretches)
        return kept(mismatch);
    // Every stretch is checked before any is put back, so a journal that fails here leaves the
    // archive untouched.
    std::vector<JournalStretch> stretches;
    int64_t at = HeaderLength;
    const int64_t body = journalLength - ChecksumLength;
    for (uint64_t i = 0; i < count; ++i) {
        std::array<uint8_t, StretchHeaderLength> head{};
        if (at + StretchHeaderLength > body)
            return kept(mismatch);
        if (!ReadExactly(journalFd.get(), at, head.data(), head.size()))
            throw DatError(name + ": the journal " + journalName + " cannot be read" + because(errno));
        const uint64_t offset = NumberAt(head.data());
        const uint64_t length = NumberAt(head.data() + 8);
        at += StretchHeaderLength;
        // The tests subtract, so huge numbers cannot wrap round: in an archive of 100 bytes,
        // offset 90 with length 11 fails because 11 > 10. The order matters, as offset must be
        // known to lie within the archive before it is subtracted.
        if (length == 0 || offset > archiveLength || length > archiveLength - offset ||
            length > static_cast<uint64_t>(body - at))
            return kept(mismatch);
        stretches.push_back({at, static_cast<int64_t>(offset), static_cast<int64_t>(length)});
        at += static_cast<int64_t>(length);
    }
    // The stretches must end exactly where the checksum begins. For one stretch of 3 bytes in a
    // journal of 59, at goes from 32 to 48 to 51, which is 59 - 8.
    if (at != body)
        return kept(mismatch);

    // Last written, first put back; bytes that hold their old value already stay untouched.
    std::string old;
    std::string now;
    for (auto stretch = stretches.rbegin(); stretch != stretches.rend(); ++stretch) {
        old.resize(static_cast<size_t>(stretch->length));
        now.resize(old.size());
        if (!ReadExactly(journalFd.get(), stretch->journalOffset, reinterpret_cast<uint8_t*>(old.data()),
                         old.size()) ||
            !ReadExactly(archiveFd.get(), stretch->offset, reinterpret_cast<uint8_t*>(now.data()),
                         now.size()))
            throw DatError(name + ": an unfinished write cannot be rolled back: a file cannot be read" +
                           because(errno));
        // Also lets a rollback that was itself killed be run again from the start: the journal is
        // still there, and stretches already put back are passed over.
        if (old == now)
            continue;
        if (int error = ops.writeAt(archiveFd.get(), stretch->offset, old))
            throw DatError(name + ": an unfinished write could not be rolled back" + because(error));
    }
    // Runs even when nothing was written just now, since an earlier rollback may have put the
    // bytes back and died before flushing them.
    if (int error = ops.flush(archiveFd.get()))
        throw DatError(name + ": an unfinished write could not be rolled back" + because(error));
    const std::string rolledBack = name + ": a write that was killed before it ended was rolled back";
    // The archive is right again, but a journal that stays would undo whatever is written next, so
    // writing remains barred.
    if (int error = ops.removeFile(journal))
        return kept("could not be removed after the rollback" + because(error) + notWritten);
    ops.flushFolder(journal.parent_path());
    return {JournalRecovery::Outcome::RolledBack,
            rolledBack + "; the archive is as it was before that write"};
}

} // namespace dat
