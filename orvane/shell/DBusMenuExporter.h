#pragma once

#include "StatusNotifierTypes.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusVariant>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;

// A menu as com.canonical.dbusmenu, the form StatusNotifierItem hosts draw the tray menu from
// (GNOME Shell's AppIndicator extension, Plasma) and global menu bars draw the main menu from:
// each row of the menu with its text, its own symbol ("icon-data", a PNG), its shortcut, and
// whether it shows; a click in the host's menu triggers the row. A row with a submenu holds that
// submenu's rows as its children. The rows are those the menus have when this is made; ids are
// given in that order, depth first.
// A request is answered within bounds whatever it asks: at most DBusMenuIds::maxCount ids (each
// answered once; no ids at all asks for every item, up to as many) and maxPropertyNames property
// names per call, or an error at once.
// The ids are read packed, up to the cap; the property names cannot be: QtDBus turns every string
// array argument into a QStringList while it reads the message, before any object or type of ours
// sees it (and a slot declaring its own type for such an argument would meet a QStringList, which
// QtDBus treats as an internal error). What bounds their cost is the largest message the
// connection takes in, not this class: the tray icon and the global menu serve their menus on a
// TrayBusConnection, which takes none over its maxMessageBytes.
class DBusMenuExporter : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)
public:
    static constexpr char objectPath[] = "/MenuBar";
    static constexpr qsizetype maxIdsPerCall = DBusMenuIds::maxCount;
    static constexpr qsizetype maxPropertyNames = 64;

    // `served` names the menu in log lines ("the tray menu", "the main menu").
    DBusMenuExporter(QMenu *menu, QDBusConnection bus, QString served, QObject *parent = nullptr);
    ~DBusMenuExporter() override;

    bool isExported() const { return m_exported; }

    uint version() const { return 3; }
    QString textDirection() const;
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

    // The properties of the item `id` (0 is the menu itself), as the host sees them: those that
    // differ from the property's default.
    QVariantMap properties(int id) const;
    // Every property a dbusmenu item has, with its default value.
    static const QVariantMap &defaultProperties();

public slots:
    Q_SCRIPTABLE uint GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames,
                                DBusMenuLayoutItem &layout);
    Q_SCRIPTABLE DBusMenuItemPropertiesList GetGroupProperties(const DBusMenuIds &ids, const QStringList &propertyNames);
    Q_SCRIPTABLE QDBusVariant GetProperty(int id, const QString &name);
    Q_SCRIPTABLE void Event(int id, const QString &eventId, const QDBusVariant &data, uint timestamp);
    Q_SCRIPTABLE bool AboutToShow(int id);
    Q_SCRIPTABLE QList<int> AboutToShowGroup(const DBusMenuIds &ids, QList<int> &idErrors);

signals:
    // The host shows the menu (its "opened" event for the menu itself).
    void opened();

    Q_SCRIPTABLE void LayoutUpdated(uint revision, int parent);
    Q_SCRIPTABLE void ItemActivationRequested(int id, uint timestamp);

private:
    void addRows(QMenu *menu, int parentId);
    QAction *action(int id) const;
    // The ids of the items the layout holds, the menu itself first, in the layout's order.
    QList<int> layoutIds() const;
    DBusMenuLayoutItem item(int id, const QStringList &names) const;
    // The item with its children down to `depth` levels (-1: all of them).
    DBusMenuLayoutItem layout(int id, int depth, const QStringList &names) const;
    void scheduleLayoutUpdate();
    // Answers the call in progress with an error instead of its result; true when it did.
    bool refuse(QDBusError::ErrorType type, const QString &why) const;
    bool refuseOversized(const DBusMenuIds &ids, const QStringList &propertyNames) const;

    QPointer<QMenu> m_menu;
    QList<QPointer<QAction>> m_rows; // id N is m_rows[N - 1]
    QList<int> m_parents;            // and its parent's id is m_parents[N - 1] (0: the menu itself)
    QDBusConnection m_bus;
    const QString m_served;
    bool m_exported = false;
    uint m_revision = 1;
    bool m_updatePending = false;
};
