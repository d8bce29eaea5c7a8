/*
 * Turns the first image of a GIF into palette indexes, one byte a pixel, without converting them
 * to colours. Memory and disk input differ just in the byte source built for them; one block loop
 * then reads the header, remembers the latest transparency setting and stops at the first image.
 * That image's LZW codes are drawn through the same byte source, so the loop and the code reader
 * share one position and must consume bytes strictly in file order. A fault throws, so a caller
 * gets a complete picture or none.
 */
#include "bitmap/IndexedGif.h"
#include "bitmap/PictureFileBytes.h"

#include "archive/Format.h"
#include "host/DatError.h"
#include "host/FileChannel.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <system_error>

namespace dat {

namespace {

constexpr int MaxCodes = 4096; // 12-bit codes

[[noreturn]] void Refuse(std::string_view fileName, const std::string& fault) {
    throw DatError(std::string(fileName) + ": " + fault);
}

// The file's bytes in order, from memory or from a file a slice at a time; reading past
// the end is refused.
class ByteInput {
public:
    ByteInput(std::span<const uint8_t> bytes, std::string_view fileName)
        : bytes_(bytes), length_(static_cast<int64_t>(bytes.size())), fileName_(fileName) {}
    ByteInput(const FileChannel& file, std::string_view fileName)
        : file_(&file), length_(file.length()), fileName_(fileName) {}

