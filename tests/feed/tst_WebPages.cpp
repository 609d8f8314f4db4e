#include "QtPrinters.h"

#include "Preferences.h"
#include "RecordingExternalOpener.h"
#include "ServiceAddress.h"
#include "Shared.h"
#include "WebCardViewModel.h"
#include "WebListViewModel.h"
#include "WebPagePolicy.h"
#include "WebPageScript.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Settings of our own and the service at a known https address.
class WebPageTest : public ::testing::Test
{
protected:
    // The environment variable is set before Preferences is built and installed.
    // Shared<Preferences>::replace makes prefs the instance the code under test reads, which is
    // why a later prefs->setDeviceToken changes what the policy returns.
    WebPageTest()
    {
        qputenv(ServiceAddress::environmentVariable, "https://service.example");
        prefs = std::make_unique<Preferences>(dir.filePath(QStringLiteral("orvane.conf")));
        Shared<Preferences>::replace(prefs.get());
    }
    // Undoes both steps so that a later test sees neither this fixture's preferences nor its
    // service address; prefs itself is destroyed right after this body runs.
    ~WebPageTest() override
    {
        Shared<Preferences>::reset();
        qunsetenv(ServiceAddress::environmentVariable);
    }

    // Declared before prefs, so it is created first and destroyed last; the configuration file
    // lives inside it.
    QTemporaryDir dir;
    std::unique_ptr<Preferences> prefs;
};

// An https address at the service's own origin with a path, used as the well-formed page in
// several tests.
const QString page = QStringLiteral("https://service.example/web/studio");

} // namespace

// The script for a service page, which sets the token only in a document of that page's origin.
static QString guarded(const QString &origin, const QString &assignment)
{
    return u"if (location.origin === '" + origin + u"') " + assignment;
}

TEST_F(WebPageTest, ScriptOnlyForWebAppPagesOfTheServiceWithAToken)
{
    const QString origin = QStringLiteral("https://service.example");
    // Only a "webapp" page at exactly the https service origin with a non-empty token gets a
    // script; another type, host, port or scheme gives nullopt. The token is quoted with
    // backslash, quote, CR, LF, U+2028 and U+2029 escaped, so a\';alert(1)// becomes
    // a\\\';alert(1)// and the quote cannot end the string; "</script>" is left as it is.
    const struct
    {
        const char *label;
        QString type, url, token;
        std::optional<QString> script;
    } cases[] = {
        {"web page", QStringLiteral("web"), page, QStringLiteral("tok-1"), std::nullopt},
        {"webapp page", QStringLiteral("webapp"), page, QStringLiteral("tok-1"), guarded(origin, QStringLiteral("window.userToken='tok-1';"))},
        {"no type", QStringLiteral(""), page, QStringLiteral("tok-1"), std::nullopt},
        {"no token", QStringLiteral("webapp"), page, QStringLiteral(""), std::nullopt},
        {"another host", QStringLiteral("webapp"), QStringLiteral("https://elsewhere.example/web/studio"), QStringLiteral("tok-1"), std::nullopt},
        {"another port of the service's host", QStringLiteral("webapp"), QStringLiteral("https://service.example:8443/web/studio"), QStringLiteral("tok-1"), std::nullopt},
        {"service host in clear", QStringLiteral("webapp"), QStringLiteral("http://service.example/web/studio"), QStringLiteral("tok-1"), std::nullopt},
        {"data address", QStringLiteral("webapp"), QStringLiteral("data:text/html,<p>hi"), QStringLiteral("tok-1"), std::nullopt},
        {"file address", QStringLiteral("webapp"), QStringLiteral("file:///etc/passwd"), QStringLiteral("tok-1"), std::nullopt},
        {"quote", QStringLiteral("webapp"), page, QStringLiteral("a'b"), guarded(origin, QStringLiteral("window.userToken='a\\'b';"))},
        {"backslash and quote", QStringLiteral("webapp"), page, QStringLiteral("a\\';alert(1)//"),
         guarded(origin, QStringLiteral("window.userToken='a\\\\\\';alert(1)//';"))},
        {"line ends", QStringLiteral("webapp"), page, QStringLiteral("a\r\nb\u2028c\u2029d"),
         guarded(origin, QStringLiteral("window.userToken='a\\r\\nb\\u2028c\\u2029d';"))},
        {"closing tag is harmless", QStringLiteral("webapp"), page, QStringLiteral("</script>"), guarded(origin, QStringLiteral("window.userToken='</script>';"))},
    };
    // The label goes into the failure message so that a mismatch names its case.
    for (const auto &c : cases)
        EXPECT_EQ(WebPageScript::forPage(c.type, QUrl(c.url), c.token), c.script) << c.label;
}

