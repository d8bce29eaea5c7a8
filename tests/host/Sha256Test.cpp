/*
 * Hashes byte strings through one Sha256 object each and compares the hex text with known digests,
 * whether the bytes are added whole or in two pieces.
 */
#include "host/Sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace dat {
namespace {

std::string DigestOf(const std::string& bytes) {
    Sha256 digest;
    digest.add(bytes);
    return digest.hexDigest();
}

// The published test vectors, and inputs that end on and around the block boundary.
TEST(Sha256, GivesThePublishedDigests) {
    EXPECT_EQ(DigestOf(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(DigestOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(DigestOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(DigestOf(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256, PiecesGiveTheDigestOfTheWhole) {
    const std::string whole(200, 'x');
    // SHA-256 works on 64-byte blocks. Splits at 64 and 128 leave no partial block between the two
    // calls, 65 leaves one byte waiting, and 1 and 55 make the second piece fill up the first
    // block.
    for (size_t split : {size_t{1}, size_t{55}, size_t{64}, size_t{65}, size_t{128}}) {
        Sha256 digest;
        digest.add(std::string_view(whole).substr(0, split));
        digest.add(std::string_view(whole).substr(split));
        EXPECT_EQ(digest.hexDigest(), DigestOf(whole)) << split;
    }
}

} // namespace
} // namespace dat
