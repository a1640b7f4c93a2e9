// Digests against the published test vectors, in text and file mode, plus
// the file reading, the output styles and the failure results.
#include "update/Digest.h"

#include "tests/driver/InjectedFailure.h"
#include "tests/driver/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One known answer: message, digested with algorithm, must give digest. The expected text is
// lower-case hex without spaces, because it is compared with kDigestPlain output. message is a
// std::string so that a row can hold a built value such as 128 letters U or the million letters a.
struct Vector {
    const char* name;
    int algorithm;
    // Selects the digest size in the SHA-2 rows. The other rows pass 0, a size that SHA-2 itself
    // answers with empty text, so those rows also show that the other algorithms work whatever
    // this value is.
    int shaBits;
    std::string message;
    const char* digest;
};

const std::string kAlphabet = "abcdefghijklmnopqrstuvwxyz";
const std::string kAlnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// 80 bytes do not fit one 64-byte block. For MD4 and MD5 the padding and length bring them to 80 +
// 1 + 8 = 89 bytes, so two blocks are processed.
const std::string kDigits80 =
    "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
// 448 bits are 56 bytes, the shortest message whose padding spills over in SHA-1 and SHA-256: 56 +
// 1 + 8 = 65 bytes, one more than a 64-byte block holds.
const std::string kFips448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
// The same edge for SHA-384 and SHA-512, which have 128-byte blocks and a 16-byte length: 896 bits
// are 112 bytes, and 112 + 1 + 16 = 129. Keep the length if the text is ever changed.
const std::string kFips896 =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrs"
    "tnopqrstu";
// Parentheses pick the count-and-character constructor; braces would be taken as a list of two
// characters. At 1000000 bytes the message also needs more than one disk read of 512000 bytes in
// file mode.
const std::string kMillionA(1000000, 'a');

