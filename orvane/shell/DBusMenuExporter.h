#pragma once

#include "StatusNotifierTypes.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;

// The tray menu as com.canonical.dbusmenu, the form StatusNotifierItem hosts draw menus from
// (GNOME Shell's AppIndicator extension, Plasma): each row of the menu with its text, its own
// symbol ("icon-data", a PNG), and whether it shows; a click in the host's menu triggers the row.
// Flat: the menu has no submenus. The rows are those the menu has when this is made.
class DBusMenuExporter : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)
public:
    static constexpr char objectPath[] = "/MenuBar";

    DBusMenuExporter(QMenu *menu, QDBusConnection bus, QObject *parent = nullptr);
    ~DBusMenuExporter() override;

    bool isExported() const { return m_exported; }

    uint version() const { return 3; }
    QString textDirection() const;
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

    // The properties of the item `id` (0 is the menu itself), as the host sees them.
    QVariantMap properties(int id) const;

public slots:
    Q_SCRIPTABLE uint GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames,
                                DBusMenuLayoutItem &layout);
    Q_SCRIPTABLE DBusMenuItemPropertiesList GetGroupProperties(const QList<int> &ids, const QStringList &propertyNames);
    Q_SCRIPTABLE QDBusVariant GetProperty(int id, const QString &name);
    Q_SCRIPTABLE void Event(int id, const QString &eventId, const QDBusVariant &data, uint timestamp);
    Q_SCRIPTABLE bool AboutToShow(int id);
    Q_SCRIPTABLE QList<int> AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors);

signals:
    Q_SCRIPTABLE void LayoutUpdated(uint revision, int parent);
    Q_SCRIPTABLE void ItemActivationRequested(int id, uint timestamp);

private:
    QAction *action(int id) const;
    DBusMenuLayoutItem item(int id, const QStringList &names) const;
    void scheduleLayoutUpdate();

    QPointer<QMenu> m_menu;
    QList<QPointer<QAction>> m_rows; // id N is m_rows[N - 1]
    QDBusConnection m_bus;
    bool m_exported = false;
    uint m_revision = 1;
    bool m_updatePending = false;
};
