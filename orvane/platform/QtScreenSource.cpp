/*
 * Builds ScreenInfo snapshots from Qt's screens, the DRM connectors and the display server's
 * monitor layout, rebuilding them on any screen, primary-screen or layout change. refresh swaps
 * the new snapshot in under m_mutex and passes the old and new ones to announce. screens() copies
 * the latest snapshot under the same lock, for any thread.
 */
#include "QtScreenSource.h"

#include "Dispatch.h"
#include "DrmConnectors.h"
#include "Logging.h"
#include "XcbConnection.h"

#include <QGuiApplication>
#include <QScreen>

#include <utility>

QtScreenSource::QtScreenSource(QObject *parent)
    : ScreenSource(parent)
    , m_mutter(QDBusConnection::sessionBus())
{
    if (!Dispatch::isMainThread())
        qCWarning(lcPlatform) << "The screen list was first used off the GUI thread";
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen *s) {
        // A new screen is watched before the refresh, so its later geometry changes also trigger
        // one.
        watchScreen(s);
        refresh();
    });
    // Queued, so refresh runs after the removal signal has returned rather than inside it.
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &QtScreenSource::refresh, Qt::QueuedConnection);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &QtScreenSource::refresh);
    for (QScreen *s : QGuiApplication::screens())
        watchScreen(s);
    connect(&m_mutter, &MutterDisplayLayout::layoutChanged, this, &QtScreenSource::refresh);
    refresh();
}

void QtScreenSource::watchScreen(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, this, &QtScreenSource::refresh);
    connect(screen, &QScreen::availableGeometryChanged, this, &QtScreenSource::refresh);
    connect(screen, &QScreen::physicalDotsPerInchChanged, this, &QtScreenSource::refresh);
}

MonitorLayout QtScreenSource::currentLayout() const
{
    // Mutter's stored layout never waits on the bus; a Failure falls through to X.
    if (const auto &mutter = m_mutter.layout())
        return *mutter;
    if (QGuiApplication::platformName() == u"xcb") {
        // A fresh X connection is opened on each call; an invalid one gives the empty layout.
        XcbConnection x;
        if (x.isValid())
            return x.monitorLayout();
    }
    return {};
}

void QtScreenSource::refresh()
{
    const auto snapshot = ScreenInfo::fromScreens(QGuiApplication::screens(), QGuiApplication::primaryScreen(),
                                                  DrmConnectors(), currentLayout());
    QList<ScreenInfo> before;
    {
        QMutexLocker lock(&m_mutex);
        // announce runs after the lock is released, so a listener may call screens() from it.
        before = std::exchange(m_snapshot, snapshot);
    }
    announce(before, snapshot);
}

QList<ScreenInfo> QtScreenSource::screens() const
{
    QMutexLocker lock(&m_mutex);
    return m_snapshot;
}
