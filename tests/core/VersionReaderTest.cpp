// Reading a product version out of an executable's version resource.
#include "core/VersionReader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/driver/TempDir.h"
#include "tests/storage/StoreTestSupport.h"

using storetest::BuildFile;

TEST(ReadProductVersion, NormalisesCommasAndBlanks) {
    // The program's own resource says "1.0.0.1"; the tool's "2, 5, 0, 17", as
    // earlier versions of the program wrote theirs.
    EXPECT_EQ(ReadProductVersion(BuildFile("Orbqikey.exe")), "1.0.0.1");
    EXPECT_EQ(ReadProductVersion(BuildFile("tools/versioned.exe")), "2.5.0.17");
    // Only the form is tidied, not checked: quotes, brackets, semicolons and letters come through,
    // so callers cannot count on digits and dots.
    EXPECT_EQ(ReadProductVersion(BuildFile("tools/quoteversion.exe")), "3.0');droptableconfig_info;--");
}

// A file without resources, a missing file, an empty path and a program without a version all give
// the same empty string, so a caller cannot tell them apart.
TEST(ReadProductVersion, IsEmptyForFilesWithoutAVersion) {
    testsupport::TempDir dir("tikora-version");
    ASSERT_TRUE(dir.Write("plain.txt", "no resources here"));
    EXPECT_EQ(ReadProductVersion(dir.File("plain.txt")), "");
    EXPECT_EQ(ReadProductVersion(dir.File("missing.exe")), "");
    EXPECT_EQ(ReadProductVersion(""), "");
    // A program built without a version resource.
    EXPECT_EQ(ReadProductVersion(BuildFile("tikora_storage_tests.exe")), "");
}

// One reader is taken through its states in order: empty, loaded, then emptied by a load that
// fails.
TEST(CGetFileVersion, ReadsTheFixedBlockAndNamedValues_AndResetsOnAFailedLoad) {
    CGetFileVersion reader;
    char value[CGetFileVersion::kValueBuffer];
    // `value` is not initialised, so the empty string must come from the failed query itself.
    EXPECT_FALSE(reader.QueryString("ProductVersion", value));  // nothing loaded yet
    EXPECT_STREQ(value, "");

    ASSERT_TRUE(reader.LoadFile(BuildFile("tools/versioned.exe")));
    // The signature that marks a VS_FIXEDFILEINFO block.
    EXPECT_EQ(reader.FixedInfo().dwSignature, 0xFEEF04BDu);
    // Two 16-bit parts share each DWORD, the higher one first: 2 and 5 here, 0 and 17 in the next.
    EXPECT_EQ(reader.FixedInfo().dwProductVersionMS, (2u << 16) | 5u);
    EXPECT_EQ(reader.FixedInfo().dwProductVersionLS, 17u);
    ASSERT_TRUE(reader.QueryString("FileDescription", value));
    EXPECT_STREQ(value, "versioned test tool");
    EXPECT_FALSE(reader.QueryString("NoSuchValue", value));
    // The description read before must not linger in the buffer.
    EXPECT_STREQ(value, "");
    EXPECT_FALSE(reader.QueryString("", value));
    EXPECT_FALSE(reader.QueryString(nullptr, value));

    // The reader still holds versioned.exe at this point. Without the reset, the query below would
    // answer with that file's version.
    EXPECT_FALSE(reader.LoadFile(BuildFile("tools/nothing-here.exe")));
    EXPECT_FALSE(reader.IsValid());
    EXPECT_FALSE(reader.QueryString("ProductVersion", value));
}
