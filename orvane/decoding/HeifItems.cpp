/*
 * Indexes the item boxes inside a HEIF meta box, so that single items can be asked about later
 * without parsing the whole box again. read finds the meta box among the top-level boxes. readMeta
 * reads item info first, leaving m_items sorted by ID, and only then reads locations, references
 * and properties, whose records note attaches to those entries. Each step checks a record's layout
 * once and keeps only its offset in m_meta; the accessors resume reading from there. Duplicates
 * found before damage are reported as ambiguous rather than as damage. All views point into the
 * bytes passed to read, which must outlive this object.
 */
#include "HeifItems.h"

#include "HeifTopLevelBoxes.h"
#include "IsoBoxReader.h"

#include <QHash>

#include <algorithm>
#include <utility>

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

// The top 8 bits are the version and the low 24 bits the flags: 0x01000001 gives version 1, flags
// 1.
FullBox fullBox(IsoBox::Fields &f)
{
    const quint32 word = f.u32();
    return {int(word >> 24), word & 0xffffff};
}

// An item's property is named by an index of 7 or 15 bits: no more of the list can be named.
constexpr int nameableProperties = 0x7fff;

// Whether `list` (in any order; sorted here by `key`) holds two of one key.
template <typename T, typename Key>
bool hasTwice(std::vector<T> *list, Key key)
{
    // Sorts in place, and callers rely on it: after describedTwice, m_items is ordered by ID for
    // entry's binary search; after listedTwice, m_references is ordered by type and source for
    // references.
    std::sort(list->begin(), list->end(), [&](const T &a, const T &b) { return key(a) < key(b); });
    return std::adjacent_find(list->begin(), list->end(), [&](const T &a, const T &b) { return key(a) == key(b); })
           != list->end();
}

quint32 itself(quint32 id)
{
    return id;
}

} // namespace

const HeifItems::Entry *HeifItems::entry(quint32 id) const
{
    // A binary search, valid only once readItemInfo has sorted m_items; it gives null for an ID
    // that no "infe" described.
    const auto it = std::lower_bound(m_items.begin(), m_items.end(), id, [](const Entry &e, quint32 id) { return e.id < id; });
    return it != m_items.end() && it->id == id ? &*it : nullptr;
}

// Stores the record's offset in the field that `list` names. An ID without an entry is kept in
// `undescribed` for a later duplicate check. The result is false when the entry already has such a
// record.
bool HeifItems::note(quint32 id, quint32 Entry::*list, quint32 at, std::vector<quint32> *undescribed)
{
    Entry *e = entry(id);
    if (!e) {
        undescribed->push_back(id);
        return true;
    }
    if (e->*list != none)
        return false;
    e->*list = at;
    return true;
}

std::optional<HeifItems::Item> HeifItems::item(quint32 id) const
{
    if (const Entry *e = entry(id))
        return Item{e->type};
    return std::nullopt;
}

// Reads one "iloc" record up to its extents. The ID is 16 bits before version 2. From version 1,
// the construction method is in the low 4 bits of a 16-bit field. A 16-bit data reference index of
// 0 marks the item as located. The base offset and the extent count follow.
HeifItems::Location HeifItems::location(IsoBox::Fields &f) const
{
    const LocationLayout &layout = m_locationLayout;
    Location l;
    l.id = quint32(f.read(layout.version < 2 ? 2 : 4));
    l.construction = layout.version >= 1 ? f.u16() & 0x0f : 0;
    l.located = f.u16() == 0; // data in another file is never followed
    l.baseOffset = f.read(layout.baseOffsetSize);
    l.extentCount = f.u16();
    return l;
}

std::optional<HeifItems::Location> HeifItems::location(quint32 id, QList<Extent> *extents) const
{
    const Entry *e = entry(id);
    if (!e || e->location == none)
        return std::nullopt;
    IsoBox::Fields f(m_meta.sliced(e->location));
    const Location l = location(f);
    extents->reserve(l.extentCount);
    for (quint16 k = 0; k < l.extentCount; ++k) {
        // The extent index is skipped; its width is 0 before version 1, so nothing is read then.
        f.read(m_locationLayout.indexSize);
        const quint64 offset = f.read(m_locationLayout.offsetSize);
        const quint64 length = f.read(m_locationLayout.lengthSize);
        extents->append({offset, length});
    }
    return l;
}

