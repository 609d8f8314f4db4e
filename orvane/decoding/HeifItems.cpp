#include "HeifItems.h"

#include "HeifTopLevelBoxes.h"
#include "IsoBoxReader.h"

#include <QSet>

#include <algorithm>

using IsoBox::fourCC;

namespace {

Failure damaged(const char *what)
{
    return Failure{QStringLiteral("the HEIF container is damaged (%1)").arg(QLatin1String(what))};
}

Failure ambiguous(const char *what)
{
    return Failure{QStringLiteral("the HEIF container can be read in more than one way (%1)").arg(QLatin1String(what))};
}

// A full box starts with its version (8 bits) and flags (24 bits).
struct FullBox
{
    int version = 0;
    quint32 flags = 0;
};

FullBox fullBox(IsoBox::Fields &f)
{
    const quint32 word = f.u32();
    return {int(word >> 24), word & 0xffffff};
}

} // namespace

const HeifItems::Item *HeifItems::item(quint32 id) const
{
    const auto it = m_items.constFind(id);
    return it == m_items.constEnd() ? nullptr : &*it;
}

QList<quint32> HeifItems::referrers(quint32 type, quint32 to) const
{
    QList<quint32> from;
    for (auto it = m_references.constBegin(); it != m_references.constEnd(); ++it) {
        if (it.key().first == type && it.value().contains(to))
            from.append(it.key().second);
    }
    return from;
}

Result<std::optional<QSize>> HeifItems::declaredSize(quint32 id) const
{
    const QList<QByteArrayView> ispe = properties(id, fourCC("ispe"));
    if (ispe.size() > 1)
        return Failure{QStringLiteral("the picture declares its size twice")};
    if (ispe.isEmpty())
        return std::optional<QSize>();
    IsoBox::Fields f(ispe.first());
    f.u32(); // version and flags
    const quint32 width = f.u32();
    const quint32 height = f.u32();
    if (f.damaged() || width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff)
        return Failure{QStringLiteral("the picture declares no size")};
    return std::optional<QSize>(QSize(int(width), int(height)));
}

QList<QByteArrayView> HeifItems::properties(quint32 id, quint32 type) const
{
    QList<QByteArrayView> found;
    if (const Item *i = item(id)) {
        for (const int index : i->properties) {
            if (m_properties[index].type == type)
                found.append(m_properties[index].body);
        }
    }
    return found;
}

Result<HeifItems> HeifItems::read(QByteArrayView file)
{
    HeifItems items;
    items.m_file = file;
    IsoBox::Boxes boxes(file);
    HeifTopLevelBoxes bounds;
    std::optional<QByteArrayView> meta;
    while (const std::optional<IsoBox::Box> box = boxes.next()) {
        const Result<bool> isMeta = bounds.next(box->type, quint64(box->size));
        if (!isMeta)
            return Failure{isMeta.error()};
        if (*isMeta)
            meta = box->body;
    }
    if (boxes.damaged())
        return damaged("a box runs past the end of the file");
    if (const Result<void> found = bounds.finish(); !found)
        return Failure{found.error()};
    if (const Result<void> read = items.readMeta(*meta); !read)
        return Failure{read.error()};
    return items;
}

Result<void> HeifItems::readMeta(QByteArrayView meta)
{
    IsoBox::Fields header(meta);
    fullBox(header);
    if (header.damaged())
        return damaged("meta");
    // The boxes of "meta" may come in any order; each is read once all are known.
    QHash<quint32, QByteArrayView> parts;
    QList<QByteArrayView> propertyBoxes;
    IsoBox::Boxes boxes(header.rest());
    while (const std::optional<IsoBox::Box> box = boxes.next()) {
        static const quint32 single[] = {fourCC("pitm"), fourCC("iinf"), fourCC("iloc"), fourCC("iref"),
                                         fourCC("iprp"), fourCC("idat")};
        if (std::find(std::begin(single), std::end(single), box->type) == std::end(single))
            continue;
        if (parts.contains(box->type))
            return ambiguous("a box of meta appears twice");
        parts.insert(box->type, box->body);
    }
    if (boxes.damaged())
        return damaged("a box of meta runs past its end");
    if (!parts.contains(fourCC("pitm")) || !parts.contains(fourCC("iinf")))
        return damaged("no primary item");

    IsoBox::Fields pitm(parts.value(fourCC("pitm")));
    const FullBox pitmHeader = fullBox(pitm);
    m_primary = quint32(pitm.read(pitmHeader.version == 0 ? 2 : 4));
    if (pitm.damaged())
        return damaged("pitm");
    m_idat = parts.value(fourCC("idat"));

    if (Result<void> r = readItemInfo(parts.value(fourCC("iinf"))); !r)
        return r;
    if (Result<void> r = readLocations(parts.value(fourCC("iloc"))); !r)
        return r;
    if (Result<void> r = readReferences(parts.value(fourCC("iref"))); !r)
        return r;
    return readProperties(parts.value(fourCC("iprp")));
}

