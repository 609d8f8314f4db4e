// test-options: xvfb tray timeout=300 serial
// Push notifications handed to the real program with `orvane --push FILE` show as the popover's
// banner: it comes down from the top, its action and close buttons and a drag up take it away,
// and the next notification takes its place.
#include "FixtureService.h"
#include "OrvaneSession.h"
#include "QtPrinters.h"
#include "TestSandbox.h"

namespace {

// Where the banner rests in the popover: 230 wide, centred, 108 below the top; its height
// depends on its texts.
const QRect bannerBand(25, 108, 230, 60);
const QColor capsule(0x22, 0x22, 0x22);
const QColor actionButton(0x3e, 0x45, 0x4b);

class NotificationBanner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_x.isValid());
        ASSERT_TRUE(m_service.start());
    }

    QString payloadFile(const QString &name, const QByteArray &json)
    {
        const QString path = m_files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
        return path;
    }

    QImage popoverShot(OrvaneSession &session)
    {
        const std::optional<X11Window> popover = session.popover();
        return popover ? session.shot(*popover) : QImage();
    }
    // The banner's action button in a popover shot: the centre of its grey capsule inside the
    // banner's band, or none while no banner rests there.
    static std::optional<QPoint> actionButtonIn(const QImage &shot)
    {
        if (shot.isNull())
            return std::nullopt;
        // Columns and rows that cross the button hold many of its pixels; antialiased text
        // holds a few grey ones here and there.
        const int width = bannerBand.right() - bannerBand.center().x() + 1;
        QList<int> columns(width, 0), rows(bannerBand.height(), 0);
        for (int y = bannerBand.top(); y <= bannerBand.bottom(); ++y) {
            for (int x = bannerBand.center().x(); x <= bannerBand.right(); ++x) {
                if (OrvaneSession::near(shot.pixel(x, y), actionButton.rgb())) {
                    ++columns[x - bannerBand.center().x()];
                    ++rows[y - bannerBand.top()];
                }
            }
        }
        QRect found;
        for (int c = 0; c < width; ++c) {
            for (int r = 0; r < bannerBand.height(); ++r) {
                if (columns[c] >= 12 && rows[r] >= 12)
                    found |= QRect(bannerBand.center().x() + c, bannerBand.top() + r, 1, 1);
            }
        }
        // A whole button, not a few pixels of a photo that happen to be grey.
        if (found.width() < 20 || found.height() < 20)
            return std::nullopt;
        // The capsule around it must be the banner's own dark colour.
        if (!OrvaneSession::near(shot.pixel(found.left() - 4, found.center().y()), capsule.rgb()))
            return std::nullopt;
        return found.center();
    }
    // The banner's pixels (its band) for telling one banner from another.
    static QImage band(const QImage &shot) { return shot.copy(bannerBand); }

    // Waits for a banner at rest: its button found at the same place in two shots in a row (one
    // still sliding in would take a click somewhere else).
    bool waitForBanner(OrvaneSession &session, std::optional<QPoint> *action, int limitMs = 8000)
    {
        std::optional<QPoint> previous;
        return waitUntil(
            [&] {
                *action = actionButtonIn(popoverShot(session));
                const bool settled = *action && previous == *action;
                previous = *action;
                return settled;
            },
            limitMs);
    }
    // White text pixels left of the banner's action button.
    static int textPixels(const QImage &shot, const QPoint &action)
    {
        int white = 0;
        for (int y = bannerBand.top(); y <= bannerBand.bottom(); ++y) {
            for (int x = bannerBand.left() + 12; x < action.x() - 24; ++x)
                white += qGray(shot.pixel(x, y)) > 200 ? 1 : 0;
        }
        return white;
    }
    bool waitForNoBanner(OrvaneSession &session, int limitMs = 4000)
    {
        return waitUntil([&] { return !actionButtonIn(popoverShot(session)); }, limitMs);
    }

    XcbConnection m_x;
    FixtureService m_service;
    QTemporaryDir m_files;
};

} // namespace

TEST_F(NotificationBanner, PushesShowHideAndReplaceEachOther)
{
    OrvaneSession session(m_x, m_service.baseUrl());
    session.settings()->setIsLaunchSilently(true);
    session.start();
    ASSERT_TRUE(session.waitForTrayIcon()) << session.output().toStdString();
    ASSERT_TRUE(session.openPopover()) << session.output().toStdString();
    const QPoint origin = session.popover()->rect.topLeft();
    EXPECT_FALSE(actionButtonIn(popoverShot(session))) << "no banner before a push";

    // Shown, then taken away by its action button.
    const QString hello = payloadFile(QStringLiteral("hello.json"), R"({"aps":{"alert":{"title":"Hello","body":"New pictures are in"}}})");
    ASSERT_EQ(session.runAlongside({QStringLiteral("--push"), hello}), 0);
    std::optional<QPoint> action;
    ASSERT_TRUE(waitForBanner(session, &action)) << session.output().toStdString();
    popoverShot(session).save(TestSandbox::artifactsDir() + u"/e2e-notification-banner.png");
    EXPECT_GT(textPixels(popoverShot(session), *action), 40) << "its title and body show";
    const QImage first = band(popoverShot(session));
    OrvaneSession::click(origin + *action);
    EXPECT_TRUE(waitForNoBanner(session)) << "the action closes the banner";

    // Two at once: the first shows; a drag up takes it away and the second takes its place.
    const QString one = payloadFile(QStringLiteral("one.json"), R"({"aps":{"alert":{"title":"Number one"}}})");
    const QString two = payloadFile(QStringLiteral("two.json"), R"({"aps":{"alert":{"title":"Two","body":"the second"},"category":"UPATE_AVAILABLE"}})");
    ASSERT_EQ(session.runAlongside({QStringLiteral("--push"), one}), 0);
    ASSERT_EQ(session.runAlongside({QStringLiteral("--push"), two}), 0);
    ASSERT_TRUE(waitForBanner(session, &action)) << session.output().toStdString();
    const QImage numberOne = band(popoverShot(session));
    EXPECT_NE(numberOne, first) << "another notification, another banner";
    const QPoint grip = origin + QPoint(bannerBand.left() + 40, bannerBand.top() + 16);
    OrvaneWindows::xdotool({QStringLiteral("mousemove"), QString::number(grip.x()), QString::number(grip.y()),
                            QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int dy = 10; dy <= 70; dy += 10) {
        OrvaneWindows::xdotool({QStringLiteral("mousemove"), QString::number(grip.x()), QString::number(grip.y() - dy),
                                QStringLiteral("sleep"), QStringLiteral("0.03")});
    }
    OrvaneWindows::xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(waitUntil([&] {
        const QImage shot = popoverShot(session);
        return actionButtonIn(shot) && band(shot) != numberOne;
    }, 8000)) << "the second notification replaces the first";

    // The close symbol shows under the pointer at the banner's top-left corner and closes it.
    OrvaneWindows::hoverAndClick(origin + bannerBand.topLeft() + QPoint(8, 8));
    EXPECT_TRUE(waitForNoBanner(session)) << "the close symbol closes the banner";
    EXPECT_FALSE(waitForBanner(session, &action, 3000)) << "and nothing else was queued";
    EXPECT_TRUE(session.isRunning());
    ASSERT_TRUE(session.quit()) << session.output().toStdString();
}