QList<HeifItems::Extent> HeifItems::extents(quint32 id) const
{
    QList<Extent> extents;
    location(id, &extents);
    return extents;
}

QList<quint32> HeifItems::references(quint32 type, quint32 from) const
{
    // A binary search on (type, from), the order listedTwice left. `at` is the start of the
    // reference box's body: the source ID, a 16-bit count, then the target IDs.
    const auto it = std::lower_bound(m_references.begin(), m_references.end(), std::pair(type, from),
                                     [](const References &r, const std::pair<quint32, quint32> &key) {
                                         return std::pair(r.type, r.from) < key;
                                     });
    if (it == m_references.end() || it->type != type || it->from != from)
        return {};
    IsoBox::Fields f(m_meta.sliced(it->at));
    f.read(m_referenceIdSize);
    const quint16 count = f.u16();
    QList<quint32> to;
    to.reserve(count);
    for (quint16 n = 0; n < count; ++n)
        to.append(quint32(f.read(m_referenceIdSize)));
    return to;
}

QList<quint32> HeifItems::referrers(quint32 type, quint32 to) const
{
    QList<quint32> from;
    // Linear in the number of reference lists, and each matching list is parsed again through
    // references.
    for (const References &r : m_references) {
        if (r.type == type && references(type, r.from).contains(to))
            from.append(r.from);
    }
    return from;
}

std::pair<quint32, QByteArrayView> HeifItems::property(int index) const
{
    // `index` is zero-based here: properties has already subtracted one, and readAssociations
    // refused any index past the list, so it stays in range.
    const quint32 at = m_properties[size_t(index)];
    // Read before: it is there, as it was, its end the list's.
    const std::optional<IsoBox::Box> box = IsoBox::Boxes(m_meta.sliced(at, m_propertiesEnd - at)).next();
    return {box->type, box->body};
}

Result<std::optional<QSize>> HeifItems::declaredSize(quint32 id) const
{
    const QList<QByteArrayView> ispe = properties(id, fourCC("ispe"));
    if (ispe.size() > 1)
        return Failure{QStringLiteral("the picture declares its size twice")};
    // Having no size of its own is not an error, since the caller may then follow an identity
    // item.
    if (ispe.isEmpty())
        return std::optional<QSize>();
    // An "ispe" body is a 32-bit version and flags word, then a width and a height of 32 bits
    // each.
    IsoBox::Fields f(ispe.first());
    f.u32(); // version and flags
    const quint32 width = f.u32();
    const quint32 height = f.u32();
    // Zero, or anything above INT_MAX, cannot be a QSize side, so a width of 0x80000000 is refused
    // like a missing size.
    if (f.damaged() || width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff)
        return Failure{QStringLiteral("the picture declares no size")};
    return std::optional<QSize>(QSize(int(width), int(height)));
}

QList<QByteArrayView> HeifItems::properties(quint32 id, quint32 type) const
{
    QList<QByteArrayView> found;
    const Entry *e = entry(id);
    if (!e || e->associations == none)
        return found;
    // The "ipma" box the entry lies in: the last that starts before it.
    const auto box = std::prev(std::upper_bound(m_associations.begin(), m_associations.end(), e->associations,
                                                [](quint32 at, const Associations &a) { return at < a.at; }));
    // The search above relies on lists being kept in file order and each entry lying after its own
    // list's start, so the last list starting at or before the entry is its box; that list gives
    // the ID and index widths.
    IsoBox::Fields f(m_meta.sliced(e->associations));
    f.read(box->idSize);
    const quint8 links = f.u8();
    for (quint8 k = 0; k < links; ++k) {
        // The top bit of each index is masked off. Indexes are one-based, so 0x8003 in a wide list
        // names the third property, property(2).
        const int index = box->wideIndexes ? f.u16() & 0x7fff : f.u8() & 0x7f;
        if (index == 0)
            continue; // no property
        const auto [propertyType, body] = property(index - 1);
        if (propertyType == type)
            found.append(body);
    }
    return found;
}

