// test-options: xvfb own-main timeout=420
#include "QtPrinters.h"

#include "AppPaths.h"
#include "FixtureService.h"
#include "ListsManager.h"
#include "ScopedRealm.h"
#include "Preferences.h"
#include "QmlPlugins.h"
#include "QuickHarness.h"
#include "RecordingExternalOpener.h"
#include "ServiceAddress.h"
#include "Shared.h"
#include "TestSandbox.h"
#include "TestUtil.h"
#include "WebCardAddresses.h"
#include "WebCardPool.h"
#include "WebEngineGraphics.h"
#include "WebPageLoadTimeout.h"
#include "FakeScheduler.h"

#include <QApplication>
#include <QJSEngine>
#include <QQuickItem>
#include <QTcpServer>
#include <QTcpSocket>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The value of `script` in the main frame of the web view `view`, as text.
QString runInPage(QJSEngine &js, QQuickItem *view, const QString &script)
{
    QJSValue holder = js.newObject();
    QJSValue call = js.evaluate(QStringLiteral("(function(view, script, holder) {"
                                "  view.runJavaScript(script, function(r) { holder.result = String(r); holder.done = true; });"
                                "})"));
    call.call({js.newQObject(view), script, holder});
    EXPECT_TRUE(waitUntil([&] { return holder.property(QStringLiteral("done")).toBool(); }, 30000)) << script.toStdString();
    return holder.property(QStringLiteral("result")).toString();
}

// Serves a page with an iframe ("/") and the iframe's page ("/frame") on 127.0.0.1. The page
// notes what it saw of the token while its first script ran.
class PageServer : public QTcpServer
{
public:
    PageServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->readAll();
                    const QByteArray path = request.split(' ').value(1);
                    if (path == "/")
                        ++pageRequests; // the page itself (not its frame, nor a favicon)
                    const QByteArray body =
                        path == "/frame"
                            ? QByteArray("<!doctype html><html><body>frame</body></html>")
                            : QByteArray("<!doctype html><html><head><script>"
                                         "window.seenAtStart = typeof window.userToken + ':' + window.userToken;"
                                         "</script></head><body><iframe src=\"/frame\"></iframe></body></html>");
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost);
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

    int pageRequests = 0;
};

class WebPageViewTest : public ::testing::Test
{
protected:
    WebPageViewTest()
    {
        qputenv(ServiceAddress::environmentVariable, server.base().toUtf8());
        prefs = std::make_unique<Preferences>(dir.filePath(QStringLiteral("orvane.conf")));
        Shared<Preferences>::replace(prefs.get());
    }
    ~WebPageViewTest() override
    {
        Shared<Preferences>::reset();
        qunsetenv(ServiceAddress::environmentVariable);
    }

    // A web card of `type` for the served page; its web view once the page has loaded.
    QQuickItem *loadCard(const QString &type)
    {
        QQuickItem *card = ui.load(QStringLiteral("Orvane.Feed"), QStringLiteral("WebCardView"), {{QStringLiteral("type"), type}, {QStringLiteral("link"), QString(server.base() + u"/")}});
        EXPECT_TRUE(card) << ui.errors().toStdString();
        if (!card)
            return nullptr;
        QQuickItem *view = nullptr;
        const bool loaded = waitUntil([&] {
            view = ui.find(QStringLiteral("webView"));
            return view && !view->property("loading").toBool() && view->property("loadProgress").toInt() == 100;
        }, 60000);
        EXPECT_TRUE(loaded);
        if (view)
            QQmlEngine::setObjectOwnership(view, QQmlEngine::CppOwnership);
        return loaded ? view : nullptr;
    }

    // The value of `script` in the page's main frame, as text.
    QString run(QQuickItem *view, const QString &script) { return runInPage(ui.engine(), view, script); }

    PageServer server;
    QTemporaryDir dir;
    std::unique_ptr<Preferences> prefs;
    QuickHarness ui;
};

} // namespace

