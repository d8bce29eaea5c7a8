/*
 * Assembles archive files byte by byte for the tests and gives them a temporary folder to work in.
 * The free functions encode single chunks as strings; the builder appends those to one body and
 * notes an index entry for each, with offsets relative to that body. Only build() turns these into
 * file offsets, once the head and the place of the index are settled, so the setters for head and
 * index size may come at any point, while chunks, gaps and placeIndex() take effect in call order.
 */
#include "ArchiveBuilder.h"
#include "archive/ByteReader.h"

#include "host/Folders.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace dat::test {

std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    // Only the low byte of each value is kept, so 0x1FF and -1 both give 0xFF.
    for (int value : values)
        bytes.push_back(static_cast<char>(static_cast<uint8_t>(value)));
    return bytes;
}

std::string BigEndian32(uint32_t value) {
    std::string bytes;
    AppendBigEndian32(bytes, value);
    return bytes;
}

std::string BigEndian16(uint16_t value) {
    std::string bytes;
    AppendBigEndian16(bytes, value);
    return bytes;
}

std::string ImageChunk(const std::string& name4, const std::string& palette4, int width, int height,
                       const std::string& rows, std::array<uint8_t, 4> flags, uint16_t extra) {
    std::string chunk = "RLEi";
    // The 18 bytes are name 4, palette 4, flags 4, width 2, height 2 and extra 2; the tag and the
    // size field itself are not counted. Ten bytes of rows give a field of 28 in a chunk of 36
    // bytes.
    chunk += BigEndian32(static_cast<uint32_t>(rows.size() + 18));
    // Longer names are cut to four bytes but shorter ones are not padded, so a shorter name would
    // shift the fields after it and make the size field too large.
    chunk += name4.substr(0, 4);
    chunk += palette4.substr(0, 4);
    for (uint8_t flag : flags)
        chunk.push_back(static_cast<char>(flag));
    chunk += BigEndian16(static_cast<uint16_t>(width));
    chunk += BigEndian16(static_cast<uint16_t>(height));
    chunk += BigEndian16(extra);
    chunk += rows;
    return chunk;
}

std::string PaletteChunk(const Palette& palette) {
    std::string chunk = "CPal";
    // A record is 8 bytes: a 2-byte first field and three 2-byte components.
    chunk += BigEndian32(14 + 256 * 8);
    chunk += std::string(14, '\x01'); // palette header, not read
    for (const Rgb& colour : palette) {
        chunk += Bytes({0x11, 0x22}); // first field, skipped
        for (uint8_t component : colour)
            chunk += Bytes({component, 0x7F}); // high byte used, low byte skipped
    }
    return chunk;
}

Palette RampPalette() {
    Palette palette{};
    for (int c = 0; c < 256; ++c)
        palette[static_cast<size_t>(c)] = {static_cast<uint8_t>(c), static_cast<uint8_t>(255 - c),
                                           static_cast<uint8_t>(c / 2)};
    return palette;
}

Palette SecondPalette() {
    Palette palette{};
    // Colour 200 is (100, 200, 55) here and (200, 55, 100) in the ramp.
    for (int c = 0; c < 256; ++c)
        palette[static_cast<size_t>(c)] = {static_cast<uint8_t>(c / 2), static_cast<uint8_t>(c),
                                           static_cast<uint8_t>(255 - c)};
    return palette;
}

ArchiveBuilder& ArchiveBuilder::head(std::string bytes) {
    head_ = std::move(bytes);
    return *this;
}

ArchiveBuilder& ArchiveBuilder::chunk(const std::string& name8, const std::string& bytes) {
    // The entry must be noted before the bytes are appended, while the body's size is still the
    // chunk's start.
    entries_.push_back(
        {name8, static_cast<uint32_t>(body_.size()), static_cast<uint32_t>(bytes.size()), true});
    body_ += bytes;
    return *this;
}