Result<HeifItems> HeifItems::read(QByteArrayView file)
{
    HeifItems items;
    // Kept for items whose data lies in the file itself (construction 0).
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
    // `meta` is dereferenced only after bounds.finish has succeeded.
    if (const Result<void> read = items.readMeta(*meta); !read)
        return Failure{read.error()};
    return items;
}

Result<void> HeifItems::readMeta(QByteArrayView meta)
{
    // Within HeifTopLevelBoxes::maximumMetaBytes: where anything lies in it takes 32 bits.
    m_meta = meta;
    IsoBox::Fields header(meta);
    fullBox(header);
    if (header.damaged())
        return damaged("meta");
    // The boxes of "meta" may come in any order; each is read once all are known.
    QHash<quint32, QByteArrayView> parts;
    // Only the six boxes read below are gathered. Others are skipped, and a second box of any of
    // the six is ambiguous.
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
    // The primary ID is 16 bits in version 0 and 32 bits otherwise.
    m_primary = quint32(pitm.read(pitmHeader.version == 0 ? 2 : 4));
    if (pitm.damaged())
        return damaged("pitm");
    // A missing box gives a null view from value(), which readLocations, readReferences and
    // readProperties each take as absent.
    m_idat = parts.value(fourCC("idat"));

    // Item info must come first, because the later steps attach records to entries through the
    // sorted m_items.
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
    // Counted first, so that the list is made once at its size.
    size_t count = 0;
    for (IsoBox::Boxes entries(f.rest()); const std::optional<IsoBox::Box> box = entries.next();)
        count += box->type == fourCC("infe") ? 1 : 0;
    m_items.reserve(count);
    // An item described twice before a damaged entry is what the file is refused for.
    const auto describedTwice = [this] { return hasTwice(&m_items, [](const Entry &e) { return e.id; }); };
    IsoBox::Boxes entries(f.rest());
    while (const std::optional<IsoBox::Box> box = entries.next()) {
        if (box->type != fourCC("infe"))
            continue;
        IsoBox::Fields e(box->body);
        const FullBox entry = fullBox(e);
        // The ID is 32 bits only in version 3, and 16 bits before it.
        const quint32 id = quint32(e.read(entry.version == 3 ? 4 : 2));
        e.u16(); // protection index
        // Entries before version 2 have no item type: such items are not pictures.
        const quint32 type = entry.version >= 2 ? e.u32() : 0;
        if (e.damaged())
            return describedTwice() ? ambiguous("an item is described twice") : damaged("infe");
        m_items.push_back(Entry{id, type});
    }
    if (describedTwice()) // and sorted by ID from here on
        return ambiguous("an item is described twice");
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
    LocationLayout &layout = m_locationLayout;
    layout.version = header.version;
    // Each nibble is a field width in bytes: sizes 0x44 with moreSizes 0x40 give 4-byte offsets,
    // lengths and base offset, and no index.
    layout.offsetSize = sizes >> 4;
    layout.lengthSize = sizes & 0x0f;
    layout.baseOffsetSize = moreSizes >> 4;
    layout.indexSize = header.version >= 1 ? moreSizes & 0x0f : 0;
    for (const int size : {layout.offsetSize, layout.lengthSize, layout.baseOffsetSize, layout.indexSize}) {
        if (size != 0 && size != 4 && size != 8)
            return damaged("iloc field size");
    }
    const quint32 count = quint32(f.read(header.version < 2 ? 2 : 4));
    std::vector<quint32> undescribed; // located items that no "infe" describes
    // An item located twice before the damage is what the file is refused for.
    const auto unlessTwice = [&](Failure why) {
        return hasTwice(&undescribed, itself) ? ambiguous("an item is located twice") : why;
    };
    // The loop stops as soon as a read runs past the box, and that damage is reported after the
    // loop.
    for (quint32 n = 0; n < count && !f.damaged(); ++n) {
        // The record's offset within m_meta, where location(id, …) resumes reading later.
        const quint32 at = offsetOf(body) + quint32(f.position());
        const Location l = location(f);
        // Fields of size 0 read nothing: without this a tiny box could list extents for ever.
        const int extentSize = layout.extentSize();
        // With every width 0, at most one extent is accepted. Otherwise the extents must fit in
        // what remains, so 3 extents of 8 bytes need 24 bytes left.
        if (extentSize == 0 ? l.extentCount > 1 : qint64(l.extentCount) * extentSize > f.remaining())
            return unlessTwice(damaged("iloc extents run past its end"));
        f.skip(qsizetype(l.extentCount) * extentSize);
        if (f.damaged())
            break;
        if (!note(l.id, &Entry::location, at, &undescribed))
            return ambiguous("an item is located twice");
    }
    if (f.damaged())
        return unlessTwice(damaged("iloc"));
    if (hasTwice(&undescribed, itself))
        return ambiguous("an item is located twice");
    return {};
}

