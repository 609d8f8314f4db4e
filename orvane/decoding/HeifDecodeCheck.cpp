#include "HeifDecodeCheck.h"

#include "CodedFrameSize.h"
#include "HeifItems.h"
#include "IsoBoxReader.h"
#include "PictureSizeLimit.h"

#include <QHash>
#include <QSet>

using IsoBox::fourCC;

namespace HeifDecodeCheck {

namespace {

// Derived pictures made of derived pictures: a grid of grids at most, or an identity over one.
constexpr int nestingLimit = 3;
// All that the decoders of one picture produce: its tiles or inputs, and its alpha plane.
constexpr qint64 decodedPixelsLimit = 3 * PictureSizeLimit::maximumPixels;

QString sizeText(const QSize &size)
{
    return QStringLiteral("%1 × %2").arg(size.width()).arg(size.height());
}

Failure disagrees(const QSize &declared, const char *what, const QSize &real)
{
    return Failure{QStringLiteral("the picture declares %1 pixels but its %2 is %3")
                       .arg(sizeText(declared), QLatin1String(what), sizeText(real))};
}

// The real size of a part of the picture, held to the limit.
Result<void> withinLimit(const QSize &real, const char *what)
{
    if (PictureSizeLimit::allows(real))
        return {};
    return Failure{QStringLiteral("the picture's %1 is %2 pixels, more than the %3 megapixels decoded")
                       .arg(QLatin1String(what), sizeText(real))
                       .arg(PictureSizeLimit::maximumPixels / 1'000'000)};
}

QString typeText(quint32 type)
{
    QString text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((type >> shift) & 0xff);
        text.append(c >= 0x20 && c < 0x7f ? QChar(QLatin1Char(c)) : QChar(u'?'));
    }
    return text;
}

class Walker
{
public:
    explicit Walker(const HeifItems &items)
        : m_items(items)
    {
    }

    // The declared size of picture `id` once every size its decoding allocates is checked.
    Result<QSize> picture(quint32 id, int depth)
    {
        if (depth > nestingLimit)
            return Failure{QStringLiteral("the picture is built of pictures nested too deeply")};
        if (m_open.contains(id))
            return Failure{QStringLiteral("the picture is built of itself")};
        const auto done = m_done.constFind(id);
        Result<QSize> size = done != m_done.constEnd() ? Result<QSize>(*done) : check(id, depth);
        if (size && done == m_done.constEnd())
            m_done.insert(id, *size);
        return size;
    }

    // Every decode of a coded picture counts, also of one used twice: the decoder runs each time.
    // (A derived picture is counted by its tiles or inputs.)
    Result<void> countDecode(quint32 id, const QSize &size)
    {
        const HeifItems::Item *item = m_items.item(id);
        if (!item || (item->type != fourCC("hvc1") && item->type != fourCC("av01")))
            return {};
        m_decodedPixels += qint64(size.width()) * size.height();
        if (m_decodedPixels > decodedPixelsLimit)
            return Failure{QStringLiteral("the picture's parts decode to more than %1 megapixels in all")
                               .arg(decodedPixelsLimit / 1'000'000)};
        return {};
    }

private:
    Result<QSize> check(quint32 id, int depth)
    {
        const HeifItems::Item *item = m_items.item(id);
        if (!item)
            return Failure{QStringLiteral("the picture refers to an item that is not there")};
        const Result<std::optional<QSize>> ispe = m_items.declaredSize(id);
        if (!ispe)
            return Failure{ispe.error()};
        const std::optional<QSize> declared = ispe.value();
        if (declared) {
            QString why;
            if (!PictureSizeLimit::allows(*declared, &why))
                return Failure{why};
        }
        m_open.insert(id);
        Result<QSize> size = Failure{};
        if (item->type == fourCC("iden"))
            size = identity(id, declared, depth);
        else if (!declared)
            size = Failure{QStringLiteral("the picture declares no size")};
        else if (item->type == fourCC("hvc1") || item->type == fourCC("av01"))
            size = coded(id, item->type, *declared);
        else if (item->type == fourCC("grid"))
            size = grid(id, *declared, depth);
        else if (item->type == fourCC("iovl"))
            size = overlay(id, *declared, depth);
        else
            size = Failure{QStringLiteral("the picture is coded as '%1', which is not decoded here").arg(typeText(item->type))};
        m_open.remove(id);
        return size;
    }