Result<void> HeifItems::readItemInfo(QByteArrayView body)
{
    IsoBox::Fields f(body);
    const FullBox header = fullBox(f);
    f.read(header.version == 0 ? 2 : 4); // entry count: the boxes that follow are what counts
    if (f.damaged())
        return damaged("iinf");
    IsoBox::Boxes entries(f.rest());
    while (const std::optional<IsoBox::Box> box = entries.next()) {
        if (box->type != fourCC("infe"))
            continue;
        IsoBox::Fields e(box->body);
        const FullBox entry = fullBox(e);
        const quint32 id = quint32(e.read(entry.version == 3 ? 4 : 2));
        e.u16(); // protection index
        // Entries before version 2 have no item type: such items are not pictures.
        const quint32 type = entry.version >= 2 ? e.u32() : 0;
        if (e.damaged())
            return damaged("infe");
        if (m_items.contains(id))
            return ambiguous("an item is described twice");
        m_items.insert(id, Item{type, false, 0, 0, {}, {}});
    }
    if (entries.damaged())
        return damaged("iinf runs past its end");
    return {};
}

Result<void> HeifItems::readLocations(QByteArrayView body)
{
    if (body.isNull())
        return {}; // no item has data: the pictures fail where their data is asked for
    IsoBox::Fields f(body);
    const FullBox header = fullBox(f);
    if (header.version > 2)
        return damaged("iloc version");
    const quint8 sizes = f.u8();
    const quint8 moreSizes = f.u8();
    const int offsetSize = sizes >> 4;
    const int lengthSize = sizes & 0x0f;
    const int baseOffsetSize = moreSizes >> 4;
    const int indexSize = header.version >= 1 ? moreSizes & 0x0f : 0;
    for (const int size : {offsetSize, lengthSize, baseOffsetSize, indexSize}) {
        if (size != 0 && size != 4 && size != 8)
            return damaged("iloc field size");
    }
    const quint32 count = quint32(f.read(header.version < 2 ? 2 : 4));
    QSet<quint32> seen;
    for (quint32 n = 0; n < count && !f.damaged(); ++n) {
        const quint32 id = quint32(f.read(header.version < 2 ? 2 : 4));
        const int construction = header.version >= 1 ? f.u16() & 0x0f : 0;
        const quint16 dataReference = f.u16();
        const quint64 baseOffset = f.read(baseOffsetSize);
        const quint16 extentCount = f.u16();
        // Fields of size 0 read nothing: without this a tiny box could list extents for ever.
        const int extentSize = indexSize + offsetSize + lengthSize;
        if (extentSize == 0 ? extentCount > 1 : qint64(extentCount) * extentSize > f.remaining())
            return damaged("iloc extents run past its end");
        QList<Extent> extents;
        for (quint16 k = 0; k < extentCount && !f.damaged(); ++k) {
            f.read(indexSize);
            const quint64 offset = f.read(offsetSize);
            const quint64 length = f.read(lengthSize);
            extents.append({offset, length});
        }
        if (f.damaged())
            break;
        if (seen.contains(id))
            return ambiguous("an item is located twice");
        seen.insert(id);
        auto it = m_items.find(id);
        if (it == m_items.end())
            continue;
        it->located = dataReference == 0; // data in another file is never followed
        it->construction = construction;
        it->baseOffset = baseOffset;
        it->extents = extents;
    }
    if (f.damaged())
        return damaged("iloc");
    return {};
}