Result<void> HeifItems::readReferences(QByteArrayView body)
{
    if (body.isNull())
        return {};
    IsoBox::Fields f(body);
    const FullBox header = fullBox(f);
    // Reference IDs, for sources and targets alike, are 16 bits in version 0 and 32 bits
    // otherwise.
    m_referenceIdSize = header.version == 0 ? 2 : 4;
    if (f.damaged())
        return damaged("iref");
    size_t count = 0;
    for (IsoBox::Boxes boxes(f.rest()); boxes.next();)
        ++count;
    m_references.reserve(count);
    // References listed twice before a damaged list are what the file is refused for.
    const auto listedTwice = [this] {
        return hasTwice(&m_references, [](const References &r) { return std::pair(r.type, r.from); });
    };
    IsoBox::Boxes boxes(f.rest());
    while (const std::optional<IsoBox::Box> box = boxes.next()) {
        // Each child box's type is the reference type. Its body holds the source ID, a 16-bit
        // count and that many target IDs; the targets are skipped here and read later by
        // references().
        IsoBox::Fields r(box->body);
        const quint32 from = quint32(r.read(m_referenceIdSize));
        r.skip(qsizetype(r.u16()) * m_referenceIdSize);
        if (r.damaged())
            return listedTwice() ? ambiguous("an item's references are listed twice") : damaged("a reference runs past its end");
        m_references.push_back({box->type, from, offsetOf(box->body)});
    }
    if (listedTwice()) // and sorted from here on
        return ambiguous("an item's references are listed twice");
    if (boxes.damaged())
        return damaged("iref runs past its end");
    return {};
}

Result<void> HeifItems::readProperties(QByteArrayView body)
{
    if (body.isNull())
        return {};
    // The first pass takes one "ipco", recording its property offsets, and counts the "ipma"
    // lists. Associations are read in a second pass because checking their indexes needs the
    // property count, and "ipco" may come after them.
    IsoBox::Boxes boxes(body);
    bool container = false;
    size_t lists = 0;
    while (const std::optional<IsoBox::Box> box = boxes.next()) {
        if (box->type == fourCC("ipco")) {
            if (container)
                return ambiguous("two property lists");
            container = true;
            // Where each lies, of those an item can name; the rest only checked.
            IsoBox::Boxes properties(box->body);
            // Offsets start at the body of "ipco" and advance by each whole property box, so each
            // stored offset is where that property box starts.
            quint32 at = offsetOf(box->body);
            while (const std::optional<IsoBox::Box> property = properties.next()) {
                if (m_properties.size() < nameableProperties)
                    m_properties.push_back(at);
                at += quint32(property->size);
            }
            if (properties.damaged())
                return damaged("a property runs past its end");
            // The end of the last property box, which bounds the slice in property().
            m_propertiesEnd = at;
        } else if (box->type == fourCC("ipma")) {
            ++lists;
        }
    }
    if (boxes.damaged())
        return damaged("iprp runs past its end");
    m_associations.reserve(lists);
    std::vector<quint32> undescribed; // items that no "infe" describes
    for (IsoBox::Boxes again(body); const std::optional<IsoBox::Box> box = again.next();) {
        if (box->type != fourCC("ipma"))
            continue;
        if (Result<void> r = readAssociations(box->body, &undescribed); !r)
            return r;
    }
    // IDs with no entry are collected across all lists, so one listed in two "ipma" boxes is still
    // caught.
    if (hasTwice(&undescribed, itself))
        return ambiguous("an item's properties are listed twice");
    return {};
}

