/*
 * Registers with QtDBus the structures used by the StatusNotifierItem and dbusmenu code, and
 * marshals them. Icons become sized pictures whose bytes are in A, R, G, B order. Tooltips become
 * (icon name, images, title, description), and layout items nest their children in variants. Id
 * lists are read with duplicates dropped and a length cap. registerTypes must run before any of
 * these types is sent or received.
 */
#include "StatusNotifierTypes.h"

#include <QDBusMetaType>
#include <QIcon>
#include <QSet>
#include <QImage>
#include <QPixmap>
#include <QtEndian>

void StatusNotifierTypes::registerTypes()
{
    // A function-local static runs the lambda once, even under concurrent first calls; later calls
    // only touch the flag.
    static const bool registered = [] {
        qDBusRegisterMetaType<SniImage>();
        qDBusRegisterMetaType<SniImageList>();
        qDBusRegisterMetaType<SniToolTip>();
        qDBusRegisterMetaType<DBusMenuLayoutItem>();
        qDBusRegisterMetaType<DBusMenuItemProperties>();
        qDBusRegisterMetaType<DBusMenuItemPropertiesList>();
        qDBusRegisterMetaType<DBusMenuIds>();
        qDBusRegisterMetaType<QList<QStringList>>(); // "shortcut" (aas)
        return true;
    }();
    Q_UNUSED(registered);
}

// Each ARGB32 pixel is a native quint32, and qToBigEndian writes it out as bytes A, R, G, B on any
// host. A 16-pixel side gives 16 × 16 × 4 = 1024 bytes.
SniImageList sniImages(const QIcon &icon)
{
    SniImageList images;
    // A null icon gives an empty list.
    if (icon.isNull())
        return images;
    // Panels pick the picture nearest their size and scale it; these cover 1x and 2x panels.
    for (const int side : {16, 22, 24, 32, 48, 64}) {
        // Width and height below come from the picture, not from the side asked for, since the
        // pixmap returned may differ from the request.
        const QImage picture = icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
        if (picture.isNull())
            continue;
        SniImage image;
        image.width = picture.width();
        image.height = picture.height();
        image.data.resize(qsizetype(picture.width()) * picture.height() * 4);
        for (int y = 0; y < picture.height(); ++y) {
            const auto *line = reinterpret_cast<const quint32 *>(picture.constScanLine(y));
            // Row y lands at byte offset y × width × 4; for a 64-pixel row 10 that is 2560.
            qToBigEndian<quint32>(line, picture.width(), image.data.data() + qsizetype(y) * picture.width() * 4);
        }
        images << image;
    }
    return images;
}

QDBusArgument &operator<<(QDBusArgument &argument, const SniImage &image)
{
    // Sent as a structure of two ints and a byte array.
    argument.beginStructure();
    argument << image.width << image.height << image.data;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, SniImage &image)
{
    argument.beginStructure();
    argument >> image.width >> image.height >> image.data;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const SniToolTip &tip)
{
    // The field order here must match the reader below.
    argument.beginStructure();
    argument << tip.iconName << tip.images << tip.title << tip.description;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, SniToolTip &tip)
{
    argument.beginStructure();
    argument >> tip.iconName >> tip.images >> tip.title >> tip.description;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuLayoutItem &item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    // Each child goes out as a variant holding a whole layout item, so the nesting recurses
    // through this operator at any depth.
    argument.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const DBusMenuLayoutItem &child : item.children)
        argument << QDBusVariant(QVariant::fromValue(child));
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuLayoutItem &item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    // Cleared first, so reading into a reused item keeps none of its old children.
    item.children.clear();
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        item.children << qdbus_cast<DBusMenuLayoutItem>(child.variant());
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuItemProperties &item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuItemProperties &item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuIds &ids)
{
    // Sent as a bare int array; tooLong is never sent.
    argument.beginArray(QMetaType::fromType<int>());
    for (const int id : ids.ids)
        argument << id;
    argument.endArray();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuIds &ids)
{
    // The first occurrence of each id keeps its place: [3, 1, 3, 2] reads as [3, 1, 2]. Duplicates
    // still count toward maxCount: an array of exactly maxCount entries is kept, while one more
    // marks tooLong and leaves the list empty.
    ids = {};
    QSet<int> seen;
    qsizetype read = 0;
    argument.beginArray();
    while (!argument.atEnd()) {
        if (read++ == DBusMenuIds::maxCount) {
            ids.tooLong = true;
            break; // the rest is never read
        }
        int id = 0;
        argument >> id;
        if (!seen.contains(id)) {
            seen.insert(id);
            ids.ids << id;
        }
    }
    argument.endArray();
    if (ids.tooLong)
        ids.ids.clear();
    return argument;
}
