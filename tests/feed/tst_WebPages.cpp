#include "QtPrinters.h"

#include "Preferences.h"
#include "ServiceAddress.h"
#include "Shared.h"
#include "WebCardModel.h"
#include "WebListModel.h"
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

TEST_F(WebPageTest, ScriptOnlyForWebAppPagesOfTheServiceWithAToken)
{
    const struct
    {
        const char *label;
        QString type, url, token;
        std::optional<QString> script;
    } cases[] = {
        {"web page", "web", page, "tok-1", std::nullopt},
        {"webapp page", "webapp", page, "tok-1", QStringLiteral("window.userToken='tok-1';")},
        {"no type", "", page, "tok-1", std::nullopt},
        {"no token", "webapp", page, "", std::nullopt},
        {"another host", "webapp", "https://elsewhere.example/web/studio", "tok-1", std::nullopt},
        {"service host in clear", "webapp", "http://service.example/web/studio", "tok-1", std::nullopt},
        {"quote", "webapp", page, "a'b", QStringLiteral("window.userToken='a\\'b';")},
        {"backslash and quote", "webapp", page, "a\\';alert(1)//",
         QStringLiteral("window.userToken='a\\\\\\';alert(1)//';")},
        {"line ends", "webapp", page, QStringLiteral("a\r\nb\u2028c\u2029d"),
         QStringLiteral("window.userToken='a\\r\\nb\\u2028c\\u2029d';")},
        {"closing tag is harmless", "webapp", page, "</script>", QStringLiteral("window.userToken='</script>';")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WebPageScript::forPage(c.type, QUrl(c.url), c.token), c.script) << c.label;
}

// Loaded when its list is current on screen; kept while another list is current; dropped when
// the page leaves the screen and loaded again when it is back.
TEST_F(WebPageTest, ListPageLoadsOnceWhileShown)
{
    prefs->setDeviceToken("tok-1");
    WebListModel m;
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
    QObject::connect(&m, &WebListModel::urlChanged, [&] { loads += m.hasUrl() ? 1 : 0; });
    for (const auto &s : steps) {
        s.act();
        EXPECT_EQ(m.hasUrl(), s.loaded) << s.step;
        EXPECT_EQ(loads, s.loads) << s.step;
        if (s.loaded) {
            EXPECT_EQ(m.url(), QUrl(page)) << s.step;
            EXPECT_EQ(m.userScript(), "window.userToken='tok-1';") << s.step;
        }
    }

    // The token is read when the page is made.
    m.setShown(false);
    prefs->setDeviceToken("tok-2");
    m.setShown(true);
    EXPECT_EQ(m.userScript(), "window.userToken='tok-2';");
}

TEST_F(WebPageTest, ListPageWithoutUsableLinkStaysEmpty)
{
    for (const QString &link : {QString(), QStringLiteral("http://exa mple.com/%zz")}) {
        WebListModel m;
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
    const struct
    {
        QString type;
        QString script;
    } cases[] = {{"webapp", "window.userToken='tok-1';"}, {"web", ""}};
    for (const auto &c : cases) {
        WebCardModel card;
        card.setProperty("type", c.type);
        card.setProperty("link", page);
        EXPECT_FALSE(card.hasUrl());
        card.appear();
        EXPECT_EQ(card.url(), QUrl(page)) << c.type.toStdString();
        EXPECT_EQ(card.userScript(), c.script) << c.type.toStdString();
    }
    WebCardModel noLink;
    noLink.appear();
    EXPECT_FALSE(noLink.hasUrl());
}