// RFC 1319, 1320 and 1321 appendix A.5 suites; FIPS 180-2 appendices A to D;
// GOST R 34.11-94 with the test parameter set (RFC 5831, section 7.3, and
// the usual further messages); the CRC-32 check value.
const std::vector<Vector>& PublishedVectors() {
    // Built on the first call, from inside a test, when the namespace-level strings above are
    // already initialised. The rows hold copies of those strings, and the returned reference stays
    // valid until the program ends.
    static const std::vector<Vector> vectors = {
        {"CRC-32 check value", kDigestCrc32, 0, "123456789", "cbf43926"},
        {"CRC-32 of nothing", kDigestCrc32, 0, "", "00000000"},
        {"CRC-32 fox", kDigestCrc32, 0, "The quick brown fox jumps over the lazy dog", "414fa339"},

        {"GOST empty", kDigestGost94, 0, "", "ce85b99cc46752fffee35cab9a7b0278abb4c2d2055cff685af4912c49490f8d"},
        {"GOST a", kDigestGost94, 0, "a", "d42c539e367c66e9c88a801f6649349c21871b4344c6a573f849fdce62f314dd"},
        {"GOST abc", kDigestGost94, 0, "abc", "f3134348c44fb1b2a277729e2285ebb5cb5e0f29c975bc753b70497c06a4d51d"},
        {"GOST message digest", kDigestGost94, 0, "message digest",
         "ad4434ecb18f2c99b60cbe59ec3d2469582b65273f48de72db2fde16a4889a4d"},
        {"GOST 32 bytes", kDigestGost94, 0, "This is message, length=32 bytes",
         "b1c466d37519b82e8319819ff32595e047a28cb6f83eff1c6916a815a637fffa"},
        {"GOST 50 bytes", kDigestGost94, 0, "Suppose the original message has length = 50 bytes",
         "471aba57a60a770d3a76130635c1fbea4ef14de51f78b4ae57dd893b62f55208"},
        {"GOST 128 U", kDigestGost94, 0, std::string(128, 'U'),
         "53a3a3ed25180cef0c1d85a074273e551c25660a87062a52d926a9e8fe5733a4"},
        {"GOST fox", kDigestGost94, 0, "The quick brown fox jumps over the lazy dog",
         "77b7fa410c9ac58a25f49bca7d0468c9296529315eaca76bd1a10f376d1f4294"},

        {"MD2 empty", kDigestMd2, 0, "", "8350e5a3e24c153df2275c9f80692773"},
        {"MD2 a", kDigestMd2, 0, "a", "32ec01ec4a6dac72c0ab96fb34c0b5d1"},
        {"MD2 abc", kDigestMd2, 0, "abc", "da853b0d3f88d99b30283a69e6ded6bb"},
        {"MD2 message digest", kDigestMd2, 0, "message digest", "ab4f496bfb2a530b219ff33031fe06b0"},
        {"MD2 alphabet", kDigestMd2, 0, kAlphabet, "4e8ddff3650292ab5a4108c3aa47940b"},
        {"MD2 alphanumerics", kDigestMd2, 0, kAlnum, "da33def2a42df13975352846c30338cd"},
        {"MD2 80 digits", kDigestMd2, 0, kDigits80, "d5976f79d83d3a0dc9806c3c66f3efd8"},

        {"MD4 empty", kDigestMd4, 0, "", "31d6cfe0d16ae931b73c59d7e0c089c0"},
        {"MD4 a", kDigestMd4, 0, "a", "bde52cb31de33e46245e05fbdbd6fb24"},
        {"MD4 abc", kDigestMd4, 0, "abc", "a448017aaf21d8525fc10ae87aa6729d"},
        {"MD4 message digest", kDigestMd4, 0, "message digest", "d9130a8164549fe818874806e1c7014b"},
        {"MD4 alphabet", kDigestMd4, 0, kAlphabet, "d79e1c308aa5bbcdeea8ed63df412da9"},
        {"MD4 alphanumerics", kDigestMd4, 0, kAlnum, "043f8582f241db351ce627e153e7f0e4"},
        {"MD4 80 digits", kDigestMd4, 0, kDigits80, "e33b4ddc9c38f2199c3e7b164fcc0536"},

        {"MD5 empty", kDigestMd5, 0, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {"MD5 a", kDigestMd5, 0, "a", "0cc175b9c0f1b6a831c399e269772661"},
        {"MD5 abc", kDigestMd5, 0, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"MD5 message digest", kDigestMd5, 0, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"MD5 alphabet", kDigestMd5, 0, kAlphabet, "c3fcd3d76192e4007dfb496cca67e13b"},
        {"MD5 alphanumerics", kDigestMd5, 0, kAlnum, "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"MD5 80 digits", kDigestMd5, 0, kDigits80, "57edf4a22be3c955ac49da2e2107b67a"},

        {"SHA-1 empty", kDigestSha1, 0, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"SHA-1 abc", kDigestSha1, 0, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"SHA-1 448 bits", kDigestSha1, 0, kFips448, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"SHA-1 million a", kDigestSha1, 0, kMillionA, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},

        {"SHA-256 empty", kDigestSha2, 256, "",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"SHA-256 abc", kDigestSha2, 256, "abc",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"SHA-256 448 bits", kDigestSha2, 256, kFips448,
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"SHA-256 million a", kDigestSha2, 256, kMillionA,
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},

        {"SHA-384 abc", kDigestSha2, 384, "abc",
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
        {"SHA-384 896 bits", kDigestSha2, 384, kFips896,
         "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
        {"SHA-384 million a", kDigestSha2, 384, kMillionA,
         "9d0e1809716474cb086e834e310a4a1ced149e9c00f248527972cec5704c2a5b07b8b3dc38ecc4ebae97ddd87f3d8985"},

        {"SHA-512 abc", kDigestSha2, 512, "abc",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
         "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
        {"SHA-512 896 bits", kDigestSha2, 512, kFips896,
         "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
         "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
        {"SHA-512 million a", kDigestSha2, 512, kMillionA,
         "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973eb"
         "de0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e4eadb217ad8cc09b"},
    };
    return vectors;
}

// Leaves inputMode alone and so relies on text being the default of DigestRequest. Each call
// starts from a new request, so nothing carries over from an earlier digest. The default of 256
// bits lets callers that don't use SHA-2 leave the size out.
std::string DigestOfText(int algorithm, const std::string& text, int style = kDigestPlain, int shaBits = 256) {
    DigestRequest request;
    request.algorithm = algorithm;
    request.text = text;
    request.outputStyle = style;
    request.shaBits = shaBits;
    return ComputeDigest(request);
}

std::string DigestOfFile(int algorithm, const std::string& path, int shaBits = 256) {
    DigestRequest request;
    request.algorithm = algorithm;
    // Needed because a new request reads its text member, not filePath.
    request.inputMode = kDigestFile;
    request.filePath = path;
    request.outputStyle = kDigestPlain;
    request.shaBits = shaBits;
    return ComputeDigest(request);
}

// Every algorithm choice, with the SHA-2 sizes under both their names.
struct Choice {
    const char* name;
    int algorithm;
    int shaBits;
};
// Nine rows for seven algorithm constants, since SHA-2 appears once per size. The tests that loop
// over this table check a new algorithm or size as soon as it has a row here.
const Choice kChoices[] = {
    {"CRC-32", kDigestCrc32, 256}, {"GOST", kDigestGost94, 256}, {"MD2", kDigestMd2, 256},
    {"MD4", kDigestMd4, 256},      {"MD5", kDigestMd5, 256},     {"SHA-1", kDigestSha1, 256},
    {"SHA-256", kDigestSha2, 256}, {"SHA-384", kDigestSha2, 384}, {"SHA-512", kDigestSha2, 512},
};

// Bytes without zeros (text-mode CRC-32 stops at the first zero), from a
// fixed linear congruential sequence so failures repeat.
std::string PseudoRandomBytes(std::size_t size) {
    std::string bytes(size, '\0');
    // The fixed seed makes every call give the same sequence, and a shorter result is a prefix of
    // a longer one. The type must stay unsigned and 32 bits wide, because the multiplication below
    // overflows and relies on wrapping modulo 2^32.
    std::uint32_t x = 12345;
    for (auto& c : bytes) {
        x = x * 1103515245u + 12345u;
        // The remainder is 0 to 254, so adding 1 gives 1 to 255 and never a zero byte. The shift
        // drops the low bits, which repeat after short periods in this kind of generator. For the
        // first byte x is 3554416254, x >> 16 is 54236, the remainder is 176 and the byte is 177.
        c = static_cast<char>(1 + (x >> 16) % 255);
    }
    return bytes;
}

}  // namespace

TEST(Digest, PublishedVectors_MatchInTextAndFileMode) {
    testsupport::TempDir dir("digest");
    // An ASSERT ends the test here, so no file is written when there is no folder to hold it.
    ASSERT_FALSE(dir.Path().empty());
    int index = 0;
    for (const Vector& v : PublishedVectors()) {
        // All rows share the same check lines, so the trace is what tells which vector failed.
        SCOPED_TRACE(v.name);
        EXPECT_EQ(DigestOfText(v.algorithm, v.message, kDigestPlain, v.shaBits), v.digest);
        // The running index gives each vector its own file, vector0.bin, vector1.bin and so on, so
        // no row can read another row's message.
        const std::string name = "vector" + std::to_string(index++) + ".bin";
        ASSERT_TRUE(dir.Write(name, v.message));
        EXPECT_EQ(DigestOfFile(v.algorithm, dir.File(name), v.shaBits), v.digest);
    }
}

TEST(Digest, FilesAroundChunkSizes_GiveTheSameDigestAsTheirBytesAsText) {
    testsupport::TempDir dir("digest");
    ASSERT_FALSE(dir.Path().empty());
    // The chunks are 2048 (MD5), 4096 (CRC-32) and 16000 bytes; the disk is
    // read 512000 bytes at a time.
    const std::size_t sizes[] = {1, 63, 64, 2047, 2048, 2049, 4095, 4096, 4097, 15999, 16000, 16001,
                                 32000, 511999, 512000, 512001, 1100003};
    // Must be as long as the largest entry in sizes; substr would quietly return fewer bytes for a
    // longer one.
    const std::string all = PseudoRandomBytes(1100003);
    for (const std::size_t size : sizes) {
        const std::string bytes = all.substr(0, size);
        // The same name is used for every size, so each write has to replace the earlier content
        // completely.
        ASSERT_TRUE(dir.Write("data.bin", bytes));
        for (const Choice& choice : kChoices) {
            SCOPED_TRACE(std::string(choice.name) + " of " + std::to_string(size) + " bytes");
            const std::string fromText = DigestOfText(choice.algorithm, bytes, kDigestPlain, choice.shaBits);
            // Without this check, two empty failure results would compare equal and pass.
            EXPECT_FALSE(fromText.empty());
            EXPECT_EQ(DigestOfFile(choice.algorithm, dir.File("data.bin"), choice.shaBits), fromText);
        }
    }
}

TEST(Digest, EmptyFile_GivesTheDigestOfEmptyInput) {
    testsupport::TempDir dir("digest");
    ASSERT_TRUE(dir.Write("empty.bin", ""));
    // A read that returns no bytes at the start is a normal end of file here, not a failure, so
    // the result is the digest of empty input and not empty text.
    EXPECT_EQ(Md5OfFile(dir.File("empty.bin")), "d41d8cd98f00b204e9800998ecf8427e");
    for (const Choice& choice : kChoices) {
        SCOPED_TRACE(choice.name);
        EXPECT_EQ(DigestOfFile(choice.algorithm, dir.File("empty.bin"), choice.shaBits),
                  DigestOfText(choice.algorithm, "", kDigestPlain, choice.shaBits));
    }
}

TEST(Digest, OutputStyles_SpaceAndUpperCaseTheDigits) {
    struct Case {
        int algorithm;
        int style;
        const char* expected;
    };
    // The bare style numbers 0 and 5 are expected to give the same output as kDigestPlain. The
    // CRC-32 rows show that the checksum is written with its most significant byte first and then
    // spaced like any other digest.
    const Case cases[] = {
        {kDigestMd5, kDigestPlain, "900150983cd24fb0d6963f7d28e17f72"},
        {kDigestMd5, kDigestSpaced, "90 01 50 98 3c d2 4f b0 d6 96 3f 7d 28 e1 7f 72 "},
        {kDigestMd5, kDigestUpper, "900150983CD24FB0D6963F7D28E17F72"},
        {kDigestMd5, kDigestSpacedUpper, "90 01 50 98 3C D2 4F B0 D6 96 3F 7D 28 E1 7F 72 "},
        {kDigestMd5, 0, "900150983cd24fb0d6963f7d28e17f72"},
        {kDigestMd5, 5, "900150983cd24fb0d6963f7d28e17f72"},
        {kDigestCrc32, kDigestSpaced, "35 24 41 c2 "},
        {kDigestCrc32, kDigestSpacedUpper, "35 24 41 C2 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("algorithm " + std::to_string(c.algorithm) + ", style " + std::to_string(c.style));
        EXPECT_EQ(DigestOfText(c.algorithm, "abc", c.style), c.expected);
    }
    // Every byte takes three characters, the last one included, so the text ends in a space: 16 *
    // 3 = 48 for MD5 and 4 * 3 = 12 for CRC-32.
    EXPECT_EQ(DigestOfText(kDigestMd5, "abc", kDigestSpaced).size(), 48u);
    EXPECT_EQ(DigestOfText(kDigestCrc32, "abc", kDigestSpaced).size(), 12u);
}

TEST(Digest, Sha2Size_IsChosenByBitsOrBytes_AndUnknownSizesGiveNothing) {
    // 384 bits are 48 bytes, or 96 hex digits. The fixed length also keeps the next comparison
    // from passing on two empty results.
    EXPECT_EQ(DigestOfText(kDigestSha2, "abc", kDigestPlain, 384).size(), 96u);
    // The size may be given in bytes as well: 48, 32 and 64 stand for 384, 256 and 512 bits.
    EXPECT_EQ(DigestOfText(kDigestSha2, "abc", kDigestPlain, 48), DigestOfText(kDigestSha2, "abc", kDigestPlain, 384));
    EXPECT_EQ(DigestOfText(kDigestSha2, "abc", kDigestPlain, 32), DigestOfText(kDigestSha2, "abc", kDigestPlain, 256));
    EXPECT_EQ(DigestOfText(kDigestSha2, "abc", kDigestPlain, 64), DigestOfText(kDigestSha2, "abc", kDigestPlain, 512));
    // SHA-224 belongs to the SHA-2 family, but this interface answers it with empty text, as it
    // does a size of 0.
    EXPECT_EQ(DigestOfText(kDigestSha2, "abc", kDigestPlain, 224), "");
    EXPECT_EQ(DigestOfText(kDigestSha2, "abc", kDigestPlain, 0), "");
}

TEST(Digest, UnknownAlgorithmOrInputMode_GivesTheEmptyText) {
    EXPECT_EQ(DigestOfText(0, "abc"), "");
    EXPECT_EQ(DigestOfText(8, "abc"), "");
    DigestRequest request;
    request.text = "abc";
    // The algorithm is still the default SHA-1, so the empty result comes from the input mode
    // alone.
    request.inputMode = 3;
    request.outputStyle = kDigestPlain;
    EXPECT_EQ(ComputeDigest(request), "");
    request.algorithm = kDigestCrc32;
    // With an unknown mode CRC-32 sees no data and returns its value for empty input. A caller
    // can't tell this from the checksum of an empty text.
    EXPECT_EQ(ComputeDigest(request), "00000000");
}

TEST(Digest, UnreadableFile_GivesEmptyText_ButCrcOfNoData) {
    testsupport::TempDir dir("digest");
    // File gives the path without creating anything, so nothing exists under this name.
    const std::string missing = dir.File("missing.bin");
    EXPECT_EQ(Md5OfFile(missing), "");
    EXPECT_EQ(Md5OfFile(""), "");
    EXPECT_EQ(Md5OfFile(dir.Path()), "") << "a folder is not a file";
    for (const Choice& choice : kChoices) {
        SCOPED_TRACE(choice.name);
        // CRC-32 has no failure value of its own: a missing file gives the same eight zeros as an
        // empty one. For the other algorithms empty text marks the failure.
        const std::string expected = choice.algorithm == kDigestCrc32 ? "00000000" : "";
        EXPECT_EQ(DigestOfFile(choice.algorithm, missing, choice.shaBits), expected);
        EXPECT_EQ(DigestOfFile(choice.algorithm, "", choice.shaBits), expected);
    }
}

TEST(Digest, TextMode_CrcStopsAtZeroByte_OtherAlgorithmsDigestEveryByte) {
    // The explicit length keeps all 13 bytes: nine digits, the zero and three letters. Built from
    // the literal alone, the string would end before the zero and the test would prove nothing.
    const std::string withZero("123456789\0abc", 13);
    EXPECT_EQ(DigestOfText(kDigestCrc32, withZero), "cbf43926");
    // The inequality shows that the zero and the bytes after it count for MD5; the next line pins
    // down the digest of a single zero byte.
    EXPECT_NE(DigestOfText(kDigestMd5, withZero), DigestOfText(kDigestMd5, "123456789"));
    EXPECT_EQ(DigestOfText(kDigestMd5, std::string(1, '\0')), "93b885adfe0da089cdf634904fd59f71");
}

TEST(Digest, Request_DefaultsToSha1OfText_AndCollectsFreshDigitsEachTime) {
    DigestRequest request;
    request.text = "abc";
    EXPECT_EQ(ComputeDigest(request), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // work keeps the plain lower-case digits, while the output style affects the returned text, as
    // the second call shows.
    EXPECT_EQ(request.work, "a9993e364706816aba3e25717850c26c9cd0d89d");
    request.outputStyle = kDigestUpper;
    // The same request is used again on purpose. If digits were added to the old ones, work would
    // hold 80 characters instead of 40.
    EXPECT_EQ(ComputeDigest(request), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(request.work, "a9993e364706816aba3e25717850c26c9cd0d89d") << "work is emptied before each use";
}

TEST(Digest, Md5OfFile_GivesLowerCaseDigitsOfTheWholeFile) {
    testsupport::TempDir dir("digest");
    ASSERT_TRUE(dir.Write("abc.txt", "abc"));
    EXPECT_EQ(Md5OfFile(dir.File("abc.txt")), "900150983cd24fb0d6963f7d28e17f72");
    ASSERT_TRUE(dir.Write("million.txt", kMillionA));
    EXPECT_EQ(Md5OfFile(dir.File("million.txt")), "7707d6ae4e027c70eea2a935c2296f21");
}

// A read that fails part-way (a network share that goes, a bad sector) must
// not pass for the file's end: the digests give nothing, and CRC-32 gives
// the checksum of what it read before the failure. The disk is read 512000
// bytes at a time, so the second read of this file is the one that fails.
TEST(Digest, AReadThatFailsPartWay_GivesEmptyText_ButCrcOfTheBytesRead) {
    testsupport::TempDir dir("digest");
    // 700000 bytes need two reads, 512000 and then 188000. A file of 512000 bytes or less would
    // give all its data in the first read, and the failure could not fall part-way.
    const std::string bytes = kMillionA.substr(0, 700000);
    ASSERT_TRUE(dir.Write("big.bin", bytes));
    const std::string file = dir.File("big.bin");
    // Worked out from text before any failure is set up. Text mode may stand in for the file here
    // because the bytes contain no zero.
    const std::string crcOfFirstRead = DigestOfText(kDigestCrc32, bytes.substr(0, 512000));
    for (const Choice& choice : kChoices) {
        SCOPED_TRACE(choice.name);
        // The final 1 lets one read through before the failure. The object is made inside the loop
        // so that each algorithm starts with a fresh count and the failure ends with its pass.
        testsupport::InjectedFailure<&::ReadFile> failing("ReadFile", ERROR_NETNAME_DELETED, {}, 1);
        const std::string digest = DigestOfFile(choice.algorithm, file, choice.shaBits);
        // Proves that the failure really happened, and just once, so the read was not tried again
        // after it.
        EXPECT_EQ(failing.Failures(), 1);
        EXPECT_EQ(digest, choice.algorithm == kDigestCrc32 ? crcOfFirstRead : "");
    }
    {
        // The enclosing braces end this failure before the last check, which needs ReadFile to
        // work normally.
        testsupport::InjectedFailure<&::ReadFile> failing("ReadFile", ERROR_NETNAME_DELETED, {}, 1);
        EXPECT_EQ(Md5OfFile(file), "");
    }
    // Shows that the empty results above came from the failed read and not from the file or its
    // path.
    EXPECT_EQ(Md5OfFile(file), DigestOfText(kDigestMd5, bytes)) << "the same file read whole";
}

TEST(Digest, Sha256OfFile_GivesLowerCaseDigitsOfTheWholeFile_OrEmptyWhenUnreadable) {
    testsupport::TempDir dir("digest");
    ASSERT_TRUE(dir.Write("abc.txt", "abc"));
    EXPECT_EQ(Sha256OfFile(dir.File("abc.txt")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    ASSERT_TRUE(dir.Write("million.txt", kMillionA));
    // The million bytes take more than one disk read, so this covers joining the reads as well as
    // the hash.
    EXPECT_EQ(Sha256OfFile(dir.File("million.txt")),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    // Unlike CRC-32 in file mode, this helper reports an unreadable path with empty text, so a
    // caller can tell it from an empty file.
    EXPECT_EQ(Sha256OfFile(dir.File("missing.bin")), "");
    EXPECT_EQ(Sha256OfFile(dir.Path()), "") << "a folder is not a file";
}