    uint8_t byte() {
        if (position_ >= length_)
            Refuse(fileName_,
                   "the file ends after " + std::to_string(length_) + " bytes, inside the picture");
        if (file_ == nullptr)
            return bytes_[static_cast<size_t>(position_++)];
        // A slice is loaded when the position lies outside the present one: at the first read,
        // when the buffer is empty, and after a skip past its end. Read straight through, a
        // 70000-byte file comes as 65536 and then 4464 bytes.
        if (position_ < bufferStart_ || position_ >= bufferStart_ + static_cast<int64_t>(buffer_.size())) {
            bufferStart_ = position_;
            buffer_.resize(static_cast<size_t>(std::min<int64_t>(int64_t{1} << 16, length_ - position_)));
            file_->readInto(position_ + 1, buffer_);
        }
        return buffer_[static_cast<size_t>(position_++ - bufferStart_)];
    }
    uint16_t little16() {
        // The low byte is read in a statement of its own because C++ leaves the order of two calls
        // within one expression open. Bytes 0x40, 0x01 give 64 + 256 = 320.
        const uint8_t low = byte();
        return static_cast<uint16_t>(low | byte() << 8);
    }
    void skip(int64_t count) {
        if (count > length_ - position_)
            Refuse(fileName_,
                   "the file ends after " + std::to_string(length_) + " bytes, inside the picture");
        position_ += count;
    }
    // Steps over data sub-blocks up to and including their terminator.
    void skipSubBlocks() {
        while (const uint8_t size = byte())
            skip(size);
    }
    int64_t position() const { return position_; }

private:
    std::span<const uint8_t> bytes_;
    const FileChannel* file_ = nullptr;
    int64_t length_ = 0;
    int64_t position_ = 0;
    std::vector<uint8_t> buffer_;
    int64_t bufferStart_ = 0;
    std::string_view fileName_;
};

// The bits of the compressed data, least significant first, across its sub-blocks.
class CodeReader {
public:
    explicit CodeReader(ByteInput& input) : input_(input) {}
    // False when the data's sub-blocks end before the code does.
    bool read(int size, int& code) {
        // At most 11 bits are held when a 12-bit code is asked for, so a new byte makes 19 at the
        // most and the 32-bit store cannot overflow. Leftover bits carry over, as a code may
        // straddle two sub-blocks.
        while (bitCount_ < size) {
            if (blockLeft_ == 0) {
                // A length of zero is the terminator. It is remembered so that a further call
                // fails too, instead of taking the bytes after the image for another sub-block.
                if (ended_ || (blockLeft_ = input_.byte()) == 0) {
                    ended_ = true;
                    return false;
                }
            }
            bits_ |= uint32_t{input_.byte()} << bitCount_;
            bitCount_ += 8;
            --blockLeft_;
        }
        code = static_cast<int>(bits_ & ((1u << size) - 1));
        bits_ >>= size;
        bitCount_ -= size;
        return true;
    }

private:
    ByteInput& input_;
    uint32_t bits_ = 0;
    int bitCount_ = 0;
    int blockLeft_ = 0;
    bool ended_ = false;
};

void DecodeImageData(ByteInput& input, int minimumCodeSize, bool interlaced, IndexedGif& gif,
                     std::string_view fileName) {
    const auto width = static_cast<size_t>(gif.width);
    const size_t total = width * static_cast<size_t>(gif.height);
    std::vector<int> rowOrder; // file row n is picture row rowOrder[n]
    rowOrder.reserve(static_cast<size_t>(gif.height));
    if (interlaced) {
        // Four passes over the picture: a height of 10 gives rows 0 8, then 4, then 2 6, then 1 3
        // 5 7 9.
        for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
            for (int y = start; y < gif.height; y += step)
                rowOrder.push_back(y);
    } else {
        for (int y = 0; y < gif.height; ++y)
            rowOrder.push_back(y);
    }
    size_t given = 0;
    // Counts past the total without storing, since the last string may run beyond the final pixel.
    auto put = [&](uint8_t index) {
        if (given < total)
            gif.indexes[static_cast<size_t>(rowOrder[given / width]) * width + given % width] = index;
        ++given;
    };

    // Codes below clear are pixels themselves, clear and end are commands, and strings are
    // numbered from clear + 2. A minimum size of 8 gives 256, 257 and 258, with codes starting at
    // 9 bits.
    const int clear = 1 << minimumCodeSize;
    const int end = clear + 1;
    // A string is stored as the code of all but its last index, plus that last index. Its first
    // index is kept as well, so that it is known without walking the chain.
    std::array<uint16_t, MaxCodes> prefix{};
    std::array<uint8_t, MaxCodes> suffix{};
    std::array<uint8_t, MaxCodes> first{};
    for (int code = 0; code < clear; ++code) {
        suffix[static_cast<size_t>(code)] = static_cast<uint8_t>(code);
        first[static_cast<size_t>(code)] = static_cast<uint8_t>(code);
    }
    std::array<uint8_t, MaxCodes> string{};
    auto emit = [&](int code) { // the string of a code the table holds
        size_t length = 0;
        // The chain yields the string backwards, so it is gathered first and put in reverse. An
        // entry's prefix is always a lower code, so the walk ends and cannot outgrow the buffer.
        while (code > end) {
            string[length++] = suffix[static_cast<size_t>(code)];
            code = prefix[static_cast<size_t>(code)];
        }
        string[length++] = static_cast<uint8_t>(code);
        while (length > 0)
            put(string[--length]);
    };

    CodeReader codes(input);
    int codeSize = minimumCodeSize + 1;
    int next = clear + 2;
    int previous = -1;
    int code = 0;
    while (given < total) {
        if (!codes.read(codeSize, code) || code == end)
            break;
        if (code == clear) {
            codeSize = minimumCodeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        // The first code after a reset, or at the start, must be a bare index and adds no entry,
        // as there is no earlier string to extend.
        if (previous < 0) {
            if (code >= clear)
                Refuse(fileName, "the compressed image data holds the code " + std::to_string(code) +
                                     " before any string");
            put(static_cast<uint8_t>(code));
            previous = code;
            continue;
        }
        uint8_t head = 0;
        if (code < next) {
            head = first[static_cast<size_t>(code)];
            emit(code);
        } else if (code == next && next < MaxCodes) {
            // The code about to be defined: its string is the previous one followed by that one's
            // own first index. With a minimum size of 2, codes 4, 1, 6 clear the table, put 1,
            // then put 1 1.
            head = first[static_cast<size_t>(previous)];
            emit(previous);
            put(head);
        } else {
            Refuse(fileName, "the compressed image data holds the code " + std::to_string(code) +
                                 " that its table does not");
        }
        // The new entry is the previous string plus the first index of the present one. A full
        // table gains nothing until a clear code.
        if (next < MaxCodes) {
            prefix[static_cast<size_t>(next)] = static_cast<uint16_t>(previous);
            suffix[static_cast<size_t>(next)] = head;
            first[static_cast<size_t>(next)] = first[static_cast<size_t>(previous)];
            ++next;
            // The width grows once the next free code no longer fits: from 9 to 10 bits when next
            // becomes 512.
            if (next == 1 << codeSize && codeSize < 12)
                ++codeSize;
        }
        previous = code;
    }
    if (given < total)
        Refuse(fileName, "the compressed image data gives " + std::to_string(given) + " of the " +
                             std::to_string(gif.width) + " x " + std::to_string(gif.height) +
                             " pixels; the file does not hold the others");
}

// A colour table of 2^(size + 1) entries of red, green and blue.
std::vector<Rgb> ReadColourTable(ByteInput& input, uint8_t size) {
    // The mask lets a caller hand over the whole flags byte: 0xF7 gives 2 << 7 = 256 entries.
    std::vector<Rgb> colours(size_t{2} << (size & 7));
    for (Rgb& colour : colours)
        for (uint8_t& channel : colour)
            channel = input.byte();
    return colours;
}

IndexedGif Decode(ByteInput& input, std::string_view fileName, const std::function<void(int, int)>& sized) {
    uint8_t signature[6];
    for (uint8_t& byte : signature)
        byte = input.byte();
    if (!LooksLikeGif(signature))
        Refuse(fileName, "not a GIF file");
    IndexedGif gif;
    gif.width = input.little16();
    gif.height = input.little16();
    const uint8_t screenFlags = input.byte();
    input.skip(2); // background colour, aspect ratio
    if (screenFlags & 0x80)
        gif.colours = ReadColourTable(input, screenFlags);
    if (gif.width == 0 || gif.height == 0)
        Refuse(fileName, "the picture has no pixels");
    if (gif.width > MaxImageSide || gif.height > MaxImageSide ||
        int64_t{gif.width} * gif.height > MaxSurfacePixels)
        Refuse(fileName, "the picture of " + std::to_string(gif.width) + " x " + std::to_string(gif.height) +
                             " pixels is larger than a picture can be");

    int transparent = -1; // none
    for (;;) {
        const int64_t blockAt = input.position();
        const uint8_t introducer = input.byte();
        if (introducer == 0x21) { // extension
            const uint8_t label = input.byte();
            if (label == 0xF9) { // graphic control: the transparent index of the next image
                const uint8_t size = input.byte();
                if (size >= 4) {
                    const uint8_t flags = input.byte();
                    input.skip(2); // delay
                    const uint8_t index = input.byte();
                    transparent = (flags & 1) ? index : -1;
                    // A longer block's remaining bytes are passed over, which leaves the input at
                    // the sub-block length that skipSubBlocks expects.
                    input.skip(size - 4);
                } else {
                    input.skip(size);
                }
            }
            input.skipSubBlocks();
        } else if (introducer == 0x2C) { // image
            const uint16_t left = input.little16();
            const uint16_t top = input.little16();
            const uint16_t imageWidth = input.little16();
            const uint16_t imageHeight = input.little16();
            const uint8_t imageFlags = input.byte();
            // Indexes are stored by picture width and without an offset, so a partial image would
            // not fit them.
            if (left != 0 || top != 0 || imageWidth != gif.width || imageHeight != gif.height)
                Refuse(fileName, "the first image (" + std::to_string(imageWidth) + " x " +
                                     std::to_string(imageHeight) + " at " + std::to_string(left) + ", " +
                                     std::to_string(top) + ") does not cover the whole picture");
            if (imageFlags & 0x80)
                gif.colours = ReadColourTable(input, imageFlags);
            const int minimumCodeSize = input.byte();
            if (minimumCodeSize < 2 || minimumCodeSize > 8)
                Refuse(fileName,
                       "the image's code size " + std::to_string(minimumCodeSize) + " is not 2 to 8");
            // Called before the pixel buffer is allocated, so a caller that throws on the size
            // avoids that cost.
            if (sized)
                sized(gif.width, gif.height);
            gif.indexes.assign(static_cast<size_t>(gif.width) * static_cast<size_t>(gif.height), 0);
            DecodeImageData(input, minimumCodeSize, (imageFlags & 0x40) != 0, gif, fileName);
            if (transparent >= 0)
                gif.transparentIndex = static_cast<uint8_t>(transparent);
            return gif;
        } else if (introducer == 0x3B) {
            Refuse(fileName, "the GIF file holds no image");
        } else {
            Refuse(fileName, "a block of unknown kind " + std::to_string(introducer) + " at byte " +
                                 std::to_string(blockAt));
        }
    }
}

} // namespace

bool LooksLikeGif(std::span<const uint8_t> bytes) {
    return bytes.size() >= 6 &&
           (std::memcmp(bytes.data(), "GIF87a", 6) == 0 || std::memcmp(bytes.data(), "GIF89a", 6) == 0);
}

IndexedGif DecodeIndexedGif(std::span<const uint8_t> fileBytes, std::string_view fileName,
                            const std::function<void(int width, int height)>& sized) {
    ByteInput input(fileBytes, fileName);
    return Decode(input, fileName, sized);
}

IndexedGif ReadIndexedGif(const std::filesystem::path& path,
                          const std::function<void(int width, int height)>& sized) {
    // Both locals must outlive input, which keeps a view of the name and a pointer to the channel.
    const std::string fileName = path.filename().string();
    const FileChannel file = OpenOrdinaryFile(path);
    ByteInput input(file, fileName);
    return Decode(input, fileName, sized);
}

} // namespace dat
