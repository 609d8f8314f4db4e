/*
 * Works out the primary picture's coded and shown sizes from a HEIF container without decoding
 * anything. Both reads end in the same path. HeifItems indexes the meta box, and declaredSize
 * follows the primary item, through identity items if it has no size of its own, to an "ispe"
 * size. displayedSize then applies the primary item's crop and rotation to that size. The device
 * read first finds the meta box by walking top-level box headers, then hands only its bytes to the
 * in-memory read.
 */
#include "HeifHeader.h"

#include "HeifItems.h"
#include "HeifTopLevelBoxes.h"
#include "IsoBoxReader.h"

#include <QIODevice>
#include <QScopeGuard>
#include <QtEndian>

#include <cmath>

using IsoBox::fourCC;

namespace {

// An identity item names the picture it shows; the chain is as short as the decoder follows.
constexpr int identityLimit = 3;

Failure noSize()
{
    return Failure{QStringLiteral("the picture declares no size")};
}

// The size the primary picture (or the picture an identity item over it shows) declares.
Result<QSize> declaredSize(const HeifItems &items)
{
    quint32 id = items.primary();
    // Starts at the primary item. Each pass either finds a size or steps to the one picture an
    // "iden" item derives from, so depths 0 through 3 are looked at and at most three identity
    // items are followed.
    for (int depth = 0; depth <= identityLimit; ++depth) {
        const std::optional<HeifItems::Item> item = items.item(id);
        if (!item)
            return Failure{QStringLiteral("the picture refers to an item that is not there")};
        const Result<std::optional<QSize>> declared = items.declaredSize(id);
        if (!declared)
            return Failure{declared.error()};
        if (declared.value())
            return *declared.value();
        const QList<quint32> sources = items.references(fourCC("dimg"), id);
        // An item without its own size is followed only when it is an identity item with exactly
        // one source; any other item fails here.
        if (item->type != fourCC("iden") || sources.size() != 1)
            return noSize();
        id = sources.first();
    }
    return Failure{QStringLiteral("the picture is built of pictures nested too deeply")};
}

// The clean aperture's side: a fraction, rounded as decoders round it, never more than the
// picture has.
std::optional<int> apertureSide(quint32 numerator, quint32 denominator, int side)
{
    if (denominator == 0 || numerator == 0)
        return std::nullopt;
    // Rounds to nearest with halves up, then holds the result between 1 and the picture's side:
    // 1001/2 gives (1001 + 1) / 2 = 501, and 301/2 on a 100-wide picture gives 151, held to 100.
    const qint64 rounded = (qint64(numerator) + denominator / 2) / denominator;
    return int(qBound(qint64(1), rounded, qint64(side)));
}

// Cropped ("clap") and then turned ("irot"), the order in which the format applies them.
Result<QSize> displayedSize(const HeifItems &items, const QSize &declared)
{
    QSize size = declared;
    const quint32 id = items.primary();
    const QList<QByteArrayView> crops = items.properties(id, fourCC("clap"));
    if (crops.size() > 1)
        return Failure{QStringLiteral("the picture is cropped twice")};
    if (crops.size() == 1) {
        IsoBox::Fields f(crops.first());
        const quint32 widthN = f.u32(), widthD = f.u32(), heightN = f.u32(), heightD = f.u32();
        const std::optional<int> width = apertureSide(widthN, widthD, size.width());
        const std::optional<int> height = apertureSide(heightN, heightD, size.height());
        if (f.damaged() || !width || !height)
            return Failure{QStringLiteral("the picture's crop cannot be read")};
        size = QSize(*width, *height);
    }
    const QList<QByteArrayView> turns = items.properties(id, fourCC("irot"));
    if (turns.size() > 1)
        return Failure{QStringLiteral("the picture is turned twice")};
    if (turns.size() == 1) {
        IsoBox::Fields f(turns.first());
        // Only the low two bits count as quarter turns, and an odd count swaps the sides: a
        // 3840x2160 crop turned once shows as 2160x3840.
        const int quarters = f.u8() & 3;
        if (f.damaged())
            return Failure{QStringLiteral("the picture's rotation cannot be read")};
        if (quarters % 2 == 1)
            size.transpose();
    }
    return size;
}

Failure damaged(const char *what)
{
    return Failure{QStringLiteral("the HEIF container is damaged (%1)").arg(QLatin1String(what))};
}

} // namespace

Result<HeifHeader> HeifHeader::read(QByteArrayView file)
{
    const Result<HeifItems> items = HeifItems::read(file);
    if (!items)
        return Failure{items.error()};
    const Result<QSize> declared = declaredSize(*items);
    if (!declared)
        return Failure{declared.error()};
    const Result<QSize> displayed = displayedSize(*items, *declared);
    if (!displayed)
        return Failure{displayed.error()};
    return HeifHeader{*declared, *displayed};
}

Result<HeifHeader> HeifHeader::read(QIODevice *device)
{
    if (!device || !device->isOpen() || device->isSequential())
        return Failure{QStringLiteral("the HEIF container cannot be read in place")};
    const qint64 start = device->pos();
    // Every return, success or failure, puts the device back where it stood.
    const auto restore = qScopeGuard([&] { device->seek(start); });
    const qint64 end = device->size() - start;
    // Only the boxes' headers are read on the way: the "meta" box alone is read whole.
    HeifTopLevelBoxes bounds;
    QByteArray meta;
    for (qint64 at = 0; at < end;) {
        if (!device->seek(start + at))
            return damaged("cannot be read");
        // Sixteen bytes cover a 32-bit size and type plus a 64-bit large size; a short read near
        // the end still yields the 8 bytes most boxes need.
        const QByteArray head = device->read(16);
        if (head.size() < 8)
            return damaged("a box runs past the end of the file");
        const uchar *bytes = reinterpret_cast<const uchar *>(head.constData());
        quint64 size = qFromBigEndian<quint32>(bytes);
        const quint32 type = qFromBigEndian<quint32>(bytes + 4);
        quint64 header = 8;
        if (size == 1) {
            if (head.size() < 16)
                return damaged("a box runs past the end of the file");
            size = qFromBigEndian<quint64>(bytes + 8);
            header = 16;
        } else if (size == 0) {
            size = quint64(end - at); // runs to the end
        }
        if (type == fourCC("uuid"))
            header += 16;
        // Requiring the size to cover its header makes every step at least 8 bytes long, so the
        // walk always ends; the upper check keeps each box within the file.
        if (size < header || size > quint64(end - at))
            return damaged("a box runs past the end of the file");
        // The same HeifTopLevelBoxes rules as the in-memory read decide which box is the meta box
        // and which layouts are refused.
        const Result<bool> isMeta = bounds.next(type, size);
        if (!isMeta)
            return Failure{isMeta.error()};
        if (*isMeta) {
            if (!device->seek(start + at))
                return damaged("cannot be read");
            // Read from the box's start, header included, so the view handed on below parses as
            // one whole top-level box.
            meta = device->read(qint64(size));
            if (quint64(meta.size()) != size)
                return damaged("cannot be read");
        }
        at += qint64(size);
    }
    if (const Result<void> found = bounds.finish(); !found)
        return Failure{found.error()};
    // Read on its own: the header needs nothing outside it (item data is left where it is).
    return read(QByteArrayView(meta));
}
