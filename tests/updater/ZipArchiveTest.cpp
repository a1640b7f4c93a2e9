// Reading the portable zip: stored and deflated entries, each checked.
#include "updater/ZipArchive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "update/DigestAlgorithms.h"

namespace {

// A zip that Python's zipfile wrote: "stored.txt" stored, "deflated.txt"
// deflated (60 lines that repeat, so lengths and distances are used).
const std::string kArchive(
"\x50\x4b\x03\x04\x14\x00\x00\x00\x00\x00\x00\x00\x21\x00\x71\xfd\xce\x0e\x0f\x00\x00\x00\x0f\x00\x00\x00\x0a\x00\x00\x00\x73\x74"
"\x6f\x72\x65\x64\x2e\x74\x78\x74\x54\x69\x6b\x6f\x72\x61\x20\x73\x74\x6f\x72\x65\x64\x0d\x0a\x50\x4b\x03\x04\x14\x00\x00\x00\x08"
"\x00\x00\x00\x21\x00\x22\x03\xe8\x59\xcb\x00\x00\x00\xa0\x04\x00\x00\x0c\x00\x00\x00\x64\x65\x66\x6c\x61\x74\x65\x64\x2e\x74\x78"
"\x74\x6d\xd2\xbb\x0d\x02\x41\x0c\x45\xd1\x9c\x2a\xb6\x84\xf1\x6f\x3e\xf4\x43\x80\xb4\x22\xa6\x02\x52\x10\x45\x22\xd1\x05\x42\x8c"
"\x80\xf5\x7b\xa1\x6f\x74\x64\x7b\x3d\x9e\x0e\x4b\xd9\x2f\x8f\xeb\xed\x79\xb9\x2f\xbb\xf5\x3d\xcb\x77\x3e\x7f\x82\xfe\xc2\x2c\xf6"
"\x57\x66\xf2\xff\x34\x5b\x6c\xda\x8c\x75\x1b\x67\x6d\x09\xd1\x33\x62\x00\x42\x0a\x2a\x44\x08\x43\x94\x39\xc4\x28\x44\x3c\xaf\x23"
"\x32\x45\x2a\x5a\x1a\xb1\x74\x66\x19\xcc\xa2\x85\x5a\x54\x92\x45\x15\x6e\x63\x60\x51\x47\x8b\x06\xb1\x68\xa5\x96\xc6\x2d\x3d\x5b"
"\x46\xb6\x58\xc1\x47\x11\xb4\x98\x12\x8b\x19\xb3\x98\x53\x8b\x45\xb2\x58\x05\x4b\x43\x4b\x27\x96\x41\x2c\x5e\x98\xc5\x85\x5a\x5c"
"\x93\xc5\x2d\x5b\xdc\xc1\xe2\x81\x16\xaf\xcc\xd2\xa8\xa5\x73\xcb\x48\x96\x28\xd9\x12\x02\x96\x50\xb4\x84\x11\x4b\x38\xb3\x44\x50"
"\x4b\xd4\x6c\x69\x60\xe9\x68\xd9\xdc\x63\xf7\x02\x50\x4b\x01\x02\x14\x03\x14\x00\x00\x00\x00\x00\x00\x00\x21\x00\x71\xfd\xce\x0e"
"\x0f\x00\x00\x00\x0f\x00\x00\x00\x0a\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\x01\x00\x00\x00\x00\x73\x74\x6f\x72\x65\x64"
"\x2e\x74\x78\x74\x50\x4b\x01\x02\x14\x03\x14\x00\x00\x00\x08\x00\x00\x00\x21\x00\x22\x03\xe8\x59\xcb\x00\x00\x00\xa0\x04\x00\x00"
"\x0c\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\x01\x37\x00\x00\x00\x64\x65\x66\x6c\x61\x74\x65\x64\x2e\x74\x78\x74\x50\x4b"
"\x05\x06\x00\x00\x00\x00\x02\x00\x02\x00\x72\x00\x00\x00\x2c\x01\x00\x00\x00\x00",
    436);

std::string DeflatedText() {
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "line " + std::to_string(i) + ": \xe6\x8f\x90\xe9\x86\x92 " + std::string(static_cast<std::size_t>(i % 7), 'x') + "\n";
    return text;
}

// A zip of one stored entry named `name` (its bytes as given), with the
// general-purpose flags `flags`.
std::string OneEntryZip(const std::string& name, std::uint16_t flags, const std::string& bytes) {
    auto put16 = [](std::string& out, std::uint32_t v) { out += static_cast<char>(v & 0xff); out += static_cast<char>(v >> 8 & 0xff); };
    auto put32 = [&](std::string& out, std::uint32_t v) { put16(out, v & 0xffff); put16(out, v >> 16); };
    const std::uint32_t crc = CCrc32Static::Checksum(bytes.data(), bytes.size());
    auto header = [&](std::string& out, bool central) {
        put32(out, central ? 0x02014b50u : 0x04034b50u);
        if (central) put16(out, 20);
        put16(out, 20);
        put16(out, flags);
        put16(out, 0);  // stored
        put32(out, 0);  // time and date
        put32(out, crc);
        put32(out, static_cast<std::uint32_t>(bytes.size()));
        put32(out, static_cast<std::uint32_t>(bytes.size()));
        put16(out, static_cast<std::uint32_t>(name.size()));
        put16(out, 0);
        if (central) {
            put16(out, 0);
            put16(out, 0);
            put16(out, 0);
            put32(out, 0);
            put32(out, 0);  // the local header's offset
        }
        out += name;
    };
    std::string zip;
    header(zip, false);
    zip += bytes;
    const std::size_t directory = zip.size();
    header(zip, true);
    const std::size_t directorySize = zip.size() - directory;
    put32(zip, 0x06054b50u);
    put32(zip, 0);
    put16(zip, 1);
    put16(zip, 1);
    put32(zip, static_cast<std::uint32_t>(directorySize));
    put32(zip, static_cast<std::uint32_t>(directory));
    put16(zip, 0);
    return zip;
}

}  // namespace

