#pragma once

#include "Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSize>

#include <optional>

// The items of a HEIF file's "meta" box as a decoder follows them: their types, where their data
// lies, their properties and their references. Read from outside input with strict bounds; a file
// that could be read two ways (two "meta" boxes, an item named twice, two lists of the same
// references) is refused rather than guessed at, so that what is checked here is what the decoder
// reads.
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
        bool located = false;
        int construction = 0; // 0: file offsets, 1: inside "idat"
        quint64 baseOffset = 0;
        QList<Extent> extents;
        QList<int> properties; // indexes into the property list
    };
    struct Property
    {
        quint32 type = 0;
        QByteArrayView body;
    };

    static Result<HeifItems> read(QByteArrayView file);

    quint32 primary() const { return m_primary; }
    const Item *item(quint32 id) const;
    // The items that `from` refers to with references of `type` ("dimg", "auxl"), in order.
    QList<quint32> references(quint32 type, quint32 from) const { return m_references.value({type, from}); }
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
    Result<void> readMeta(QByteArrayView meta);
    Result<void> readItemInfo(QByteArrayView body);
    Result<void> readLocations(QByteArrayView body);
    Result<void> readReferences(QByteArrayView body);
    Result<void> readProperties(QByteArrayView body);
    Result<void> readAssociations(QByteArrayView body);

    QByteArrayView m_file;
    QByteArrayView m_idat;
    quint32 m_primary = 0;
    bool m_hasPrimary = false;
    QHash<quint32, Item> m_items;
    QHash<QPair<quint32, quint32>, QList<quint32>> m_references;
    QList<Property> m_properties;
};