Result<void> HeifItems::readReferences(QByteArrayView body)
{
    if (body.isNull())
        return {};
    IsoBox::Fields f(body);
    const FullBox header = fullBox(f);
    const int idSize = header.version == 0 ? 2 : 4;
    if (f.damaged())
        return damaged("iref");
    IsoBox::Boxes boxes(f.rest());
    while (const std::optional<IsoBox::Box> box = boxes.next()) {
        IsoBox::Fields r(box->body);
        const quint32 from = quint32(r.read(idSize));
        const quint16 count = r.u16();
        QList<quint32> to;
        for (quint16 n = 0; n < count && !r.damaged(); ++n)
            to.append(quint32(r.read(idSize)));
        if (r.damaged())
            return damaged("a reference runs past its end");
        const QPair<quint32, quint32> key(box->type, from);
        if (m_references.contains(key))
            return ambiguous("an item's references are listed twice");
        m_references.insert(key, to);
    }
    if (boxes.damaged())
        return damaged("iref runs past its end");
    return {};
}

Result<void> HeifItems::readProperties(QByteArrayView body)
{
    if (body.isNull())
        return {};
    IsoBox::Boxes boxes(body);
    bool container = false;
    QList<QByteArrayView> associations;
    while (const std::optional<IsoBox::Box> box = boxes.next()) {
        if (box->type == fourCC("ipco")) {
            if (container)
                return ambiguous("two property lists");
            container = true;
            IsoBox::Boxes properties(box->body);
            while (const std::optional<IsoBox::Box> property = properties.next())
                m_properties.append({property->type, property->body});
            if (properties.damaged())
                return damaged("a property runs past its end");
        } else if (box->type == fourCC("ipma")) {
            associations.append(box->body);
        }
    }
    if (boxes.damaged())
        return damaged("iprp runs past its end");
    QSet<quint32> seen;
    for (const QByteArrayView a : associations) {
        IsoBox::Fields f(a);
        const FullBox header = fullBox(f);
        const quint32 count = f.u32();
        for (quint32 n = 0; n < count && !f.damaged(); ++n) {
            const quint32 id = quint32(f.read(header.version < 1 ? 2 : 4));
            const quint8 links = f.u8();
            QList<int> indexes;
            for (quint8 k = 0; k < links && !f.damaged(); ++k) {
                const int index = (header.flags & 1) ? f.u16() & 0x7fff : f.u8() & 0x7f;
                if (index == 0)
                    continue; // no property
                if (index > m_properties.size())
                    return damaged("a property that is not there");
                indexes.append(index - 1);
            }
            if (f.damaged())
                break;
            if (seen.contains(id))
                return ambiguous("an item's properties are listed twice");
            seen.insert(id);
            if (auto it = m_items.find(id); it != m_items.end())
                it->properties = indexes;
        }
        if (f.damaged())
            return damaged("ipma");
    }
    return {};
}

Result<QByteArray> HeifItems::data(quint32 id) const
{
    const Item *i = item(id);
    if (!i || !i->located || i->extents.isEmpty())
        return damaged("an item without data");
    QByteArrayView source;
    if (i->construction == 0)
        source = m_file;
    else if (i->construction == 1)
        source = m_idat;
    else
        return damaged("an item built from other items");
    const quint64 size = quint64(source.size());
    QByteArray out;
    for (const Extent &e : i->extents) {
        const quint64 start = i->baseOffset + e.offset;
        if (start < i->baseOffset || start > size)
            return damaged("an item's data lies outside the file");
        quint64 length = e.length;
        if (length == 0) {
            if (i->extents.size() != 1)
                return damaged("an extent of unknown length among others");
            length = size - start;
        }
        if (length > size - start)
            return damaged("an item's data runs past the end of the file");
        // Legitimate extents do not overlap, so together they are never larger than their source.
        if (quint64(out.size()) + length > size)
            return damaged("an item's extents overlap");
        if (i->extents.size() == 1)
            return QByteArray::fromRawData(source.data() + start, qsizetype(length));
        out.append(source.data() + start, qsizetype(length));
    }
    return out;
}
