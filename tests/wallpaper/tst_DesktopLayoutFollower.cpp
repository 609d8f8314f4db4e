#include "QtPrinters.h"

#include "DesktopLayoutFollower.h"
#include "DesktopPicture.h"
#include "Dispatch.h"
#include "FakeScreenSource.h"
#include "SerialQueue.h"

#include <QMutex>
#include <QSemaphore>
#include <gtest/gtest.h>

namespace {

// A desktop that keeps the layouts it was asked to follow.
class FollowingDesktop final : public DesktopPicture
{
public:
    QString name() const override { return QStringLiteral("following"); }
    Capabilities capabilities() const override { return Capability::PerScreen; }

    QList<QList<ScreenInfo>> followed() const
    {
        QMutexLocker lock(&m_mutex);
        return m_followed;
    }

protected:
    Result<void> apply(const ScreenInfo &, const QString &) override { return {}; }
    std::optional<QString> readBack(const ScreenInfo &) override { return std::nullopt; }
    Result<void> relayout() override
    {
        QMutexLocker lock(&m_mutex);
        m_followed << ScreenSource::shared()->screens();
        return {};
    }

private:
    mutable QMutex m_mutex;
    QList<QList<ScreenInfo>> m_followed;
};

ScreenInfo movedTo(ScreenInfo s, const QPoint &at)
{
    s.pixelGeometry.moveTopLeft(at);
    return s;
}

} // namespace

// Layout changes that come while a follow waits behind the queue's hand-overs make one follow of
// the last layout; a change after it ran gets a follow of its own; no change, none.
TEST(DesktopLayoutFollower, ChangesWaitingInTheQueueMakeOneFollowOfTheLastLayout)
{
    ScopedFakeScreens screens;
    FollowingDesktop desktop;
    SerialQueue queue;
    DesktopLayoutFollower follower(&screens.source, &desktop, queue);
    const ScreenInfo panel = FakeScreenSource::builtIn();
    const ScreenInfo external = FakeScreenSource::external();

    QSemaphore handOver; // a hand-over still running when the screens change
    queue.async([&] { handOver.acquire(); });
    screens.source.setScreens({panel, movedTo(external, {3024, 200})});
    screens.source.setScreens({panel});
    const QList<ScreenInfo> last = {panel, movedTo(external, {0, 1964})};
    screens.source.setScreens(last);
    handOver.release();
    Dispatch::waitForWorkers();
    ASSERT_EQ(desktop.followed().size(), 1);
    EXPECT_TRUE(ScreenSource::sameLayout(desktop.followed().value(0), last));

    screens.source.setScreens({last[1], last[0]}); // the same layout
    Dispatch::waitForWorkers();
    EXPECT_EQ(desktop.followed().size(), 1);

    screens.source.setScreens(FakeScreenSource::builtInAndExternal());
    Dispatch::waitForWorkers();
    EXPECT_EQ(desktop.followed().size(), 2);
}
