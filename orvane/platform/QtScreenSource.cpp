#include "QtScreenSource.h"

#include "Dispatch.h"
#include "DrmConnectors.h"
#include "Logging.h"

#include <QGuiApplication>
#include <QScreen>

QtScreenSource::QtScreenSource(QObject *parent)
    : QObject(parent)
{
    if (!Dispatch::isMainThread())
        qCWarning(lcPlatform) << "The screen list was first used off the GUI thread";
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen *s) {
        watchScreen(s);
        refresh();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &QtScreenSource::refresh, Qt::QueuedConnection);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &QtScreenSource::refresh);
    for (QScreen *s : QGuiApplication::screens())
        watchScreen(s);
    refresh();
}

void QtScreenSource::watchScreen(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, this, &QtScreenSource::refresh);
    connect(screen, &QScreen::availableGeometryChanged, this, &QtScreenSource::refresh);
    connect(screen, &QScreen::physicalDotsPerInchChanged, this, &QtScreenSource::refresh);
}

void QtScreenSource::refresh()
{
    const auto snapshot = ScreenInfo::fromScreens(QGuiApplication::screens(), QGuiApplication::primaryScreen(),
                                                  DrmConnectors());
    QMutexLocker lock(&m_mutex);
    m_snapshot = snapshot;
}

QList<ScreenInfo> QtScreenSource::screens() const
{
    QMutexLocker lock(&m_mutex);
    return m_snapshot;
}
