#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace dat {

// Reads the fields of a file format out of bytes in memory: big- and little-endian
// integers and runs of raw bytes, at positions counted in 64 bits. A read that the bytes
// do not hold returns zeros (an empty run) and fails the reader for good, so a parser can
// read a whole header and test ok() once. Nothing is ever read outside the bytes.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes, int64_t position = 0) : bytes_(bytes) {
        seek(position);
    }
    explicit ByteReader(std::string_view bytes, int64_t position = 0)
        : ByteReader(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), position) {}

    bool ok() const { return ok_; }
    int64_t position() const { return position_; }
    int64_t size() const { return static_cast<int64_t>(bytes_.size()); }
    int64_t remaining() const { return ok_ ? size() - position_ : 0; }
    // Whether count more bytes are there, without failing the reader.
    bool holds(int64_t count) const { return ok_ && count >= 0 && count <= size() - position_; }

    void seek(int64_t position) {
        if (position < 0 || position > size())
            fail();
        else
            position_ = position;
    }
    void skip(int64_t count) { take(count); }

    uint8_t u8() { return static_cast<uint8_t>(number(1, true)); }
    uint16_t be16() { return static_cast<uint16_t>(number(2, true)); }
    uint32_t be32() { return static_cast<uint32_t>(number(4, true)); }
    // The next count bytes as one big-endian number; a run longer than eight bytes keeps
    // the value of its last eight.
    uint64_t bigEndian(int count) { return number(count, true); }
    uint16_t le16() { return static_cast<uint16_t>(number(2, false)); }
    uint32_t le32() { return static_cast<uint32_t>(number(4, false)); }
    int32_t le32Signed() { return static_cast<int32_t>(le32()); }

    // The next count bytes; empty, and the reader failed, when they are not all there.
    std::span<const uint8_t> take(int64_t count) {
        if (!holds(count)) {
            fail();
            return {};
        }
        auto run = bytes_.subspan(static_cast<size_t>(position_), static_cast<size_t>(count));
        position_ += count;
        return run;
    }
    std::string text(int64_t count) {
        auto run = take(count);
        return std::string(reinterpret_cast<const char*>(run.data()), run.size());
    }

private:
    uint64_t number(int count, bool bigEndian) {
        auto run = take(count);
        uint64_t value = 0;
        for (size_t i = 0; i < run.size(); ++i)
            value = bigEndian ? value << 8 | run[i] : value | uint64_t{run[i]} << (8 * i);
        return value;
    }
    void fail() {
        ok_ = false;
        position_ = size();
    }

    std::span<const uint8_t> bytes_;
    int64_t position_ = 0;
    bool ok_ = true;
};

// One field at a fixed place, for tables whose bounds the caller has checked: zero when the
// bytes do not hold it.
inline uint32_t BigEndian32At(std::string_view bytes, size_t at) {
    ByteReader reader(bytes, static_cast<int64_t>(at));
    return reader.be32();
}
inline uint16_t BigEndian16At(std::string_view bytes, size_t at) {
    ByteReader reader(bytes, static_cast<int64_t>(at));
    return reader.be16();
}

// The little-endian fields of a header at fixed places (bitmap files): zero where the bytes
// do not hold them.
struct LittleEndianFields {
    std::span<const uint8_t> bytes;
    uint32_t u16(size_t at) const {
        ByteReader reader(bytes, static_cast<int64_t>(at));
        return reader.le16();
    }
    uint32_t u32(size_t at) const {
        ByteReader reader(bytes, static_cast<int64_t>(at));
        return reader.le32();
    }
    int32_t i32(size_t at) const { return static_cast<int32_t>(u32(at)); }
};

// Writing the archive's big-endian fields.
inline void PutBigEndian32(std::string& bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (24 - 8 * i) & 0xFF);
}
inline void AppendBigEndian32(std::string& bytes, uint32_t value) {
    bytes.append(4, '\0');
    PutBigEndian32(bytes, bytes.size() - 4, value);
}
inline void AppendBigEndian16(std::string& bytes, uint16_t value) {
    bytes.push_back(static_cast<char>(value >> 8));
    bytes.push_back(static_cast<char>(value & 0xFF));
}

} // namespace dat
