#include "HeifDecodeCheck.h"

#include "CodedFrameSize.h"
#include "HeifItems.h"
#include "IsoBoxReader.h"
#include "PictureSizeLimit.h"

#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include <map>
#include <optional>
#include <tuple>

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

// The frame sizes a reading of coded data or of a configuration gives, kept as the check asks of
// them: the first beyond the limit, and the narrowest, shortest, widest and tallest (when any
// frame disagrees with a declared size, one of these does). However many frames a region states,
// a picture that uses it is then checked in a few steps.
struct Frames
{
    bool complete = true;
    bool any = false;
    std::optional<QSize> overLimit;
    QSize narrowest, shortest, widest, tallest;

    void add(const QSize &frame)
    {
        if (!overLimit && !PictureSizeLimit::allows(frame))
            overLimit = frame;
        if (!any || frame.width() < narrowest.width())
            narrowest = frame;
        if (!any || frame.height() < shortest.height())
            shortest = frame;
        if (!any || frame.width() > widest.width())
            widest = frame;
        if (!any || frame.height() > tallest.height())
            tallest = frame;
        any = true;
    }
    void add(const Frames &other)
    {
        complete = complete && other.complete;
        if (!other.any)
            return;
        if (!overLimit)
            overLimit = other.overLimit;
        for (const QSize &frame : {other.narrowest, other.shortest, other.widest, other.tallest})
            add(frame);
    }
};

// How a region is read: the parameter sets of an HEVC configuration or of HEVC data, or AV1 OBUs.
using Reader = QList<QSize> (*)(QByteArrayView, bool *);

class Walker
{
public:
    Walker(QByteArrayView file, const HeifItems &items)
        : m_file(file)
        , m_items(items)
        , m_budget(bytesReadPerFileByte * file.size())
    {
    }

    qint64 bytesRead() const { return m_read; }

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
        const std::optional<HeifItems::Item> item = m_items.item(id);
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
        const std::optional<HeifItems::Item> item = m_items.item(id);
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

    // Counts `bytes` read; a failure, before they are read, once the file's budget is spent.
    Result<void> spend(qint64 bytes)
    {
        if (bytes > m_budget - m_read)
            return Failure{QStringLiteral("the picture's parts lie over one another: checking them reads more than "
                                          "%1 times the file's %2 bytes")
                               .arg(bytesReadPerFileByte)
                               .arg(m_file.size())};
        m_read += bytes;
        return {};
    }

    // The item's data; data of several extents is put together, a copy that counts as read.
    Result<QByteArray> data(quint32 id)
    {
        const QList<HeifItems::Extent> extents = m_items.extents(id);
        if (extents.size() > 1) {
            // Never more than the file together: HeifItems refuses overlapping extents.
            const quint64 most = quint64(m_file.size());
            quint64 length = 0;
            for (const HeifItems::Extent &e : extents)
                length = qMin(most, length + qMin(e.length, most));
            if (Result<void> r = spend(qint64(length)); !r)
                return Failure{r.error()};
        }
        return m_items.data(id);
    }

    // The frames `region` states, read by `read`. A region of the file is read once, whoever
    // uses it; a copy (data of several extents) is read each time, and counts each time.
    Result<Frames> frames(QByteArrayView region, Reader read)
    {
        const bool inFile = region.data() >= m_file.data() && region.data() + region.size() <= m_file.data() + m_file.size();
        const Region key{quintptr(region.data()), region.size(), quintptr(read)};
        if (inFile) {
            if (const auto known = m_frames.find(key); known != m_frames.end())
                return known->second;
        }
        if (Result<void> r = spend(region.size()); !r)
            return Failure{r.error()};
        Frames frames;
        for (const QSize &frame : read(region, &frames.complete))
            frames.add(frame);
        if (inFile)
            m_frames.emplace(key, frames);
        return frames;
    }

    Result<QSize> coded(quint32 id, quint32 type, const QSize &declared)
    {
        // The decoder is handed the configuration's parameter sets, then the item's data: a
        // parameter set in either may state the frame.
        const Result<QByteArray> data = this->data(id);
        if (!data)
            return Failure{data.error()};
        const bool hevc = type == fourCC("hvc1");
        const QList<QByteArrayView> configs = m_items.properties(id, hevc ? fourCC("hvcC") : fourCC("av1C"));
        if (configs.size() != 1 || (!hevc && configs.first().size() < 4))
            return Failure{hevc ? QStringLiteral("the picture has no single HEVC configuration")
                                : QStringLiteral("the picture has no single AV1 configuration")};
        const Result<Frames> configured = hevc ? frames(configs.first(), &hevcConfigurationSequences)
                                               : frames(configs.first().sliced(4), &CodedFrameSize::av1Sequences);
        if (!configured)
            return Failure{configured.error()};
        const Result<Frames> coded = frames(*data, hevc ? &CodedFrameSize::hevcSequences : &CodedFrameSize::av1Sequences);
        if (!coded)
            return Failure{coded.error()};
        Frames all = *configured;
        all.add(*coded);
        if (!all.complete || !all.any)
            return Failure{QStringLiteral("the picture's coded frame size cannot be read")};
        if (all.overLimit)
            return Failure{withinLimit(*all.overLimit, "coded frame").error()};
        for (const QSize &frame : {all.narrowest, all.shortest, all.widest, all.tallest}) {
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
        const Result<QByteArray> data = this->data(id);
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
        const Result<QByteArray> data = this->data(id);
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

    // A region of the file and how it was read.
    using Region = std::tuple<quintptr, qsizetype, quintptr>;

    QByteArrayView m_file;
    const HeifItems &m_items;
    const qint64 m_budget;
    qint64 m_read = 0;
    std::map<Region, Frames> m_frames;
    QHash<quint32, QSize> m_done;
    QSet<quint32> m_open;
    qint64 m_decodedPixels = 0;
};

// Whether an auxiliary picture is an alpha plane, which the decoder decodes with the picture.
bool isAlpha(const HeifItems &items, quint32 id)
{
    static const QByteArrayView names[] = {"urn:mpeg:hevc:2015:auxid:1", "urn:mpeg:avc:2015:auxid:1",
                                           "urn:mpeg:mpegB:cicp:systems:auxiliary:alpha"};
    for (const QByteArrayView body : items.properties(id, fourCC("auxC"))) {
        IsoBox::Fields f(body);
        f.u32(); // version and flags
        const QByteArrayView urn = f.rest();
        // The name ends at its first zero byte or with the property. Compared at its start only:
        // many pictures may share one long property.
        for (const QByteArrayView name : names) {
            if (urn.startsWith(name) && (urn.size() == name.size() || urn[name.size()] == '\0'))
                return true;
        }
    }
    return false;
}

} // namespace

Result<QSize> check(QByteArrayView file, qint64 *bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    const Result<HeifItems> items = HeifItems::read(file);
    if (!items)
        return Failure{items.error()};
    Walker walker(file, *items);
    const auto counted = qScopeGuard([&] {
        if (bytesRead)
            *bytesRead = walker.bytesRead();
    });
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
