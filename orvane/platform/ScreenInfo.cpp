#include "ScreenInfo.h"

#include "DrmConnectors.h"

#include <QScreen>
#include <QtMath>

QRectF ScreenInfo::flipped(const QRect &rect, const QRect &mainGeometry)
{
    // QRect's bottom() is one less than y + height; use the exclusive edges throughout.
    const qreal mainBottom = mainGeometry.y() + mainGeometry.height();
    return QRectF(rect.x() - mainGeometry.x(), mainBottom - (rect.y() + rect.height()),
                  rect.width(), rect.height());
}

bool ScreenInfo::isBuiltInConnector(const QString &name)
{
    for (const char *prefix : {"eDP", "LVDS", "DSI"}) {
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

QList<ScreenInfo> ScreenInfo::fromScreens(const QList<QScreen *> &screens, QScreen *primary,
                                          const DrmConnectors &connectors)
{
    QList<QScreen *> ordered;
    if (primary && screens.contains(primary))
        ordered << primary;
    for (QScreen *s : screens) {
        if (s != primary)
            ordered << s;
    }
    const QRect mainGeometry = ordered.isEmpty() ? QRect() : ordered.first()->geometry();

    QList<ScreenInfo> out;
    for (QScreen *s : ordered) {
        ScreenInfo info;
        info.id = s->name();
        info.geometry = s->geometry();
        info.frame = flipped(s->geometry(), mainGeometry);
        info.visibleFrame = flipped(s->availableGeometry(), mainGeometry);
        info.backingScale = s->devicePixelRatio();
        info.pixelSize = QSize(qRound(s->geometry().width() * info.backingScale),
                               qRound(s->geometry().height() * info.backingScale));
        info.isMain = s == ordered.first();
        // XWayland names its screens after itself; the panel is then found among the kernel's
        // connectors by size.
        info.isBuiltIn = info.id.startsWith(QLatin1String("XWAYLAND"))
            ? connectors.isBuiltInSize(info.pixelSize, s->geometry().size())
            : isBuiltInConnector(info.id);
        out << info;
    }
    return out;
}
