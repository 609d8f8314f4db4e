#pragma once

#include "Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSize>

#include <optional>
#include <utility>
#include <vector>

namespace IsoBox {
class Fields;
}

// The items of a HEIF file's "meta" box as a decoder follows them: their types, where their data
// lies, their properties and their references. Read from outside input with strict bounds; a file
// that could be read two ways (two "meta" boxes, an item named twice, two lists of the same
// references) is refused rather than guessed at, so that what is checked here is what the decoder
// reads. Everything is checked when the file is read, but only an index is kept (a few numbers for
// each item, list of references or property, which each take at least as many bytes in the
// file): an item's location, properties and references are read again from the "meta" box when
// asked for, so that what is kept of a file of ever so many items stays within its size.
class HeifItems
{
public:
    struct Extent
    {
        quint64 offset = 0;
        quint64 length = 0; // 0: to the end of the source
    };
    struct Item
    {
        quint32 type = 0; // four-character code; 0 for items without one
    };

    static Result<HeifItems> read(QByteArrayView file);

    quint32 primary() const { return m_primary; }
    // The item `id`; none when the file describes no such item.
    std::optional<Item> item(quint32 id) const;
    // Where the item's data lies, as its location says (none when it has no location).
    QList<Extent> extents(quint32 id) const;
    // The items that `from` refers to with references of `type` ("dimg", "auxl"), in order.
    QList<quint32> references(quint32 type, quint32 from) const;
    // Every item that refers to `to` with a reference of `type`.
    QList<quint32> referrers(quint32 type, quint32 to) const;
    // The bodies of the item's properties of `type`.
    QList<QByteArrayView> properties(quint32 id, quint32 type) const;
    // The size the item declares ("ispe"): none when it declares none, a failure when it declares
    // it twice or in a damaged or empty property.
    Result<std::optional<QSize>> declaredSize(quint32 id) const;

    // The item's data, its extents put together; fails for data outside the file, in another
    // file or made by a construction the decoder does not follow.
    Result<QByteArray> data(quint32 id) const;

private:
    // Where an entry lies in the "meta" box, from its start; `none` for no entry.
    static constexpr quint32 none = 0xffffffff;
    // An item described by "iinf", with where its "iloc" and "ipma" entries lie.
    struct Entry
    {
        quint32 id = 0;
        quint32 type = 0;
        quint32 location = none;
        quint32 associations = none;
    };
    // A list of references of `type` from item `from`: its box's body lies at `at`.
    struct References
    {
        quint32 type = 0;
        quint32 from = 0;
        quint32 at = 0;
    };
    // An "ipma" box: its entries lie from `at`, each item ID `idSize` bytes, each property index
    // 15 bits (`wideIndexes`) or 7.
    struct Associations
    {
        quint32 at = 0;
        quint8 idSize = 2;
        bool wideIndexes = false;
    };
    // How the fields of "iloc" are written.
    struct LocationLayout
    {
        int version = 0;
        int offsetSize = 0;
        int lengthSize = 0;
        int baseOffsetSize = 0;
        int indexSize = 0;
        int extentSize() const { return indexSize + offsetSize + lengthSize; }
    };
    // An "iloc" entry up to its extents.
    struct Location
    {
        quint32 id = 0;
        int construction = 0; // 0: file offsets, 1: inside "idat"
        bool located = false; // its data is in this file
        quint64 baseOffset = 0;
        quint16 extentCount = 0;
    };

    Result<void> readMeta(QByteArrayView meta);
    Result<void> readItemInfo(QByteArrayView body);
    Result<void> readLocations(QByteArrayView body);
    Result<void> readReferences(QByteArrayView body);
    Result<void> readProperties(QByteArrayView body);
    Result<void> readAssociations(QByteArrayView body, std::vector<quint32> *undescribed);

    // Notes that item `id`'s entry in a `list` ("iloc", "ipma") lies at `at`; false when the list
    // names the item twice. An item that no "infe" describes is kept in `undescribed` alone, to be
    // looked for twice once the list is read.
    bool note(quint32 id, quint32 Entry::*list, quint32 at, std::vector<quint32> *undescribed);
    const Entry *entry(quint32 id) const;
    Entry *entry(quint32 id) { return const_cast<Entry *>(std::as_const(*this).entry(id)); }
    // The "iloc" entry `f` stands at, read up to its extents.
    Location location(IsoBox::Fields &f) const;
    // The item's "iloc" entry, its extents appended to `extents`; none when it has none.
    std::optional<Location> location(quint32 id, QList<Extent> *extents) const;
    // Where `part` (a view into the "meta" box) starts in it.
    quint32 offsetOf(QByteArrayView part) const { return quint32(part.data() - m_meta.data()); }
    // The type and body of property `index` (from 0).
    std::pair<quint32, QByteArrayView> property(int index) const;

    QByteArrayView m_file;
    QByteArrayView m_meta;
    QByteArrayView m_idat;
    quint32 m_primary = 0;
    std::vector<Entry> m_items;             // by ID
    std::vector<References> m_references;   // by type, then by the item they are from
    int m_referenceIdSize = 2;
    LocationLayout m_locationLayout;
    std::vector<quint32> m_properties;      // where each property box starts
    quint32 m_propertiesEnd = 0;            // where the property list ends
    std::vector<Associations> m_associations; // in the order they lie
};