// The token reaches the main frame at its creation, exactly as stored, and never the iframe.
TEST_F(WebPageViewTest, WebAppPageSeesTheTokenInItsMainFrameOnly)
{
    for (const QString &token : {QStringLiteral("tok-1"), QStringLiteral("a'b\\c\n</script>")}) {
        prefs->setDeviceToken(token);
        QQuickItem *view = loadCard(QStringLiteral("webapp"));
        ASSERT_TRUE(view);
        EXPECT_EQ(run(view, QStringLiteral("window.seenAtStart")), u"string:" + token);
        EXPECT_EQ(run(view, QStringLiteral("window.userToken")), token);
        ASSERT_TRUE(waitUntil([&] {
            return run(view, QStringLiteral("document.querySelector('iframe').contentDocument.readyState")) == QStringLiteral("complete");
        }, 30000));
        EXPECT_EQ(run(view, QStringLiteral("typeof document.querySelector('iframe').contentWindow.userToken")), QStringLiteral("undefined"));
    }
}

// A web card that leaves the view and comes back (its delegate made again) shows the page it
// had, without loading it again; a feed page keeps only a few such pages.
TEST_F(WebPageViewTest, ACardBackInViewKeepsItsPage)
{
    prefs->setDeviceToken(QStringLiteral("tok-1"));
    const QByteArray qml = R"(
        import QtQuick
        import Orvane.Feed
        Item {
            id: host
            width: 280; height: 160
            property bool shown: true
            property string link
            property alias pool: cardPool
            WebCardPool { id: cardPool; keeper: host }
            Loader {
                active: host.shown
                sourceComponent: WebCardView { type: "webapp"; link: host.link; pool: cardPool }
            }
        })";
    QQuickItem *top = ui.loadQml(qml, {{QStringLiteral("link"), QString(server.base() + u"/")}});
    ASSERT_TRUE(top) << ui.errors().toStdString();
    QQuickItem *view = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        view = ui.find(QStringLiteral("webView"));
        return view && view->isVisible() && view->property("loadProgress").toInt() == 100;
    }, 60000));
    EXPECT_EQ(server.pageRequests, 1);
    EXPECT_EQ(view->size(), QSizeF(280, 160));
    EXPECT_EQ(run(view, QStringLiteral("window.userToken")), QStringLiteral("tok-1"));
    QPointer<QQuickItem> first(view);

    for (int again = 0; again < 2; ++again) {
        top->setProperty("shown", false);
        QCoreApplication::processEvents();
        ASSERT_TRUE(first) << "kept while its card is gone";
        EXPECT_FALSE(first->isVisible());
        EXPECT_EQ(top->property("pool").value<QObject *>()->property("keptCount").toInt(), 1);
        top->setProperty("shown", true);
        QCoreApplication::processEvents();
        EXPECT_EQ(ui.find(QStringLiteral("webView")), first.data()) << "the same page comes back";
        EXPECT_TRUE(first->isVisible());
        EXPECT_EQ(first->property("loadProgress").toInt(), 100);
        EXPECT_EQ(run(first, QStringLiteral("window.seenAtStart")), QStringLiteral("string:tok-1")) << "the document it had";
    }
    EXPECT_EQ(server.pageRequests, 1) << "not loaded again";

    // Cards of other addresses come and go: only the last few pages stay.
    for (int n = 0; n < 5; ++n) {
        top->setProperty("shown", false);
        top->setProperty("link", QString(server.base() + u"/other-" + QString::number(n)));
        top->setProperty("shown", true);
        QCoreApplication::processEvents();
    }
    top->setProperty("shown", false);
    QCoreApplication::processEvents();
    EXPECT_EQ(top->property("pool").value<QObject *>()->property("keptCount").toInt(), WebCardPool::keptPages);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first) << "the longest unused page went";
}

