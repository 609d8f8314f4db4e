/*
 * Checks the notification banner's layout, visibility rules, hover effects, button actions and
 * drawn symbols by loading it into an offscreen window. Each test builds a NotificationSpace with
 * an identity translator under fake time, then one BannerHost per case. The host passes the space
 * and the case's properties in as initial properties, parents the banner into its window and waits
 * for the window to be exposed. Tests then find inner items by object name and check their
 * geometry, visibility and properties. Some tests move and click the mouse through the host and
 * then read the space and the recorded analytics.
 */
#include "QtPrinters.h"

#include "FakeScheduler.h"
#include "NotificationSpace.h"
#include "RecordingAnalytics.h"


#include <QColor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Identity translator: every key the banner looks up is shown as the key itself, so expected texts
// equal the inputs.
QString keysAsTexts(const QString &key)
{
    return key;
}

// The banner alone in an offscreen window, as the popover root would present it.
class BannerHost
{
public:
    // If the QML fails to load or create, this records a test failure and returns with banner left
    // null, so callers check banner first; the space is always added to the case's properties.
    explicit BannerHost(NotificationSpace *space, const QVariantMap &properties)
    {
        engine.addImportPath(QStringLiteral("qrc:/")); // where our QML modules keep their files
        window.resize(400, 200);
        QQmlComponent component(&engine);
        component.setData("import Orvane.Shell\nNotificationView {}", QUrl(QStringLiteral("qrc:/banner-test.qml")));
        if (!component.isReady()) {
            ADD_FAILURE() << component.errorString().toStdString();
            return;
        }
        QVariantMap initial = properties;
        initial.insert(QStringLiteral("space"), QVariant::fromValue(space));
        banner.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(initial)));
        EXPECT_TRUE(banner) << component.errorString().toStdString();
        if (!banner)
            return;
        banner->setParentItem(window.contentItem());
        // The banner sits at (80, 60), not at the window's corner, so window points and banner
        // points differ: at() gives window coordinates and rectOf() gives banner coordinates.
        banner->setPosition(QPointF(origin));
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QQuickItem *item(const char *name) const { return banner->findChild<QQuickItem *>(QString::fromLatin1(name)); }
    // A point of an inner item, in window coordinates.
    QPoint at(const char *name, QPointF local = {-1, -1}) const
    {
        QQuickItem *i = item(name);
        // A negative x means no point was given, so the item's centre is used: an item 100 by 40
        // gives local (50, 20) before mapping to the window.
        if (local.x() < 0)
            local = QPointF(i->width() / 2, i->height() / 2);
        return i->mapToScene(local).toPoint();
    }
    QRectF rectOf(const char *name) const
    {
        // Relative to the banner's top-left, so a control in the banner's corner reads (0, 0)
        // whatever origin is.
        QQuickItem *i = item(name);
        return QRectF(i->mapToItem(banner.get(), QPointF(0, 0)), i->size());
    }
    void moveTo(QPoint p) { QTest::mouseMove(&window, p); }
    void click(QPoint p) { QTest::mouseClick(&window, Qt::LeftButton, {}, p); }

    const QPoint origin{80, 60};
    // Declared before engine and window so it is initialized first, since the graphics API must be
    // chosen before the window is built; the static makes the switch happen once per process.
    const bool softwareRendering = [] {
        static const bool once = (QQuickWindow::setGraphicsApi(QSGRendererInterface::Software), true);
        return once;
    }();
    QQmlEngine engine;
    QQuickWindow window;
    // Declared last, so it is destroyed first, before the window and engine.
    std::unique_ptr<QQuickItem> banner;
};

QString longText(int words)
{
    // For example, 3 gives "wallpaper0 wallpaper1 wallpaper2"; the 40- and 60-word texts exercise
    // the three-line limit.
    QStringList out;
    for (int i = 0; i < words; ++i)
        out << QStringLiteral("wallpaper%1").arg(i);
    return out.join(u' ');
}

} // namespace

