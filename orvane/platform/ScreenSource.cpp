/*
 * Gives the shared screen source, a QtScreenSource made on the first call, and compares snapshots
 * by id and pixel rectangle so that announce() emits only on a real layout change.
 */
#include "ScreenSource.h"

#include "QtScreenSource.h"
#include "Shared.h"

#include <QHash>

ScreenSource *ScreenSource::shared()
{
    return Shared<ScreenSource>::instance([] { return std::make_unique<QtScreenSource>(); });
}

bool ScreenSource::sameLayout(const QList<ScreenInfo> &a, const QList<ScreenInfo> &b)
{
    const auto rects = [](const QList<ScreenInfo> &screens) {
        QHash<QString, QRect> out;
        for (const ScreenInfo &s : screens)
            out.insert(s.id, s.pixelRect());
        return out;
    };
    // Sizes are compared too, since a duplicate id collapses into one hash entry.
    return a.size() == b.size() && rects(a) == rects(b);
}

void ScreenSource::announce(const QList<ScreenInfo> &before, const QList<ScreenInfo> &after)
{
    if (!sameLayout(before, after))
        Q_EMIT layoutChanged();
}
