#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class RealmManager;

// Hands the database's commit notices to the watchers of single photos. There is one per
// database, listening once; a commit costs work for the photos it touched only, however many
// watchers are alive. GUI thread only.
class PhotoChanges : public QObject
{
    Q_OBJECT

public:
    // The one of this database, made on first use and owned by it.
    static PhotoChanges *of(RealmManager *realm);

    // After each commit that wrote, made or deleted the photo `id`, calls `changed`. One photo
    // per watcher: watching again replaces the earlier watch. Ends with the watcher.
    void watch(QObject *watcher, const QString &id, std::function<void()> changed);
    void unwatch(QObject *watcher);

private:
    explicit PhotoChanges(RealmManager *realm);
    void dispatch(const QString &typeName, const QStringList &ids);

    struct Watch
    {
        QString id;
        std::function<void()> changed;
    };
    QHash<QObject *, Watch> m_watches;
    QMultiHash<QString, QObject *> m_watchersOfId;
    QSet<QObject *> m_followed; // watchers whose end is followed
};
