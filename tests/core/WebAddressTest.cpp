/*
 * Checks how typed text becomes a stored web address, and what the user is told when it is
 * refused. A table of inputs runs through WebAddressFromTyped, whose empty optional means a
 * refusal. The other tests look at the wording of WebAddressRefusedText and at the length limit,
 * where a scheme put in front counts too.
 */
#include "core/WebAddress.h"
#include "core/Records.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An empty string in `stored` would not mean a refusal: the loop tests the pointer, so it would
// expect an accepted, empty address.
struct AddressCase {
    const char* typed;
    const char* stored;  // null: refused
};

const AddressCase kCases[] = {
    // Without a scheme, as a browser's address bar takes them.
    {"example.com/page", "http://example.com/page"},
    {"www.example.com", "http://www.example.com"},
    {"  www.example.com/a?b=c  ", "http://www.example.com/a?b=c"},
    {"example.com:8080/x", "http://example.com:8080/x"},
    {"localhost:8080", "http://localhost:8080"},
    {"192.168.1.1", "http://192.168.1.1"},
    {"[::1]:80/", "http://[::1]:80/"},
    {"例子.中国/页面", "http://例子.中国/页面"},
    {"example.com.", "http://example.com."},
    {"user@example.com/inbox", "http://user@example.com/inbox"},
    // A named scheme is kept as typed.
    {"http://example.com", "http://example.com"},
    {"HTTPS://Example.com/Page", "HTTPS://Example.com/Page"},
    {"http://intranet/wiki", "http://intranet/wiki"},
    {"ftp://files.example.com/a.zip", "ftp://files.example.com/a.zip"},
    {"mailto:someone@example.com", "mailto:someone@example.com"},
    // Nothing the shell or a browser could open.
    {"", nullptr},
    {"   ", nullptr},
    {"hello world", nullptr},
    {"example", nullptr},
    {"http://", nullptr},
    {"https:///page", nullptr},
    {"ftp://", nullptr},
    {"mailto:", nullptr},
    {".example.com", nullptr},
    {"example..com", nullptr},
    {"example.com:/x", nullptr},
    {"example.com:80a", nullptr},
    {"C:\\Windows\\notepad.exe", nullptr},
    {"javascript:alert(1)", nullptr},
    {"exa mple.com", nullptr},
    {"example.com/\ta", nullptr},
    {"[zz]:80", nullptr},
};

TEST(WebAddressFromTyped, AddsHttpWithoutAScheme_KeepsANamedOne_AndRefusesWhatIsNoAddress) {
    for (const AddressCase& c : kCases) {
        // Adds the typed text to a failure below, which would otherwise not tell which row of the
        // table it came from.
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        const auto stored = WebAddressFromTyped(c.typed);
        if (c.stored) {
            // ASSERT leaves the test here when there is no value, because the next line reads the
            // optional and must not do so while it is empty.
            ASSERT_TRUE(stored.has_value());
            EXPECT_EQ(*stored, c.stored);
        } else {
            EXPECT_FALSE(stored.has_value()) << "taken as " << stored.value_or("");
        }
    }
}

TEST(WebAddressRefusedText, NamesWhatWasTyped_OrAsksForAnAddressWhenNothingWas) {
    const std::string named = WebAddressRefusedText("hello world");
    EXPECT_NE(named.find("“hello world”不是有效的网址"), std::string::npos) << named;
    EXPECT_NE(named.find("www.example.com"), std::string::npos) << named;
    // Searching backwards from position 0 can match only at the very start, so 0 means the text
    // begins with this sentence.
    EXPECT_EQ(WebAddressRefusedText(" ").rfind("请输入网址。", 0), 0u);
}

// A full box is the store's width: the scheme put before it would not fit,
// so such an address is refused, saying why, rather than cut when stored.
TEST(WebAddressFromTyped, AnAddressThatTheAddedSchemeWouldPushPastTheStoresWidth_IsRefusedSayingSo) {
    const std::string fits = "w.cn/" + std::string(kStoredTextLength - 7 - 5, 'p');
    ASSERT_TRUE(WebAddressFromTyped(fits).has_value());
    EXPECT_EQ(WebAddressFromTyped(fits)->size(), static_cast<size_t>(kStoredTextLength));
    // One character more gives 249 + 7 = 256, one past the width.
    const std::string full = fits + "p";
    EXPECT_FALSE(WebAddressFromTyped(full).has_value());
    EXPECT_NE(WebAddressRefusedText(full).find("超过 255 个字符"), std::string::npos) << WebAddressRefusedText(full);
    EXPECT_EQ(WebAddressFromTyped("https://" + fits), "https://" + fits) << "a named scheme adds nothing";
}

}  // namespace
