#pragma once
// What a web-address target may hold. The shell opens "http://example.com"
// in the default browser but does nothing with "example.com/page", which
// has no scheme; a browser's address bar would add "http://" itself, and so
// does the picker, once, when the address is taken.
#include <optional>
#include <string>

// The address to store for `typed` (blanks around it dropped): unchanged
// when it names its scheme ("https://...", "ftp://...", "mailto:..."),
// otherwise "http://" before it. None when it cannot be an address: empty,
// with a blank, tab or control character inside, or without a host of
// labels joined by dots (a single name only as "localhost"), a bracketed
// IPv6 host, an optional port of digits.
std::optional<std::string> WebAddressFromTyped(const std::string& typed);

// Why `typed` was refused, in the words the picker shows.
std::string WebAddressRefusedText(const std::string& typed);