TEST(NotificationView, IsExactly230WideAndAtLeast32High)
{
    ScopedFakeTime time;
    NotificationSpace space(keysAsTexts);
    const struct
    {
        const char *name;
        QVariantMap properties;
    } cases[] = {
        {"action only", {{QStringLiteral("actionTitle"), QStringLiteral("OK")}}},
        {"nothing at all", {}},
        {"short texts", {{QStringLiteral("title"), QStringLiteral("Hi")}, {QStringLiteral("content"), QStringLiteral("New set")}, {QStringLiteral("actionTitle"), QStringLiteral("Update")}}},
        {"long texts", {{QStringLiteral("title"), longText(60)}, {QStringLiteral("subtitle"), longText(60)}, {QStringLiteral("content"), longText(60)},
                        {QStringLiteral("launchImage"), QStringLiteral("star")}, {QStringLiteral("actionImage"), QStringLiteral("arrowshape.turn.up.forward.fill")}}},
    };
    // Each case gets a fresh host, so sizes come only from that case's properties; the space is
    // shared.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BannerHost host(&space, c.properties);
        ASSERT_TRUE(host.banner);
        EXPECT_EQ(host.banner->width(), 230);
        EXPECT_EQ(host.rectOf("capsule").width(), 230);
        EXPECT_GE(host.banner->height(), 32);
        // Texts stay inside the capsule, left of the action, at most 3 lines each.
        const QRectF texts = host.rectOf("texts");
        EXPECT_GE(texts.left(), 12);
        if (host.item("actionView")->isVisible()) {
            // The 12-pixel gap is required only when an action is shown; the half pixel allows for
            // fractional layout positions.
            EXPECT_LE(texts.right() + 12, host.rectOf("actionView").left() + 0.5);
        }
        for (const char *line : {"titleText", "subtitleText", "contentText"})
            EXPECT_LE(host.item(line)->property("lineCount").toInt(), 3) << line;
        EXPECT_LE(texts.bottom(), host.banner->height());
    }
}

TEST(NotificationView, LeadingEdgeDependsOnTheImage)
{
    ScopedFakeTime time;
    NotificationSpace space(keysAsTexts);
    {
        BannerHost host(&space, {{QStringLiteral("title"), longText(40)}, {QStringLiteral("actionTitle"), QStringLiteral("OK")}});
        EXPECT_FALSE(host.item("launchImage")->isVisible());
        EXPECT_EQ(host.rectOf("texts").left(), 22) << "text that fills the row starts 22 from the edge";
    }
    {
        BannerHost host(&space, {{QStringLiteral("title"), longText(40)}, {QStringLiteral("launchImage"), QStringLiteral("star")}, {QStringLiteral("actionTitle"), QStringLiteral("OK")}});
        EXPECT_TRUE(host.item("launchImage")->isVisible());
        // The top is compared with itself, so only the left edge of 12 and the 24 by 24 size are
        // checked.
        EXPECT_EQ(host.rectOf("launchImage"), QRectF(12, host.rectOf("launchImage").top(), 24, 24));
    }
}

TEST(NotificationView, ActionShowsTitleOrSymbol)
{
    ScopedFakeTime time;
    NotificationSpace space(keysAsTexts);
    const struct
    {
        QVariantMap properties;
        bool title, symbol;
    } cases[] = {
        {{{QStringLiteral("actionTitle"), QStringLiteral("Update")}}, true, false},
        {{{QStringLiteral("actionImage"), QStringLiteral("arrowshape.turn.up.forward.fill")}}, false, true},
        {{{QStringLiteral("actionTitle"), QStringLiteral("OK")}, {QStringLiteral("actionImage"), QStringLiteral("arrowshape.turn.up.forward.fill")}}, true, false},
    };
    // In the third case both are given, so the title is shown and the symbol is hidden.
    for (const auto &c : cases) {
        BannerHost host(&space, c.properties);
        EXPECT_EQ(host.item("actionTitle")->isVisible(), c.title);
        EXPECT_EQ(host.item("actionImage")->isVisible(), c.symbol);
    }
}

TEST(NotificationView, HoverShowsCloseControlAndDimsTheAction)
{
    ScopedFakeTime time;
    NotificationSpace space(keysAsTexts);
    BannerHost host(&space, {{QStringLiteral("title"), QStringLiteral("Hello")}, {QStringLiteral("actionTitle"), QStringLiteral("OK")}});
    QQuickItem *close = host.item("closeControl");
    EXPECT_FALSE(close->isVisible());

    // Hovering over the texts reveals the close control without dimming; over the action it also
    // dims the action's background to 0.7.
    host.moveTo(host.at("texts"));
    EXPECT_TRUE(close->isVisible());
    EXPECT_EQ(host.rectOf("closeControl"), QRectF(0, 0, 16, 16)) << "at the top-left corner";
    EXPECT_EQ(host.item("actionBackground")->opacity(), 1.0);

    host.moveTo(host.at("actionView"));
    EXPECT_TRUE(close->isVisible());
    EXPECT_DOUBLE_EQ(host.item("actionBackground")->opacity(), 0.7);

    // (5, 5) lies outside the banner, which starts at (80, 60), so the hover ends and both effects
    // are undone.
    host.moveTo(QPoint(5, 5));
    EXPECT_FALSE(close->isVisible());
    EXPECT_EQ(host.item("actionBackground")->opacity(), 1.0);
}

