#include "Icons.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <memory>

namespace {

// name -> drawing. The names are the ones the views use; most drawings are named after them.
const QHash<QString, QString> &table()
{
    static const QHash<QString, QString> t = [] {
        static const char *const names[] = {
            // symbols
            "4k.tv", "4k.tv.fill", "aqi.medium", "arrow.clockwise", "arrow.up",
            "arrowshape.turn.up.backward.circle", "arrowshape.turn.up.forward.fill", "chevron.compact.down",
            "chevron.down", "chevron.left", "chevron.up", "desktopcomputer", "display.2", "ellipsis",
            "ellipsis.message", "face.smiling", "folder", "gearshape", "hand.thumbsup", "moon.circle",
            "moon.circle.fill", "opticaldiscdrive", "p.circle.fill", "p.square", "pause.fill",
            "photo.on.rectangle", "plus.circle", "rectangle.portrait", "rectangle.portrait.fill",
            "square.and.arrow.up", "switch.2", "trash", "wifi", "xmark", "xmark.circle.fill",
            // image assets: the size badges and the tray icon
            "4K", "5K", "Portrait", "statusBarIcon",
        };
        QHash<QString, QString> h;
        for (const char *n : names) {
            const QString name = QString::fromLatin1(n);
            h.insert(name, u":/icons/" + name + u".svg");
        }
        return h;
    }();
    return t;
}

// One parsed drawing per name, kept for the life of the process (a few dozen small files).
QSvgRenderer *renderer(const QString &name)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    const auto found = cache.constFind(name);
    if (found != cache.cend())
        return found->get();
    const QString file = Icons::path(name);
    std::shared_ptr<QSvgRenderer> r;
    if (!file.isNull()) {
        r = std::make_shared<QSvgRenderer>(file);
        if (!r->isValid())
            r.reset();
    }
    cache.insert(name, r);
    return r.get();
}

QRectF fitted(const QSizeF &natural, const QRectF &bounds)
{
    const QSizeF size = natural.scaled(bounds.size(), Qt::KeepAspectRatio);
    return QRectF(bounds.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

} // namespace

QStringList Icons::names()
{
    QStringList n = table().keys();
    n.sort();
    return n;
}

bool Icons::contains(const QString &name)
{
    return table().contains(name);
}

QString Icons::path(const QString &name)
{
    return table().value(name);
}

QSizeF Icons::naturalSize(const QString &name)
{
    QSvgRenderer *r = renderer(name);
    return r ? QSizeF(r->defaultSize()) : QSizeF();
}

QImage Icons::render(const QString &name, const QSize &pixels, const QColor &color)
{
    QImage out(pixels.expandedTo(QSize(0, 0)), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QSvgRenderer *r = renderer(name);
    if (!r || out.isNull())
        return out;
    QImage drawing(out.size(), QImage::Format_ARGB32_Premultiplied);
    drawing.fill(Qt::transparent);
    {
        QPainter p(&drawing);
        p.setRenderHint(QPainter::Antialiasing);
        r->render(&p, fitted(r->defaultSize(), QRectF(QPointF(0, 0), QSizeF(out.size()))));
    }
    // Ink is what is covered and dark: coverage minus lightness (premultiplied values).
    const QRgb ink = color.rgba();
    for (int y = 0; y < drawing.height(); ++y) {
        const QRgb *src = reinterpret_cast<const QRgb *>(drawing.constScanLine(y));
        QRgb *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < drawing.width(); ++x) {
            const int coverage = qMax(0, qAlpha(src[x]) - qGray(src[x]));
            const int alpha = coverage * qAlpha(ink) / 255;
            dst[x] = qPremultiply(qRgba(qRed(ink), qGreen(ink), qBlue(ink), alpha));
        }
    }
    return out;
}

QIcon Icons::icon(const QString &name, const QColor &color)
{
    QIcon icon;
    for (int side : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(render(name, QSize(side, side), color)));
    return icon;
}

void Icons::paint(QPainter *painter, const QRectF &bounds, const QString &name, const QColor &color)
{
    QSvgRenderer *r = renderer(name);
    if (!r || bounds.isEmpty())
        return;
    const QRectF target = fitted(r->defaultSize(), bounds);
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QImage image = render(name, (target.size() * dpr).toSize(), color);
    image.setDevicePixelRatio(dpr);
    painter->drawImage(target.topLeft(), image);
}
