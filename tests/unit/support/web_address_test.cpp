#include "support/web_address.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vaxo::WebAddress;

TEST(WebAddress, IsMadeOnlyFromAWebLinkThatNamesAHost)
{
    struct Case {
        char const* name;
        std::string text;
        bool web;
    };
    Case const cases[] = {
        { "https", "https://example.com/a?b=c#d", true },
        { "http", "http://example.com", true },
        { "port", "http://localhost:8080", true },
        { "highest port", "https://example.com:65535/", true },
        { "highest port after leading zeros", "https://example.com:00065535/", true },
        { "empty port", "https://example.com:/", true },
        { "user", "https://user:secret@example.com/", true },
        { "query right after the host", "https://example.com?q=1", true },
        { "blanks and signs after the host", "https://example.com/a b|{x}^\"q\"%zz", true },
        { "letters outside ASCII",
            "https://b\xC3\xBC"
            "cher.example/\xC3\xA9",
            true },
        { "IPv4", "https://127.0.0.1:47443/app.html", true },
        { "IPv6", "https://[::1]:8080/", true },
        { "IPv6 without a port", "http://[2001:db8::1]", true },
        { "capital scheme", "HTTPS://example.com", false },
        { "mixed case scheme", "Https://example.com", false },
        { "blanks before", "  https://example.com", false },
        { "control character first", "\x01https://example.com", false },
        { "right-to-left mark first", "\xE2\x80\x8Fhttps://example.com", false },
        { "other scheme", "ftp://example.com/", false },
        { "scheme with more letters", "httpsx://example.com/", false },
        { "file", "file:///C:/Windows/System32/cmd.exe", false },
        { "mail", "mailto:a@b.c", false },
        { "telephone", "tel:123", false },
        { "Windows path", "C:\\Windows\\notepad.exe", false },
        { "no slashes", "https:example.com", false },
        { "only the scheme", "https://", false },
        { "empty host before a path", "https:///etc/passwd", false },
        { "empty host before a query", "https://?q=1", false },
        { "only a user", "https://user@", false },
        { "only a port", "https://:80/", false },
        { "blank in the host", "https://exa mple.com/", false },
        { "tab in the host", "https://exa\tmple.com/", false },
        { "percent in the host", "https://exa%6Dple.com/", false },
        { "backslash in the host", "https://example.com\\evil.com", false },
        { "bar in the host", "https://a|b.com/", false },
        { "port with letters", "https://example.com:80a/", false },
        { "port too high", "https://example.com:65536/", false },
        { "very long port", "https://example.com:99999999999999999999/", false },
        { "port past the highest after leading zeros", "https://example.com:00065536/", false },
        { "IPv6 with a port too high", "https://[::1]:65536/", false },
        { "port with a plus sign", "https://example.com:+80/", false },
        { "port with a minus sign", "https://example.com:-0/", false },
        { "port after a blank", "https://example.com: 80/", false },
        { "open bracket", "https://[::1/", false },
        { "empty brackets", "https://[]/", false },
        { "name in brackets", "https://[example.com]/", false },
        { "text after the brackets", "https://[::1]x/", false },
        { "scheme alone", "https", false },
        { "empty", "", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const address = WebAddress::make(c.text);
        ASSERT_EQ(address.has_value(), c.web);
        if (address) {
            EXPECT_EQ(address->text(), c.text);
        }
    }
}

}