// A card whose page has gone with its pool (the popover's content let go) is made again at the
// address its page went to inside the card, kept with the list; another card keeps its own link.
TEST_F(WebPageViewTest, ACardMadeAgainShowsWhereItsPageWent)
{
    prefs->setDeviceToken(QStringLiteral("tok-1"));
    const QByteArray qml = R"(
        import QtQuick
        import Orvane.Feed
        Item {
            id: host
            width: 280; height: 160
            property string link
            property var addresses
            WebCardPool { id: cardPool; keeper: host; addresses: host.addresses }
            WebCardView { type: "webapp"; link: host.link; pool: cardPool }
        })";
    WebCardAddresses addresses;
    const QString link = server.base() + u"/";
    const auto load = [&](const QString &cardLink) -> QQuickItem * {
        if (!ui.loadQml(qml, {{QStringLiteral("link"), cardLink}, {QStringLiteral("addresses"), QVariant::fromValue<QObject *>(&addresses)}})) {
            ADD_FAILURE() << ui.errors().toStdString();
            return nullptr;
        }
        QQuickItem *view = nullptr;
        const bool loaded = waitUntil([&] {
            view = ui.find(QStringLiteral("webView"));
            return view && !view->property("loading").toBool() && view->property("loadProgress").toInt() == 100;
        }, 60000);
        if (view)
            QQmlEngine::setObjectOwnership(view, QQmlEngine::CppOwnership);
        return loaded ? view : nullptr;
    };
    QQuickItem *view = load(link);
    ASSERT_TRUE(view);
    run(view, QStringLiteral("location.href = '/inside'"));
    ASSERT_TRUE(waitUntil([&] {
        return view->property("url").toUrl().path() == u"/inside" && !view->property("loading").toBool();
    }, 60000));
    const int requests = server.pageRequests;

    view = load(link); // the old card, its pool and its page are gone
    ASSERT_TRUE(view);
    EXPECT_EQ(view->property("url").toUrl(), QUrl(server.base() + u"/inside"));
    EXPECT_EQ(run(view, QStringLiteral("window.userToken")), QStringLiteral("tok-1")) << "the service's page gets its token";
    EXPECT_EQ(server.pageRequests, requests) << "its entry's link is not loaded";

    view = load(server.base() + u"/other");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->property("url").toUrl(), QUrl(server.base() + u"/other"));
}

// A page whose server never answers waits the load's time-out on the scheduler's clock, then stops
// and counts as failed.
TEST_F(WebPageViewTest, APageThatNeverAnswersStopsAfterTheTimeOut)
{
    ScopedFakeTime time;
    QTcpServer silent;
    QList<QTcpSocket *> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = silent.nextPendingConnection())
            held << socket;
    });
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QQuickItem *card = ui.load(QStringLiteral("Orvane.Feed"), QStringLiteral("WebCardView"),
                               {{QStringLiteral("type"), QStringLiteral("web")},
                                {QStringLiteral("link"), QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort())}});
    ASSERT_TRUE(card) << ui.errors().toStdString();
    QQuickItem *view = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        view = ui.find(QStringLiteral("webView"));
        return view && view->property("loading").toBool() && !held.isEmpty();
    }, 60000));
    QQmlEngine::setObjectOwnership(view, QQmlEngine::CppOwnership);
    auto *timeout = view->findChild<WebPageLoadTimeout *>();
    ASSERT_TRUE(timeout);

    const qint64 start = time.scheduler().elapsedMs();
    ASSERT_TRUE(waitUntil([&] {
        if (!view->property("loading").toBool())
            return true;
        time.scheduler().advance(1000);
        return false;
    }, 60000));
    EXPECT_GE(time.scheduler().elapsedMs() - start, WebPageLoadTimeout::timeoutMs);
    EXPECT_TRUE(timeout->failed());
    ASSERT_TRUE(ui.loadQml("import QtQuick\nItem {}\n"));
}

