// test-options: xvfb tray monitors=eDP-1:1280x800+0+0 timeout=360 serial
// The real program started a second time with the same profile: the popover it shows at launch
// opens its feed at the top, the first card right under the header band, as the first start did.
#include "FixtureService.h"
#include "OrvaneSession.h"
#include "QtPrinters.h"
#include "TestSandbox.h"

namespace {

// The first card of the feed in the popover: 280 x 160 from y 94, under the header band.
const QRect firstCard(0, 94, 280, 160);

class Relaunch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_x.isValid());
        ASSERT_TRUE(m_service.start());
    }

    // Starts the program, which shows its popover by itself, and waits until the feed shows its
    // thumbnails; true when the first photo's top lies at the header's bottom (its upper band
    // from y 94, its lower band down to y 254, the second photo after it). The last shot is
    // kept as `name`.
    bool startAndSeeTheFeedAtItsTop(OrvaneSession &session, const QString &name)
    {
        const qsizetype listRequests = m_service.requests(QStringLiteral("Lists")).size();
        session.start();
        if (!session.waitForTrayIcon() || !session.popover()) {
            ADD_FAILURE() << "no popover at launch; " << session.output().toStdString();
            return false;
        }
        OrvaneWindows::moveTo(session.popover()->rect.topLeft() - QPoint(200, -200));
        const auto [top, bottom] = OrvaneSession::bands(QStringLiteral("photo-01"));
        const QRgb second = OrvaneSession::bands(QStringLiteral("photo-02")).first;
        QImage shot;
        const auto atTop = [&] {
            return OrvaneSession::near(shot.pixel(140, firstCard.top() + 4), top)
                && OrvaneSession::near(shot.pixel(140, firstCard.bottom() - 4), bottom)
                && OrvaneSession::near(shot.pixel(140, firstCard.bottom() + 5), second);
        };
        // The thumbnails come in one by one, and the launch asks for the lists again (a stored
        // profile's pages are built before that answer): the feed is at its top after both.
        const bool shown = waitUntil(
            [&] {
                if (m_service.requests(QStringLiteral("Lists")).size() == listRequests)
                    return false;
                shot = session.popover() ? session.shot(*session.popover()) : QImage();
                return !shot.isNull() && atTop();
            },
            60000);
        if (!shot.isNull())
            shot.save(TestSandbox::artifactsDir() + u"/e2e-relaunch-" + name + u".png");
        return shown;
    }

    XcbConnection m_x;
    FixtureService m_service;
};

} // namespace

// The second start builds the page before its header is laid out, and the first page's fetch
// asks it back to its top at once: played late, that way back left the list 94 points down.
TEST_F(Relaunch, TheFeedOpensAtItsTopAgain)
{
    OrvaneSession session(m_x, m_service.baseUrl());
    ASSERT_TRUE(startAndSeeTheFeedAtItsTop(session, QStringLiteral("first"))) << "first start; " << session.output().toStdString();
    ASSERT_TRUE(session.quit()) << session.output().toStdString();

    // The profile now holds the lists: the second start builds the feed's page at once.
    EXPECT_TRUE(startAndSeeTheFeedAtItsTop(session, QStringLiteral("second")))
        << "second start: the first photo's top is hidden behind the header; " << session.output().toStdString();
    EXPECT_TRUE(session.quit()) << session.output().toStdString();
}