// The close control is the popover's icon button: its symbol at 0.8, brightening to 0.9 (the
// icon button's hover rule for icons) while the pointer is over it.
TEST(NotificationView, TheCloseControlIsTheIconButton)
{
    ScopedFakeTime time;
    NotificationSpace space(keysAsTexts);
    BannerHost host(&space, {{QStringLiteral("title"), QStringLiteral("Hello")}, {QStringLiteral("actionTitle"), QStringLiteral("OK")}});
    // The close control shows only while the banner is hovered, so the pointer goes to the texts
    // first; moving onto the control keeps it shown and raises the symbol's alpha.
    host.moveTo(host.at("texts"));
    QQuickItem *close = host.item("closeControl");
    ASSERT_TRUE(close->isVisible());
    EXPECT_EQ(close->property("imageSystemName").toString(), QStringLiteral("xmark.circle.fill"));
    QQuickItem *symbol = close->findChild<QQuickItem *>(QStringLiteral("symbol"));
    ASSERT_TRUE(symbol);
    EXPECT_EQ(host.rectOf("closeControl"), QRectF(0, 0, 16, 16));
    EXPECT_NEAR(symbol->property("color").value<QColor>().alphaF(), 0.8, 0.01);
    host.moveTo(host.at("closeControl"));
    EXPECT_TRUE(close->isVisible());
    EXPECT_NEAR(symbol->property("color").value<QColor>().alphaF(), 0.9, 0.01);
}

TEST(NotificationView, ButtonsCloseAndAct)
{
    ScopedFakeTime time;
    NotificationSpace space(keysAsTexts);
    RecordingAnalytics analytics;
    BannerHost host(&space, {{QStringLiteral("title"), QStringLiteral("Hello")}, {QStringLiteral("actionTitle"), QStringLiteral("OK")}});

    // The space is shown before each click, so a false isShow afterwards proves the click closed
    // it; hovering first makes the close control clickable.
    space.setIsShow(true);
    host.moveTo(host.at("texts"));
    host.click(host.at("closeControl"));
    EXPECT_FALSE(space.isShow());
    EXPECT_EQ(analytics.names(), QStringList{QStringLiteral("close_notification_view")});

    space.setIsShow(true);
    // Clearing leaves only the action click's event for the second comparison.
    analytics.events.clear();
    host.click(host.at("actionView"));
    EXPECT_FALSE(space.isShow());
    EXPECT_EQ(analytics.names(), QStringList{QStringLiteral("action_notification")});
}

// Every symbol the banner names is drawn from the program's icon table: the launch image, the
// action's symbol and the close symbol; a name the table lacks leaves its frame empty.
TEST(NotificationView, DrawsTheSymbolsItNames)
{
    ScopedFakeTime time;
    NotificationSpace space(keysAsTexts);
    const struct
    {
        const char *item, *property, *symbol;
        bool drawn;
    } cases[] = {
        {"launchImage", "launchImage", "photo.on.rectangle", true},
        {"launchImage", "launchImage", "hand.thumbsup", true},
        {"launchImage", "launchImage", "no.such.symbol", false},
        {"actionImage", "actionImage", "arrowshape.turn.up.forward.fill", true},
        {"closeControl", nullptr, "xmark.circle.fill", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.symbol);
        QVariantMap properties{{QStringLiteral("title"), QStringLiteral("Hello")}};
        // Cases with no property test the close symbol: the banner gets an action title instead,
        // and it is hovered so the control appears.
        if (c.property)
            properties.insert(QString::fromLatin1(c.property), QString::fromLatin1(c.symbol));
        else
            properties.insert(QStringLiteral("actionTitle"), QStringLiteral("OK"));
        BannerHost host(&space, properties);
        ASSERT_TRUE(host.banner);
        if (!c.property)
            host.moveTo(host.at("texts"));
        QQuickItem *symbol = host.item(c.item);
        ASSERT_TRUE(symbol && symbol->isVisible());
        const QRectF frame(symbol->mapToScene(QPointF(0, 0)), symbol->size());
        // The window grab is cropped to the item's window rectangle, and pixels with a gray level
        // above 200 are counted; more than 10 counts as a drawn symbol, while an unknown name must
        // leave 10 or fewer.
        const QImage shot = host.window.grabWindow().copy(frame.toRect());
        int white = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x)
                white += qGray(shot.pixel(x, y)) > 200 ? 1 : 0;
        }
        EXPECT_EQ(white > 10, c.drawn) << white << " white pixels in " << shot.width() << "x" << shot.height();
    }
}
