#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dat {

// SHA-256, fed in pieces: how a mod folder names the bytes of the entries it changes, so
// that applying it can tell whether an archive still holds them.
class Sha256 {
public:
    Sha256();
    void add(std::string_view bytes);
    // The digest as 64 lowercase hex digits. The object is spent afterwards.
    std::string hexDigest();

private:
    void compressBlock(const uint8_t* block);

    std::array<uint32_t, 8> state_;
    std::array<uint8_t, 64> pending_{};
    size_t pendingLength_ = 0;
    uint64_t totalLength_ = 0;
};

} // namespace dat