ArchiveBuilder& ArchiveBuilder::palette(const std::string& name4, const Palette& palette) {
    return chunk(name4.substr(0, 4) + "CPal", PaletteChunk(palette));
}

ArchiveBuilder& ArchiveBuilder::image(const std::string& name4, const std::string& palette4, int width,
                                      int height, const std::string& rows) {
    return chunk(name4.substr(0, 4) + "RLEi", ImageChunk(name4, palette4, width, height, rows));
}

ArchiveBuilder& ArchiveBuilder::gap(const std::string& bytes) {
    body_ += bytes;
    return *this;
}

ArchiveBuilder& ArchiveBuilder::entry(const std::string& name8, uint32_t offset, uint32_t length) {
    entries_.push_back({name8, offset, length, false});
    return *this;
}

ArchiveBuilder& ArchiveBuilder::placeIndex() {
    indexAt_ = body_.size();
    return *this;
}

ArchiveBuilder& ArchiveBuilder::indexSizeField(uint32_t size) {
    indexSize_ = size;
    return *this;
}

std::string ArchiveBuilder::build() const {
    // The explicit length of 13 keeps the zero bytes, which would otherwise end the string. The
    // literal is split because the hex escape would take in the letters after it.
    std::string head = head_ ? *head_
                             : std::string("Head\0\0\0\x05"
                                           "abcde",
                                           13);
    std::string index = "Indx";
    // Unlike the chunk sizes above, this counts the tag and size field too: 10 bytes, then 16 for
    // each entry (name 8, offset 4, length 4).
    uint32_t indexLength = static_cast<uint32_t>(10 + 16 * entries_.size());
    index += BigEndian32(indexSize_ ? *indexSize_ : indexLength);
    index += BigEndian16(static_cast<uint16_t>(entries_.size()));
    size_t indexAt = indexAt_ ? *indexAt_ : body_.size();
    for (Entry e : entries_) {
        std::string name = e.name;
        name.resize(8, ' ');
        // With a 13-byte head, a 20-byte chunk, placeIndex() and a second chunk, the index takes
        // 42 bytes and the offsets become 13 and 20 + 42 + 13 = 75. The real index length is used
        // even when the size field is overridden. Entries given explicitly stay as they are.
        if (e.inBody) {
            // Chunks placed after an early index sit further on by the index's length.
            if (e.offset >= indexAt && indexAt_)
                e.offset += indexLength;
            e.offset += static_cast<uint32_t>(head.size());
        }
        index += name + BigEndian32(e.offset) + BigEndian32(e.length);
    }
    return head + body_.substr(0, indexAt) + index + body_.substr(indexAt);
}

void ArchiveBuilder::writeTo(const std::filesystem::path& path) const {
    WriteWholeFile(path, build());
}

TempFolder::TempFolder() {
#ifdef _WIN32
    // No mkdtemp: a folder of a random name is made, and made anew when the name is taken.
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        const std::filesystem::path candidate =
            std::filesystem::temp_directory_path() / ("dat-test-" + std::to_string(random()));
        std::error_code error;
        // A name already taken returns false and leaves path_ empty, so the loop tries another.
        if (std::filesystem::create_directory(candidate, error))
            path_ = candidate;
    }
    if (path_.empty())
        throw std::runtime_error("cannot make a temporary folder");
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "dat-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so it needs a modifiable buffer.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
#endif
    SetProgramFolder(path_);
}

TempFolder::~TempFolder() {
    std::error_code error;
    // A test may have taken away the owner's rights to the folder, which would keep its contents
    // from being removed. Errors go into the code, since a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 error);
    std::filesystem::remove_all(path_, error);
}

std::string ReadWholeFile(const std::filesystem::path& path) {
    // A file that cannot be opened gives an empty string, not an exception.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteWholeFile(const std::filesystem::path& path, const std::string& bytes) {
    // Binary mode keeps Windows from turning newline bytes into two.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace dat::test