TEST_F(WebPageViewTest, WebPageGetsNoToken)
{
    prefs->setDeviceToken(QStringLiteral("tok-1"));
    QQuickItem *view = loadCard(QStringLiteral("web"));
    ASSERT_TRUE(view);
    EXPECT_EQ(run(view, QStringLiteral("typeof window.userToken")), QStringLiteral("undefined"));
}

// The list page makes its web view under the header band when its list is current on screen,
// keeps it while another list is current, and drops it while the popover is closed.
TEST_F(WebPageViewTest, ListPageFollowsTheCurrentListAndTheScreen)
{
    ScopedRealm realm;
    realm.preferences().setDeviceToken(QStringLiteral("tok-1"));
    ListsManager lists(realm.realm());
    Shared<ListsManager>::replace(&lists);
    lists.setCurrentListId(QStringLiteral("photos"));
    const QVariantMap list{{QStringLiteral("id"), QStringLiteral("studio")}, {QStringLiteral("type"), QStringLiteral("webapp")}, {QStringLiteral("link"), QString(server.base() + u"/")}};
    QQuickItem *page = ui.load(QStringLiteral("Orvane.Feed"), QStringLiteral("WebListView"), {{QStringLiteral("list"), list}}, {280, 630});
    ASSERT_TRUE(page) << ui.errors().toStdString();
    QQuickItem *loader = ui.find(QStringLiteral("webPage"));
    auto view = [&] { return loader->property("item").value<QQuickItem *>(); };
    EXPECT_FALSE(view());

    lists.setCurrentListId(QStringLiteral("studio"));
    ASSERT_TRUE(view());
    QQuickItem *first = view();
    EXPECT_EQ(loader->y(), 94);
    EXPECT_EQ(first->height(), 630 - 94);
    ASSERT_TRUE(waitUntil([&] { return view()->property("loadProgress").toInt() == 100; }, 60000));
    QQmlEngine::setObjectOwnership(first, QQmlEngine::CppOwnership);
    EXPECT_EQ(run(first, QStringLiteral("window.userToken")), QStringLiteral("tok-1"));

    lists.setCurrentListId(QStringLiteral("photos"));
    lists.setCurrentListId(QStringLiteral("studio"));
    EXPECT_EQ(view(), first); // not made again

    ui.window().hide();
    EXPECT_FALSE(view());
    ui.window().show();
    EXPECT_TRUE(view());
    ASSERT_TRUE(ui.loadQml("import QtQuick\nItem {}\n")); // the page goes before the lists
    Shared<ListsManager>::reset();
}

namespace {

// What a page saw of the token while its first script ran.
QByteArray notingPage(const QByteArray &extra = {})
{
    return "<!doctype html><html><head><script>"
           "window.seenAtStart = typeof window.userToken + ':' + window.userToken;"
           "</script></head><body>" + extra + "</body></html>";
}

// A "webapp" page of the service (127.0.0.1) with ways out to another site on 127.0.0.2: a
// link, and "/bounce", which the service answers with a redirect there.
class WebPageLeaveTest : public ::testing::Test
{
protected:
    WebPageLeaveTest()
    {
        EXPECT_TRUE(service.start());
        EXPECT_TRUE(offsite.start(0, QHostAddress(QStringLiteral("127.0.0.2"))));
        const QUrl landing = offsite.url(QStringLiteral("/landing"));
        service.addRoute("GET", QStringLiteral("/start"), [landing](const FixtureRequest &) {
            return FixtureResponse::text(200, "text/html",
                                         notingPage("<a id=\"out\" href=\"" + landing.toEncoded() + "\">out</a>"));
        });
        service.addRoute("GET", QStringLiteral("/bounce"), [landing](const FixtureRequest &) { return FixtureResponse::redirect(landing); });
        offsite.addRoute("GET", QStringLiteral("/landing"), [](const FixtureRequest &) {
            return FixtureResponse::text(200, "text/html", notingPage());
        });
        qputenv(ServiceAddress::environmentVariable, service.baseUrl().toEncoded());
        prefs = std::make_unique<Preferences>(dir.filePath(QStringLiteral("orvane.conf")));
        prefs->setDeviceToken(QStringLiteral("tok-1"));
        Shared<Preferences>::replace(prefs.get());
    }
    ~WebPageLeaveTest() override
    {
        Shared<Preferences>::reset();
        qunsetenv(ServiceAddress::environmentVariable);
    }

