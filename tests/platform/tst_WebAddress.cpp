#include "QtPrinters.h"

#include "WebAddress.h"

#include <gtest/gtest.h>

// Which texts name a web address that may be opened, shown or downloaded.
TEST(WebAddress, OnlyHttpAndHttpsAddressesWithAHostPass)
{
    const struct
    {
        const char *text;
        bool web;
    } cases[] = {
        {"https://example.test/a?b=c#d", true},
        {"http://example.test/", true},
        {"HTTPS://Example.test/a", true},              // schemes and hosts have no case
        {"https://example.test:8443/a", true},
        {"http://127.0.0.1:9/go/home", true},
        {"http://[::1]:8080/", true},
        {"https://b\xc3\xbc" "cher.test/", true},      // an international domain name
        {"https://xn--bcher-kva.test/", true},         // the same in its ASCII form
        {"https://user:secret@example.test/", true},   // the browser shows the real host
        {"https:///path", false},                      // no host
        {"https://", false},
        {"https:example.test", false},
        {"//example.test/a", false},                   // relative: no scheme
        {"example.test", false},
        {"", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"file://localhost/etc/passwd", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"ftp://example.test/a", false},
        {"mailto:a@example.test", false},
        {"orvane://settings", false},
        {"https://exa mple.test/", false},             // a space in the host
        {"https://example.test/a b", false},           // a raw space: strict parsing refuses it
        {" https://example.test/", false},             // stray white space around the address
        {"https://example.test/\n", false},
        {"https://exa%00mple.test/", false},           // an encoded NUL in the host
        {"not an address at all", false},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        const QUrl parsed = WebAddress::parse(text);
        EXPECT_EQ(!parsed.isEmpty(), c.web);
        if (c.web) {
            EXPECT_EQ(parsed, QUrl(text, QUrl::StrictMode));
        }
        EXPECT_EQ(WebAddress::isWebAddress(QUrl(text, QUrl::StrictMode)), c.web);
    }
}

// Addresses made in code (not parsed from text) follow the same rule.
TEST(WebAddress, BuiltAddressesFollowTheSameRule)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    EXPECT_FALSE(WebAddress::isWebAddress(url));
    url.setHost(QStringLiteral("example.test"));
    EXPECT_TRUE(WebAddress::isWebAddress(url));
    EXPECT_FALSE(WebAddress::isWebAddress(QUrl::fromLocalFile(QStringLiteral("/tmp"))));
    EXPECT_FALSE(WebAddress::isWebAddress(QUrl()));
}
