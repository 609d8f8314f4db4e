#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

class QIcon;

// The D-Bus structures of the StatusNotifierItem and com.canonical.dbusmenu interfaces, with their
// marshalling. registerTypes() makes them known to QtDBus; call it before exporting anything.
namespace StatusNotifierTypes {
void registerTypes();
} // namespace StatusNotifierTypes

// One picture of an icon: width, height and ARGB32 pixels in network byte order, (iiay).
struct SniImage
{
    int width = 0;
    int height = 0;
    QByteArray data;
};
using SniImageList = QList<SniImage>;

// The icon at the sizes panels ask for, a(iiay).
SniImageList sniImages(const QIcon &icon);

// (sa(iiay)ss): icon name, icon pictures, title, description.
struct SniToolTip
{
    QString iconName;
    SniImageList images;
    QString title;
    QString description;
};

// One menu item with its children, (ia{sv}av).
struct DBusMenuLayoutItem
{
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuLayoutItem> children;
};

// One item's properties, (ia{sv}).
struct DBusMenuItemProperties
{
    int id = 0;
    QVariantMap properties;
};
using DBusMenuItemPropertiesList = QList<DBusMenuItemProperties>;

// The item ids a host asks about, (ai), each kept once in the order first asked. A list longer than
// `maxCount` is not read beyond that: it is marked too long and left empty, so that no list of the
// size a caller chose is ever made (the bus carries arrays of sixteen million ids).
struct DBusMenuIds
{
    static constexpr qsizetype maxCount = 1024;

    QList<int> ids;
    bool tooLong = false;
};

QDBusArgument &operator<<(QDBusArgument &argument, const SniImage &image);
const QDBusArgument &operator>>(const QDBusArgument &argument, SniImage &image);
QDBusArgument &operator<<(QDBusArgument &argument, const SniToolTip &tip);
const QDBusArgument &operator>>(const QDBusArgument &argument, SniToolTip &tip);
QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuLayoutItem &item);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuLayoutItem &item);
QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuItemProperties &item);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuItemProperties &item);
QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuIds &ids);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuIds &ids);

Q_DECLARE_METATYPE(SniImage)
Q_DECLARE_METATYPE(SniToolTip)
Q_DECLARE_METATYPE(DBusMenuLayoutItem)
Q_DECLARE_METATYPE(DBusMenuItemProperties)
Q_DECLARE_METATYPE(DBusMenuIds)