    // The web card's view once its page is fully loaded at an address on `host`.
    bool settledOn(QQuickItem *view, const QString &host)
    {
        return waitUntil([&] {
            return view->property("url").toUrl().host() == host && !view->property("loading").toBool()
                   && view->property("loadProgress").toInt() == 100;
        }, 60000);
    }

    QString run(QQuickItem *view, const QString &script) { return runInPage(ui.engine(), view, script); }

    // How many token scripts the view holds for its next documents.
    int tokenScripts(QQuickItem *view)
    {
        QJSEngine &js = ui.engine();
        QJSValue count = js.evaluate(QStringLiteral("(function(view) { return view.userScripts.find('userToken').length; })"));
        return count.call({js.newQObject(view)}).toInt();
    }

    QQuickItem *startPage()
    {
        QQuickItem *card = ui.load(QStringLiteral("Orvane.Feed"), QStringLiteral("WebCardView"),
                                   {{QStringLiteral("type"), QStringLiteral("webapp")}, {QStringLiteral("link"), service.url(QStringLiteral("/start")).toString()}});
        EXPECT_TRUE(card) << ui.errors().toStdString();
        QQuickItem *view = card ? ui.find(QStringLiteral("webView")) : nullptr;
        if (!view || !settledOn(view, QStringLiteral("127.0.0.1")))
            return nullptr;
        QQmlEngine::setObjectOwnership(view, QQmlEngine::CppOwnership);
        return view;
    }

    FixtureService service, offsite;
    RecordingExternalOpener browser;
    QTemporaryDir dir;
    std::unique_ptr<Preferences> prefs;
    QuickHarness ui;
};

} // namespace

// The service's page sees the token; the other site's page it moves to never does, whether it
// gets there by a link, by setting `location` or through the service's redirect, and going back
// and forth in the history gives each document what its own address calls for.
TEST_F(WebPageLeaveTest, TokenStaysOnTheServicesPages)
{
    const struct
    {
        const char *way;
        const char *script;
    } ways[] = {
        {"link click", "document.getElementById('out').click()"},
        {"location change", "location.href = document.getElementById('out').href"},
        {"302 from the service", "location.href = '/bounce'"},
    };
    for (const auto &w : ways) {
        SCOPED_TRACE(w.way);
        QQuickItem *view = startPage();
        ASSERT_TRUE(view);
        EXPECT_EQ(run(view, QStringLiteral("window.seenAtStart")), QStringLiteral("string:tok-1"));
        EXPECT_EQ(tokenScripts(view), 1);

        run(view, QString::fromUtf8(w.script));
        ASSERT_TRUE(settledOn(view, QStringLiteral("127.0.0.2")));
        EXPECT_EQ(view->property("url").toUrl().path(), QStringLiteral("/landing"));
        EXPECT_EQ(run(view, QStringLiteral("window.seenAtStart")), QStringLiteral("undefined:undefined"));
        EXPECT_EQ(run(view, QStringLiteral("typeof window.userToken")), QStringLiteral("undefined"));
        EXPECT_EQ(tokenScripts(view), 0) << "the script was dropped before the other site's document";

        run(view, QStringLiteral("history.back()"));
        ASSERT_TRUE(settledOn(view, QStringLiteral("127.0.0.1")));
        EXPECT_EQ(run(view, QStringLiteral("window.userToken")), QStringLiteral("tok-1"));
        run(view, QStringLiteral("history.forward()"));
        ASSERT_TRUE(settledOn(view, QStringLiteral("127.0.0.2")));
        EXPECT_EQ(run(view, QStringLiteral("window.seenAtStart")), QStringLiteral("undefined:undefined"));
        EXPECT_EQ(run(view, QStringLiteral("typeof window.userToken")), QStringLiteral("undefined"));
        EXPECT_TRUE(browser.opened.isEmpty());
        ASSERT_TRUE(ui.loadQml("import QtQuick\nItem {}\n"));
    }
}

