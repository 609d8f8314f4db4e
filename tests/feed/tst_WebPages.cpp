#include "QtPrinters.h"

#include "Preferences.h"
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
    WebPageTest()
    {
        qputenv(ServiceAddress::environmentVariable, "https://service.example");
        prefs = std::make_unique<Preferences>(dir.filePath("orvane.conf"));
        Shared<Preferences>::replace(prefs.get());
    }
    ~WebPageTest() override
    {
        Shared<Preferences>::reset();
        qunsetenv(ServiceAddress::environmentVariable);
    }

    QTemporaryDir dir;
    std::unique_ptr<Preferences> prefs;
};

const QString page = QStringLiteral("https://service.example/web/studio");

} // namespace

// The script for a service page, which sets the token only in a document of that page's origin.
static QString guarded(const QString &origin, const QString &assignment)
{
    return "if (location.origin === '" + origin + "') " + assignment;
}

TEST_F(WebPageTest, ScriptOnlyForWebAppPagesOfTheServiceWithAToken)
{
    const QString origin = QStringLiteral("https://service.example");
    const struct
    {
        const char *label;
        QString type, url, token;
        std::optional<QString> script;
    } cases[] = {
        {"web page", "web", page, "tok-1", std::nullopt},
        {"webapp page", "webapp", page, "tok-1", guarded(origin, "window.userToken='tok-1';")},
        {"no type", "", page, "tok-1", std::nullopt},
        {"no token", "webapp", page, "", std::nullopt},
        {"another host", "webapp", "https://elsewhere.example/web/studio", "tok-1", std::nullopt},
        {"service host in clear", "webapp", "http://service.example/web/studio", "tok-1", std::nullopt},
        {"data address", "webapp", "data:text/html,<p>hi", "tok-1", std::nullopt},
        {"file address", "webapp", "file:///etc/passwd", "tok-1", std::nullopt},
        {"quote", "webapp", page, "a'b", guarded(origin, "window.userToken='a\\'b';")},
        {"backslash and quote", "webapp", page, "a\\';alert(1)//",
         guarded(origin, "window.userToken='a\\\\\\';alert(1)//';")},
        {"line ends", "webapp", page, QStringLiteral("a\r\nb\u2028c\u2029d"),
         guarded(origin, "window.userToken='a\\r\\nb\\u2028c\\u2029d';")},
        {"closing tag is harmless", "webapp", page, "</script>", guarded(origin, "window.userToken='</script>';")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WebPageScript::forPage(c.type, QUrl(c.url), c.token), c.script) << c.label;
}

// The origin a document reports for its address, so that the script's check matches exactly.
TEST_F(WebPageTest, OriginAsDocumentsSpellIt)
{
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
        EXPECT_EQ(WebPageScript::originOf(QUrl(QString::fromUtf8(c.url))), c.origin) << c.url;
}

// Each document's script is decided from its own address when the view navigates to it.
TEST_F(WebPageTest, PolicyDecidesEachDocumentFromItsAddress)
{
    prefs->setDeviceToken("tok-1");
    WebPagePolicy policy;
    policy.setType("webapp");
    const QString withToken = guarded("https://service.example", "window.userToken='tok-1';");
    const struct
    {
        const char *url;
        bool mayShow;
        QString script;
    } cases[] = {
        {"https://service.example/web/studio", true, withToken},
        {"https://service.example/web/other?page=2", true, withToken},
        {"https://elsewhere.example/", true, ""},
        {"http://service.example/web/studio", true, ""},
        {"http://127.0.0.2/", true, ""},
        {"file:///etc/passwd", false, ""},
        {"data:text/html,<script>alert(1)</script>", false, ""},
        {"javascript:alert(1)", false, ""},
        {"about:blank", false, ""},
        {"ftp://service.example/", false, ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(WebPagePolicy::mayShow(QUrl(c.url)), c.mayShow) << c.url;
        EXPECT_EQ(policy.scriptFor(QUrl(c.url)), c.script) << c.url;
    }

    // The token is read at each navigation; a "web" page never gets it.
    prefs->setDeviceToken("tok-2");
    EXPECT_EQ(policy.scriptFor(QUrl(page)), guarded("https://service.example", "window.userToken='tok-2';"));
    policy.setType("web");
    EXPECT_EQ(policy.scriptFor(QUrl(page)), "");
}

// Loaded when its list is current on screen; kept while another list is current; dropped when
// the page leaves the screen and loaded again when it is back.
TEST_F(WebPageTest, ListPageLoadsOnceWhileShown)
{
    prefs->setDeviceToken("tok-1");
    WebListViewModel m;
    m.setListId("studio");
    m.setType("webapp");
    m.setLink(page);
    m.setCurrentListId("photos");

    const struct
    {
        const char *step;
        std::function<void()> act;
        bool loaded;
        int loads; // pages made so far
    } steps[] = {
        {"shown, not current", [&] { m.setShown(true); }, false, 0},
        {"selected", [&] { m.setCurrentListId("studio"); }, true, 1},
        {"another list", [&] { m.setCurrentListId("photos"); }, true, 1},
        {"back again", [&] { m.setCurrentListId("studio"); }, true, 1},
        {"popover closed", [&] { m.setShown(false); }, false, 1},
        {"reopened on it", [&] { m.setShown(true); }, true, 2},
    };
    int loads = 0;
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
    for (const QString &link : {QString(), QStringLiteral("http://exa mple.com/%zz"), QStringLiteral("file:///etc/passwd"),
                                QStringLiteral("data:text/html,<p>hi"), QStringLiteral("javascript:alert(1)")}) {
        WebListViewModel m;
        m.setListId("web");
        m.setType("web");
        m.setLink(link);
        m.setCurrentListId("web");
        m.setShown(true);
        EXPECT_FALSE(m.hasUrl()) << link.toStdString();
    }
}

TEST_F(WebPageTest, CardLoadsItsLinkWhenShown)
{
    prefs->setDeviceToken("tok-1");
    for (const QString type : {"webapp", "web"}) {
        WebCardViewModel card;
        card.setProperty("type", type);
        card.setProperty("link", page);
        EXPECT_FALSE(card.hasUrl());
        card.appear();
        EXPECT_EQ(card.url(), QUrl(page)) << type.toStdString();
    }
    // No link, or one a web view must not load: no page.
    for (const QString link : {"", "file:///etc/passwd", "data:text/html,<p>hi", "javascript:alert(1)", "about:blank"}) {
        WebCardViewModel card;
        card.setProperty("type", "webapp");
        card.setProperty("link", link);
        card.appear();
        EXPECT_FALSE(card.hasUrl()) << link.toStdString();
    }
}