Result<void> HeifItems::readAssociations(QByteArrayView body, std::vector<quint32> *undescribed)
{
    IsoBox::Fields f(body);
    const FullBox header = fullBox(f);
    const quint32 count = f.u32();
    // `at` is where the first entry begins, which properties() compares entry offsets against. IDs
    // are 16 bits in version 0, and flag bit 0 selects 15-bit indexes over 7-bit ones.
    const Associations list{offsetOf(body) + quint32(f.position()), quint8(header.version < 1 ? 2 : 4), (header.flags & 1) != 0};
    // An item whose properties were listed twice before the damage is what the file is refused for.
    const auto unlessTwice = [&](Failure why) {
        return hasTwice(undescribed, itself) ? ambiguous("an item's properties are listed twice") : why;
    };
    // Stored before its entries are read, and in file order, so the upper_bound in properties()
    // stays valid.
    m_associations.push_back(list);
    for (quint32 n = 0; n < count && !f.damaged(); ++n) {
        const quint32 at = offsetOf(body) + quint32(f.position());
        const quint32 id = quint32(f.read(list.idSize));
        const quint8 links = f.u8();
        for (quint8 k = 0; k < links && !f.damaged(); ++k) {
            const int index = list.wideIndexes ? f.u16() & 0x7fff : f.u8() & 0x7f;
            // Indexes are one-based, with 0 for none, so the highest valid index equals the stored
            // property count.
            if (index > int(m_properties.size()))
                return unlessTwice(damaged("a property that is not there"));
        }
        if (f.damaged())
            break;
        if (!note(id, &Entry::associations, at, undescribed))
            return ambiguous("an item's properties are listed twice");
    }
    if (f.damaged())
        return unlessTwice(damaged("ipma"));
    return {};
}

Result<QByteArray> HeifItems::data(quint32 id) const
{
    QList<Extent> extents;
    const std::optional<Location> l = location(id, &extents);
    if (!l || !l->located || extents.isEmpty())
        return damaged("an item without data");
    QByteArrayView source;
    // Construction 0 reads from the whole file and 1 from the "idat" box; other methods are
    // refused.
    if (l->construction == 0)
        source = m_file;
    else if (l->construction == 1)
        source = m_idat;
    else
        return damaged("an item built from other items");
    const quint64 size = quint64(source.size());
    QByteArray out;
    for (const Extent &extent : extents) {
        const quint64 start = l->baseOffset + extent.offset;
        // A start below the base offset means the sum wrapped past 64 bits.
        if (start < l->baseOffset || start > size)
            return damaged("an item's data lies outside the file");
        quint64 length = extent.length;
        // Length 0 means up to the end of the source and is allowed only for a sole extent: base
        // 100 and offset 20 in a 1000-byte source give start 120 and length 880.
        if (length == 0) {
            if (extents.size() != 1)
                return damaged("an extent of unknown length among others");
            length = size - start;
        }
        if (length > size - start)
            return damaged("an item's data runs past the end of the file");
        // Legitimate extents do not overlap, so together they are never larger than their source.
        if (quint64(out.size()) + length > size)
            return damaged("an item's extents overlap");
        if (extents.size() == 1)
            return QByteArray::fromRawData(source.data() + start, qsizetype(length));
        out.append(source.data() + start, qsizetype(length));
    }
    return out;
}