// The origin a document reports for its address, so that the script's check matches exactly.
TEST_F(WebPageTest, OriginAsDocumentsSpellIt)
{
    // originOf lowercases the host and drops path, query, fragment and user info. It leaves out
    // the scheme's default port (443 for https, 80 for http) but keeps any other port, keeps IPv6
    // brackets and writes a Unicode host in its punycode form.
    const struct
    {
        const char *url;
        const char *origin;
    } cases[] = {
        {"https://service.example/web/studio?x=1#top", "https://service.example"},
        {"https://Service.EXAMPLE:443/a", "https://service.example"},
        {"https://service.example:8443/a", "https://service.example:8443"},
        {"http://127.0.0.1:8080/web/x", "http://127.0.0.1:8080"},
        {"http://127.0.0.1:80/", "http://127.0.0.1"},
        {"http://user:pw@[::1]:9000/", "http://[::1]:9000"},
        {"https://b\u00FCcher.example/", "https://xn--bcher-kva.example"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WebPageScript::originOf(QUrl(QString::fromUtf8(c.url))), QString::fromUtf8(c.origin)) << c.url;
}

// Each document's script is decided from its own address when the view navigates to it.
TEST_F(WebPageTest, PolicyDecidesEachDocumentFromItsAddress)
{
    // The token is set before the policy is asked, and the type "webapp" is the one that can carry
    // it.
    prefs->setDeviceToken(QStringLiteral("tok-1"));
    WebPagePolicy policy;
    policy.setType(QStringLiteral("webapp"));
    const QString withToken = guarded(QStringLiteral("https://service.example"), QStringLiteral("window.userToken='tok-1';"));
    // mayShow accepts http and https for any host and refuses file, data, javascript, about and
    // ftp. scriptFor returns the guarded script only for the https service origin and an empty
    // string otherwise, even for pages that may be shown.
    const struct
    {
        const char *url;
        bool mayShow;
        QString script;
    } cases[] = {
        {"https://service.example/web/studio", true, withToken},
        {"https://service.example/web/other?page=2", true, withToken},
        {"https://elsewhere.example/", true, QStringLiteral("")},
        {"http://service.example/web/studio", true, QStringLiteral("")},
        {"http://127.0.0.2/", true, QStringLiteral("")},
        {"file:///etc/passwd", false, QStringLiteral("")},
        {"data:text/html,<script>alert(1)</script>", false, QStringLiteral("")},
        {"javascript:alert(1)", false, QStringLiteral("")},
        {"about:blank", false, QStringLiteral("")},
        {"ftp://service.example/", false, QStringLiteral("")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(WebPagePolicy::mayShow(QUrl(QString::fromUtf8(c.url))), c.mayShow) << c.url;
        EXPECT_EQ(policy.scriptFor(QUrl(QString::fromUtf8(c.url))), c.script) << c.url;
    }

    // The token is read at each navigation; a "web" page never gets it.
    prefs->setDeviceToken(QStringLiteral("tok-2"));
    // The same policy object now yields tok-2 without being rebuilt.
    EXPECT_EQ(policy.scriptFor(QUrl(page)), guarded(QStringLiteral("https://service.example"), QStringLiteral("window.userToken='tok-2';")));
    // Changing the type to "web" removes the script for the very same address.
    policy.setType(QStringLiteral("web"));
    EXPECT_EQ(policy.scriptFor(QUrl(page)), QStringLiteral(""));
}

// A new window opens in the browser only when the user started it with a click in the page: one
// per click, never a script's own (the engine says whether the request was user-initiated), and
// only for web addresses.
TEST_F(WebPageTest, NewWindowsOpenOnlyOncePerClick)
{
    // The final check expects browser.opened to hold exactly a then b, so every refused request
    // below must leave no trace there.
    RecordingExternalOpener browser;
    const QUrl a(QStringLiteral("https://elsewhere.example/a")), b(QStringLiteral("https://elsewhere.example/b"));
    // Two policies, to show that a click is counted per policy object.
    WebPagePolicy policy, other;

    EXPECT_FALSE(policy.openNewWindow(a, false)) << "a script on a timer";
    EXPECT_FALSE(policy.openNewWindow(a, true)) << "user-initiated without a click (a key)";
    // A click arms a single window. A request that is not user-initiated does not use it up, which
    // is why the next call succeeds.
    policy.noteClick();
    EXPECT_FALSE(policy.openNewWindow(a, false)) << "a script's window after a click";
    EXPECT_TRUE(policy.openNewWindow(a, true));
    EXPECT_FALSE(policy.openNewWindow(b, true)) << "a second window for the same click";
    EXPECT_FALSE(other.openNewWindow(b, true)) << "a click in another page counts for that page only";
    // Two clicks still give only one window, as the failure two calls later shows.
    policy.noteClick();
    policy.noteClick();
    EXPECT_TRUE(policy.openNewWindow(b, true));
    EXPECT_FALSE(policy.openNewWindow(b, true)) << "clicks do not add up";
    policy.noteClick();
    // The file address is refused yet uses up the click, so the next web address is refused as
    // well.
    EXPECT_FALSE(policy.openNewWindow(QUrl(QStringLiteral("file:///etc/passwd")), true));
    EXPECT_FALSE(policy.openNewWindow(a, true)) << "the click went on the refused address";
    EXPECT_EQ(browser.opened, (QList<QUrl>{a, b}));
}

// Loaded when its list is current on screen; kept while another list is current; dropped when
// the page leaves the screen and loaded again when it is back.
TEST_F(WebPageTest, ListPageLoadsOnceWhileShown)
{
    prefs->setDeviceToken(QStringLiteral("tok-1"));
    // Its own id is "studio" while the current list is "photos", so being shown alone does not
    // load it.
    WebListViewModel m;
    m.setListId(QStringLiteral("studio"));
    m.setType(QStringLiteral("webapp"));
    m.setLink(page);
    m.setCurrentListId(QStringLiteral("photos"));

    // Leaving for another list keeps the loaded page (loads stays 1). Hiding clears the address,
    // and showing it again on the current list makes a second load.
    const struct
    {
        const char *step;
        std::function<void()> act;
        bool loaded;
        int loads; // pages made so far
    } steps[] = {
        {"shown, not current", [&] { m.setShown(true); }, false, 0},
        {"selected", [&] { m.setCurrentListId(QStringLiteral("studio")); }, true, 1},
        {"another list", [&] { m.setCurrentListId(QStringLiteral("photos")); }, true, 1},
        {"back again", [&] { m.setCurrentListId(QStringLiteral("studio")); }, true, 1},
        {"popover closed", [&] { m.setShown(false); }, false, 1},
        {"reopened on it", [&] { m.setShown(true); }, true, 2},
    };
    int loads = 0;
    // Only emissions that leave an address count, so clearing the url adds nothing.
    QObject::connect(&m, &WebListViewModel::urlChanged, [&] { loads += m.hasUrl() ? 1 : 0; });
    for (const auto &s : steps) {
        s.act();
        EXPECT_EQ(m.hasUrl(), s.loaded) << s.step;
        EXPECT_EQ(loads, s.loads) << s.step;
        if (s.loaded) {
            EXPECT_EQ(m.url(), QUrl(page)) << s.step;
        }
    }
}

TEST_F(WebPageTest, ListPageWithoutUsableLinkStaysEmpty)
{
    // An empty link, a malformed one (a space and a bad percent escape), file, data and javascript
    // never produce an address, even while the model is shown and current.
    for (const QString &link : {QString(), QStringLiteral("http://exa mple.com/%zz"), QStringLiteral("file:///etc/passwd"),
                                QStringLiteral("data:text/html,<p>hi"), QStringLiteral("javascript:alert(1)")}) {
        WebListViewModel m;
        m.setListId(QStringLiteral("web"));
        m.setType(QStringLiteral("web"));
        m.setLink(link);
        m.setCurrentListId(QStringLiteral("web"));
        m.setShown(true);
        EXPECT_FALSE(m.hasUrl()) << link.toStdString();
    }
}

TEST_F(WebPageTest, CardLoadsItsLinkWhenShown)
{
    prefs->setDeviceToken(QStringLiteral("tok-1"));
    // Type and link are set through the property system by name. No address exists until appear(),
    // and both "webapp" and "web" load the link.
    for (const QString type : {QStringLiteral("webapp"), QStringLiteral("web")}) {
        WebCardViewModel card;
        card.setProperty("type", type);
        card.setProperty("link", page);
        EXPECT_FALSE(card.hasUrl());
        card.appear();
        EXPECT_EQ(card.url(), QUrl(page)) << type.toStdString();
    }
    // No link, or one a web view must not load: no page.
    for (const QString link : {QStringLiteral(""), QStringLiteral("file:///etc/passwd"), QStringLiteral("data:text/html,<p>hi"), QStringLiteral("javascript:alert(1)"), QStringLiteral("about:blank")}) {
        // The "webapp" type does not help here: an empty link or a file, data, javascript or about
        // address leaves hasUrl false after appear().
        WebCardViewModel card;
        card.setProperty("type", QStringLiteral("webapp"));
        card.setProperty("link", link);
        card.appear();
        EXPECT_FALSE(card.hasUrl()) << link.toStdString();
    }
}
