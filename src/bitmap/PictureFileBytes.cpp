/*
 * Reads files into memory no further than needed. ReadPictureFileBytes takes up to 64 bytes first,
 * works out from them where the picture ends, and then extends the same string to that point
 * through PictureFileHandle. The two functions at the end serve callers that want an open channel
 * or a whole file under a length limit. Each way tests the path for an ordinary file before
 * opening it.
 */
#include "bitmap/PictureFileBytes.h"
#include "archive/ByteReader.h"

#include "host/DatError.h"
#include "host/SystemFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace dat {

namespace {

uint32_t LittleEndian32(const std::string& bytes, size_t at) {
    ByteReader reader(bytes, static_cast<int64_t>(at));
    return reader.le32();
}

class PictureFileHandle {
public:
    PictureFileHandle(const std::filesystem::path& path, std::string name) : name_(std::move(name)) {
        // O_NONBLOCK: a FIFO that slipped past the check must not hang the open.
        // Not waiting on a FIFO that slipped past the check.
        if (int error = OpenFile(path, OpenFor::ReadingNeverWaiting, fd_))
            throw DatError(name_ + ": cannot be opened (" + std::strerror(error) + ")");
        // The path was tested before the open and may name something else by now, so the opened
        // descriptor is asked again. The length is taken here once; bytes added to the file later
        // are ignored.
        FileStatus info;
        if (StatusOfDescriptor(fd_, info) != 0 || !info.regular)
            throw DatError(name_ + ": is not an ordinary file; only picture files are read");
        length_ = info.identity.size;
    }
    ~PictureFileHandle() { CloseFile(fd_); }
    PictureFileHandle(const PictureFileHandle&) = delete;
    PictureFileHandle& operator=(const PictureFileHandle&) = delete;

    int64_t length() const { return length_; }
    // Appends the bytes [bytes.size(), end) of the file (end within the file).
    void readUpTo(std::string& bytes, int64_t end) const {
        // The string's size is also the next file position, so bytes must hold the file's
        // beginning without gaps. An end below the present size would cut the string instead of
        // reading.
        size_t done = bytes.size();
        bytes.resize(static_cast<size_t>(end));
        // One ReadAt may deliver less than asked, so the loop goes on from done; a read of 0 bytes
        // must stop it, or it would never end.
        while (done < bytes.size()) {
            size_t got = 0;
            const int error =
                ReadAt(fd_, static_cast<int64_t>(done), bytes.data() + done, bytes.size() - done, got);
            if (error || got == 0)
                throw DatError(name_ + ": cannot be read (" +
                               (error ? std::strerror(error) : "it got shorter") + ")");
            done += got;
        }
    }

private:
    std::string name_;
    int fd_ = -1;
    int64_t length_ = 0;
};

// Where a BMP's picture ends: its pixel data as the headers give it.
int64_t BitmapEnd(const std::string& head) {
    const int64_t pixelOffset = LittleEndian32(head, 10);
    const int64_t infoLength = LittleEndian32(head, 14);
    int64_t width = 0;
    int64_t height = 0;
    int64_t bits = 0;
    int64_t compression = 0;
    if (infoLength == 12) {
        width = LittleEndian32(head, 18) & 0xFFFF;
        height = LittleEndian32(head, 20) & 0xFFFF;
        bits = LittleEndian32(head, 24) & 0xFFFF;
    } else {
        width = static_cast<int32_t>(LittleEndian32(head, 18));
        height = static_cast<int32_t>(LittleEndian32(head, 22));
        bits = LittleEndian32(head, 28) & 0xFFFF;
        compression = LittleEndian32(head, 30);
    }
    // A negative height means rows stored top first; only its size counts here. In int64_t even
    // -2^31 can be negated.
    height = height < 0 ? -height : height;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits give (120 + 31) / 32 * 4 = 16. The clamps
    // keep the products small enough for int64_t whatever the headers say.
    const int64_t stride =
        (std::clamp<int64_t>(width, 0, int64_t{1} << 20) * std::clamp<int64_t>(bits, 0, 64) + 31) / 32 * 4;
    const bool packed = compression == 0 || compression == 3 || compression == 6;
    const int64_t pixelBytes = packed ? stride * std::min<int64_t>(height, int64_t{1} << 20)
                                      : static_cast<int64_t>(LittleEndian32(head, 34));
    // A compressed picture that does not give its size is read whole.
    if (!packed && pixelBytes == 0)
        return -1;
    return pixelOffset + pixelBytes;
}

} // namespace