TEST(ZipArchive, ANameMarkedUtf8_IsReadInTheCodePage_AndOneItCannotHoldIsRefused) {
    std::vector<ZipEntry> entries;
    // "使用说明.html" in UTF-8, marked so, and in GBK as an unmarked name is.
    const std::string utf8 = "\xe4\xbd\xbf\xe7\x94\xa8\xe8\xaf\xb4\xe6\x98\x8e.html";
    ASSERT_EQ(ReadZipArchive(OneEntryZip(utf8, 0x800, "<html>"), entries, 1 << 20), "");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "使用说明.html");
    EXPECT_EQ(entries[0].bytes, "<html>");

    entries.clear();
    ASSERT_EQ(ReadZipArchive(OneEntryZip("使用说明.html", 0, "<html>"), entries, 1 << 20), "");
    EXPECT_EQ(entries.at(0).name, "使用说明.html") << "an unmarked name is taken as it is";

    entries.clear();
    // U+0E01 (Thai): no character of code page 936.
    EXPECT_NE(ReadZipArchive(OneEntryZip("\xe0\xb8\x81.txt", 0x800, "x"), entries, 1 << 20), "");
}

TEST(ZipArchive, StoredAndDeflatedEntries_UnpackToTheirBytes) {
    std::vector<ZipEntry> entries;
    ASSERT_EQ(ReadZipArchive(kArchive, entries, 1 << 20), "");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "stored.txt");
    EXPECT_EQ(entries[0].bytes, "Tikora stored\r\n");
    EXPECT_EQ(entries[1].name, "deflated.txt");
    EXPECT_EQ(entries[1].bytes, DeflatedText());
}

TEST(ZipArchive, DamagedOrOversizedArchives_AreRefusedWithAReason) {
    std::string flipped = kArchive;
    flipped[flipped.find("Tikora stored")] ^= 0x20;  // the stored bytes no longer match their CRC
    const struct {
        const char* name;
        std::string archive;
        std::uint64_t limit;
    } cases[] = {
        {"empty", "", 1 << 20},
        {"not a zip", std::string(100, 'x'), 1 << 20},
        {"cut short", kArchive.substr(0, 200), 1 << 20},
        {"a changed byte", flipped, 1 << 20},
        {"an entry over the limit", kArchive, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ZipEntry> entries;
        EXPECT_NE(ReadZipArchive(c.archive, entries, c.limit), "");
    }
}

TEST(ZipArchive, ABrokenDeflateStream_IsRefused) {
    std::string out;
    EXPECT_TRUE(InflateRaw(std::string("\x03\x00", 2), out, 10)) << "an empty fixed block";
    EXPECT_EQ(out, "");
    EXPECT_FALSE(InflateRaw(std::string("\x07", 1), out, 10)) << "block type 3 does not exist";
    EXPECT_FALSE(InflateRaw(std::string("\x01\x05\x00\x00\x00", 5), out, 10)) << "a stored length without its complement";
    EXPECT_FALSE(InflateRaw("", out, 10));
}