    Result<QSize> coded(quint32 id, quint32 type, const QSize &declared)
    {
        const Result<QByteArray> data = m_items.data(id);
        if (!data)
            return Failure{data.error()};
        // The decoder is handed the configuration's parameter sets, then the item's data: a
        // parameter set in either may state the frame.
        bool complete = true;
        QList<QSize> frames;
        if (type == fourCC("hvc1")) {
            const QList<QByteArrayView> configs = m_items.properties(id, fourCC("hvcC"));
            if (configs.size() != 1)
                return Failure{QStringLiteral("the picture has no single HEVC configuration")};
            frames = hevcConfigurationSequences(configs.first(), &complete);
            frames += CodedFrameSize::hevcSequences(*data, &complete);
        } else {
            const QList<QByteArrayView> configs = m_items.properties(id, fourCC("av1C"));
            if (configs.size() != 1 || configs.first().size() < 4)
                return Failure{QStringLiteral("the picture has no single AV1 configuration")};
            frames = CodedFrameSize::av1Sequences(configs.first().sliced(4), &complete);
            frames += CodedFrameSize::av1Sequences(*data, &complete);
        }
        if (!complete || frames.isEmpty())
            return Failure{QStringLiteral("the picture's coded frame size cannot be read")};
        for (const QSize &frame : frames) {
            if (Result<void> r = withinLimit(frame, "coded frame"); !r)
                return Failure{r.error()};
            if (frame.width() < declared.width() || frame.height() < declared.height()
                || frame.width() >= declared.width() + codingPadding
                || frame.height() >= declared.height() + codingPadding)
                return disagrees(declared, "coded frame", frame);
        }
        return declared;
    }

    static QList<QSize> hevcConfigurationSequences(QByteArrayView config, bool *complete)
    {
        // The fixed part (22 bytes), the number of arrays, then each array: its NAL unit type,
        // the number of units, and each unit after its 16-bit length.
        IsoBox::Fields f(config);
        f.skip(22);
        const quint8 arrays = f.u8();
        QList<QSize> sizes;
        for (quint8 a = 0; a < arrays && !f.damaged(); ++a) {
            f.u8();
            const quint16 units = f.u16();
            for (quint16 u = 0; u < units && !f.damaged(); ++u) {
                const quint16 length = f.u16();
                const QByteArrayView nal = f.rest().first(qMin<qsizetype>(length, f.remaining()));
                f.skip(length);
                if (f.damaged())
                    break;
                if (nal.size() >= 2 && ((quint8(nal[0]) >> 1) & 0x3f) == 33) {
                    if (const std::optional<QSize> size = CodedFrameSize::hevcSequence(nal))
                        sizes.append(*size);
                    else
                        *complete = false;
                }
            }
        }
        if (f.damaged())
            *complete = false;
        return sizes;
    }

    Result<QSize> grid(quint32 id, const QSize &declared, int depth)
    {
        const Result<QByteArray> data = m_items.data(id);
        if (!data)
            return Failure{data.error()};
        // Version, flags, rows - 1, columns - 1, then the output size in 16 or 32 bits.
        IsoBox::Fields f(*data);
        const quint8 version = f.u8();
        const quint8 flags = f.u8();
        const int rows = f.u8() + 1;
        const int columns = f.u8() + 1;
        const int field = (flags & 1) ? 4 : 2;
        const quint64 width = f.read(field);
        const quint64 height = f.read(field);
        if (f.damaged() || version != 0 || width == 0 || height == 0)
            return Failure{QStringLiteral("the picture's grid cannot be read")};
        const QSize output(int(qMin<quint64>(width, 0x7fffffff)), int(qMin<quint64>(height, 0x7fffffff)));
        if (Result<void> r = withinLimit(output, "grid"); !r)
            return Failure{r.error()};
        if (output != declared)
            return disagrees(declared, "grid", output);
        const QList<quint32> tiles = m_items.references(fourCC("dimg"), id);
        if (tiles.size() != rows * columns)
            return Failure{QStringLiteral("the picture's grid has %1 tiles for %2 places").arg(tiles.size()).arg(rows * columns)};
        std::optional<QSize> tileSize;
        for (const quint32 tile : tiles) {
            const Result<QSize> size = picture(tile, depth + 1);
            if (!size)
                return size;
            if (tileSize && *tileSize != *size)
                return Failure{QStringLiteral("the picture's tiles differ in size")};
            tileSize = *size;
            if (Result<void> r = countDecode(tile, *size); !r)
                return Failure{r.error()};
        }
        // The tiles cover the output, and no row or column of them lies wholly outside it.
        const QSize covered(tileSize->width() * columns, tileSize->height() * rows);
        if (covered.width() < output.width() || covered.height() < output.height()
            || covered.width() - tileSize->width() >= output.width()
            || covered.height() - tileSize->height() >= output.height())
            return disagrees(declared, "tiles", covered);
        return declared;
    }