std::string ReadPictureFileBytes(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    std::error_code error;
    // With an error_code a failed lookup does not throw filesystem_error; it counts as not
    // existing and becomes a DatError.
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status))
        throw DatError(name + ": the picture file does not exist");
    if (!std::filesystem::is_regular_file(status))
        throw DatError(name + ": is not an ordinary file; only picture files are read");
    const PictureFileHandle file(path, name);
    const int64_t length = file.length();
    const std::string tooLarge = name + ": the picture is larger than a picture can be";

    std::string bytes;
    file.readUpTo(bytes, std::min<int64_t>(length, 64));
    int64_t end = length;
    if (bytes.compare(0, 2, "BM") == 0 && bytes.size() >= 30) {
        const int64_t bitmapEnd = BitmapEnd(bytes);
        // The end is kept between the bytes already read and the file's length: with 64 read of
        // 5000, a computed end of 1078 stays and one of 40 becomes 64. Without a usable end the
        // whole file is taken.
        if (bitmapEnd > 0)
            end = std::min(length, std::max<int64_t>(bitmapEnd, static_cast<int64_t>(bytes.size())));
    } else if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
        // Chunks are walked to IEND, reading only as far as they reach.
        int64_t at = 8;
        for (;;) {
            if (at + 12 > length)
                break; // cut short: the reader says what is missing
            if (at + 8 > MaxPictureFileBytes)
                throw DatError(tooLarge);
            // Only the chunk's length and type are needed now, but the string has no gaps, so the
            // preceding chunk's data is read with them. The max keeps bytes already read from
            // being cut off.
            file.readUpTo(bytes, std::max<int64_t>(static_cast<int64_t>(bytes.size()), at + 8));
            // The 12 covers length, type and checksum: a first chunk at 8 with 13 data bytes ends
            // at 33. Each step moves at least 12 bytes on, so the walk ends.
            const int64_t chunkEnd = at + 12 + int64_t{BigEndian32At(bytes, static_cast<size_t>(at))};
            const bool last = bytes.compare(static_cast<size_t>(at) + 4, 4, "IEND") == 0;
            at = chunkEnd;
            if (last || at >= length)
                break;
        }
        end = std::min(length, at);
    }
    // The limit is held against the picture's end, not the file's length, and before the remaining
    // bytes are allocated.
    if (end > MaxPictureFileBytes)
        throw DatError(tooLarge);
    if (end > static_cast<int64_t>(bytes.size()))
        file.readUpTo(bytes, end);
    else
        bytes.resize(static_cast<size_t>(end));
    return bytes;
}

FileChannel OpenOrdinaryFile(const std::filesystem::path& path) {
    const std::string fileName = path.filename().string();
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status))
        throw DatError(fileName + ": no such file");
    if (!std::filesystem::is_regular_file(status))
        throw DatError(fileName + ": not a regular file");
    FileChannel file;
    file.openExisting(path);
    return file;
}

std::string ReadOrdinaryFile(const std::filesystem::path& path, int64_t maxBytes, std::string_view kind) {
    const FileChannel file = OpenOrdinaryFile(path);
    const int64_t length = file.length();
    if (length > maxBytes)
        throw DatError(path.filename().string() + ": the file is longer than " + std::string(kind) +
                       " can be (" + std::to_string(length) + " bytes)");
    // FileChannel positions count from 1, so this takes the file from its first byte to its last.
    return file.read(1, length);
}

} // namespace dat
