/*
 * Maps icon names to SVG resource files and draws them tinted. renderer() parses each file once
 * per weight and caches the result, scaling stroke widths first for bold. render() rasterises a
 * drawing and recolours it by coverage, and icon() and paint() both build on render(). The name
 * table and the cache are function-local statics shared by every call.
 */
#include "Icons.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <memory>

namespace {

// name -> drawing. The names are the ones the views use; most drawings are named after them.
const QHash<QString, QString> &table()
{
    // Built on first use; every name maps to a path such as ":/icons/trash.svg".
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

// Bold multiplies every matched width, e.g. stroke-width="1.5" becomes "2.1".
constexpr double boldStrokeScale = 1.4;

// The drawing with every stroke width scaled by `scale`.
QByteArray withStrokesScaled(const QByteArray &svg, double scale)
{
    // Matches only the double-quoted attribute with plain digits and dots; widths written any
    // other way keep their value.
    static const QRegularExpression strokeWidth(QStringLiteral("stroke-width=\"([0-9.]+)\""));
    QString text = QString::fromUtf8(svg);
    QString out;
    qsizetype last = 0;
    // Copies the text between matches unchanged and rewrites only each captured number.
    for (auto it = strokeWidth.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += u"stroke-width=\"" + QString::number(m.captured(1).toDouble() * scale) + u'"';
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out.toUtf8();
}

// One parsed drawing per name and weight, kept for the life of the process (a few dozen small
// files).
QSvgRenderer *renderer(const QString &name, Icons::Weight weight = Icons::Weight::Regular)
{
    // A failed load is cached as an empty pointer too, so a missing or invalid file is not
    // reopened on each call.
    static QHash<QPair<QString, int>, std::shared_ptr<QSvgRenderer>> cache;
    const QPair<QString, int> key(name, int(weight));
    const auto found = cache.constFind(key);
    if (found != cache.cend())
        return found->get();
    const QString path = Icons::path(name);
    std::shared_ptr<QSvgRenderer> r;
    QFile file(path);
    // An unknown name gives a null path and skips the file entirely.
    if (!path.isNull() && file.open(QIODevice::ReadOnly)) {
        QByteArray svg = file.readAll();
        if (weight == Icons::Weight::Bold)
            svg = withStrokesScaled(svg, boldStrokeScale);
        r = std::make_shared<QSvgRenderer>(svg);
        if (!r->isValid())
            r.reset();
    }
    cache.insert(key, r);
    return r.get();
}

QRectF fitted(const QSizeF &natural, const QRectF &bounds)
{
    // A 24x16 drawing in a 48x48 box becomes 48x32, placed from y 8 to 40.
    const QSizeF size = natural.scaled(bounds.size(), Qt::KeepAspectRatio);
    return QRectF(bounds.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

} // namespace

QStringList Icons::names()
{
    // Sorted because hash keys come back in no stable order.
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

QImage Icons::render(const QString &name, const QSize &pixels, const QColor &color, Weight weight)
{
    // Negative dimensions clamp to 0; a zero-sized image is null and is returned as it is below.
    QImage out(pixels.expandedTo(QSize(0, 0)), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QSvgRenderer *r = renderer(name, weight);
    // An unknown name yields a fully transparent image of the requested size.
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
            // Opaque black (alpha 255, gray 0) gives full coverage, and opaque white gives none,
            // so light areas of the drawing become holes.
            const int coverage = qMax(0, qAlpha(src[x]) - qGray(src[x]));
            // The colour's own alpha scales coverage: ink alpha 128 at full coverage gives 128.
            const int alpha = coverage * qAlpha(ink) / 255;
            dst[x] = qPremultiply(qRgba(qRed(ink), qGreen(ink), qBlue(ink), alpha));
        }
    }
    return out;
}

QIcon Icons::icon(const QString &name, const QColor &color)
{
    QIcon icon;
    // One pixmap per common side, so QIcon can pick the nearest size.
    for (int side : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(render(name, QSize(side, side), color)));
    return icon;
}

void Icons::paint(QPainter *painter, const QRectF &bounds, const QString &name, const QColor &color, Weight weight)
{
    // The regular drawing is used here only to check the name and fit the area; render() loads the
    // drawing for the weight asked.
    QSvgRenderer *r = renderer(name);
    if (!r || bounds.isEmpty())
        return;
    const QRectF target = fitted(r->defaultSize(), bounds);
    // A 20x20 target at ratio 2 is rendered as 40x40 pixels, then tagged so that it is drawn at
    // 20x20 logical size.
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QImage image = render(name, (target.size() * dpr).toSize(), color, weight);
    image.setDevicePixelRatio(dpr);
    painter->drawImage(target.topLeft(), image);
}