// A page never opens a window by itself: windows its scripts open on a timer reach nothing. A
// click on a link to a new window sends its address to the default browser (which never gets the
// token), once, and the view stays on the service's page; the page's scripts cannot add another
// window on the strength of that click.
TEST_F(WebPageLeaveTest, OnlyAClickOpensANewWindowOncePerClick)
{
    const QUrl landing = offsite.url(QStringLiteral("/landing"));
    const QUrl other = offsite.url(QStringLiteral("/other"));
    service.addRoute("GET", QStringLiteral("/popup"), [landing, other](const FixtureRequest &) {
        return FixtureResponse::text(
            200, "text/html",
            "<!doctype html><html><body style=\"margin:0\">"
            "<a id=\"new\" target=\"_blank\" href=\"" + landing.toEncoded()
                + "\" style=\"display:block;width:280px;height:160px\">new</a>"
                  "<script>window.tries = 0;"
                  "setInterval(function() { window.open('" + other.toEncoded() + "'); window.tries++; }, 50);"
                  "</script></body></html>");
    });
    QQuickItem *card = ui.load(QStringLiteral("Orvane.Feed"), QStringLiteral("WebCardView"),
                               {{QStringLiteral("type"), QStringLiteral("webapp")}, {QStringLiteral("link"), service.url(QStringLiteral("/popup")).toString()}});
    ASSERT_TRUE(card) << ui.errors().toStdString();
    QQuickItem *view = ui.find(QStringLiteral("webView"));
    ASSERT_TRUE(view && settledOn(view, QStringLiteral("127.0.0.1")));
    QQmlEngine::setObjectOwnership(view, QQmlEngine::CppOwnership);

    const auto triesAfter = [&](int more) {
        const int from = run(view, QStringLiteral("window.tries")).toInt();
        return waitUntil([&] { return run(view, QStringLiteral("window.tries")).toInt() >= from + more; }, 30000);
    };
    ASSERT_TRUE(triesAfter(10));
    run(view, QStringLiteral("window.open('") + other.toString() + QStringLiteral("')"));
    ASSERT_TRUE(triesAfter(5));
    EXPECT_TRUE(browser.opened.isEmpty()) << "scripts open nothing";

    ui.click(view, QPointF(140, 80));
    ASSERT_TRUE(waitUntil([&] { return !browser.opened.isEmpty(); }, 30000));
    ASSERT_TRUE(triesAfter(20)); // a second's worth of tries right after the click
    EXPECT_EQ(browser.opened, QList<QUrl>{landing}) << "one window for one click";
    EXPECT_TRUE(offsite.requests().isEmpty());
    EXPECT_EQ(view->property("url").toUrl(), service.url(QStringLiteral("/popup")));
    EXPECT_EQ(run(view, QStringLiteral("window.userToken")), QStringLiteral("tok-1"));
}

int main(int argc, char **argv)
{
    TestSandbox::ensure();
    // Tests run as root, where Chromium's sandbox cannot start; no GPU under Xvfb.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // As the application does: the web engine's graphics are made after the application object.
    WebEngineGraphics::chooseGraphicsApi();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    WebEngineGraphics::prepare();
    AppPaths::configureApplication();
    return RUN_ALL_TESTS();
}