    Result<QSize> overlay(quint32 id, const QSize &declared, int depth)
    {
        const Result<QByteArray> data = m_items.data(id);
        if (!data)
            return Failure{data.error()};
        // Version, flags, a fill colour of four 16-bit values, the canvas size, then an offset
        // for each input, in 16 or 32 bits.
        IsoBox::Fields f(*data);
        const quint8 version = f.u8();
        const quint8 flags = f.u8();
        f.skip(8);
        const int field = (flags & 1) ? 4 : 2;
        const quint64 width = f.read(field);
        const quint64 height = f.read(field);
        const QList<quint32> inputs = m_items.references(fourCC("dimg"), id);
        f.skip(qsizetype(inputs.size()) * 2 * field);
        if (f.damaged() || version != 0 || width == 0 || height == 0 || inputs.isEmpty())
            return Failure{QStringLiteral("the picture's overlay cannot be read")};
        const QSize canvas(int(qMin<quint64>(width, 0x7fffffff)), int(qMin<quint64>(height, 0x7fffffff)));
        if (Result<void> r = withinLimit(canvas, "overlay canvas"); !r)
            return Failure{r.error()};
        if (canvas != declared)
            return disagrees(declared, "overlay canvas", canvas);
        for (const quint32 input : inputs) {
            const Result<QSize> size = picture(input, depth + 1);
            if (!size)
                return size;
            if (Result<void> r = countDecode(input, *size); !r)
                return Failure{r.error()};
        }
        return declared;
    }

    Result<QSize> identity(quint32 id, const std::optional<QSize> &declared, int depth)
    {
        const QList<quint32> sources = m_items.references(fourCC("dimg"), id);
        if (sources.size() != 1)
            return Failure{QStringLiteral("the picture's derivation cannot be read")};
        const Result<QSize> size = picture(sources.first(), depth + 1);
        if (!size)
            return size;
        if (declared && *declared != *size)
            return disagrees(*declared, "source", *size);
        if (Result<void> r = countDecode(sources.first(), *size); !r)
            return Failure{r.error()};
        return size;
    }

    const HeifItems &m_items;
    QHash<quint32, QSize> m_done;
    QSet<quint32> m_open;
    qint64 m_decodedPixels = 0;
};

// Whether an auxiliary picture is an alpha plane, which the decoder decodes with the picture.
bool isAlpha(const HeifItems &items, quint32 id)
{
    for (const QByteArrayView body : items.properties(id, fourCC("auxC"))) {
        IsoBox::Fields f(body);
        f.u32(); // version and flags
        const QByteArrayView urn = f.rest();
        const qsizetype end = urn.indexOf('\0');
        const QByteArrayView name = end < 0 ? urn : urn.first(end);
        if (name == "urn:mpeg:hevc:2015:auxid:1" || name == "urn:mpeg:avc:2015:auxid:1"
            || name == "urn:mpeg:mpegB:cicp:systems:auxiliary:alpha")
            return true;
    }
    return false;
}

} // namespace

Result<QSize> check(QByteArrayView file)
{
    const Result<HeifItems> items = HeifItems::read(file);
    if (!items)
        return Failure{items.error()};
    Walker walker(*items);
    const Result<QSize> primary = walker.picture(items->primary(), 0);
    if (!primary)
        return primary;
    if (Result<void> r = walker.countDecode(items->primary(), *primary); !r)
        return Failure{r.error()};
    for (const quint32 alpha : items->referrers(fourCC("auxl"), items->primary())) {
        if (!isAlpha(*items, alpha))
            continue;
        const Result<QSize> size = walker.picture(alpha, 1);
        if (!size)
            return Failure{QStringLiteral("its alpha plane: ") + size.error()};
        if (Result<void> r = walker.countDecode(alpha, *size); !r)
            return Failure{r.error()};
    }
    return primary;
}

} // namespace HeifDecodeCheck
