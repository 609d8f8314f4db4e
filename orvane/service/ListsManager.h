#pragma once

#include "LIST.h"
#include "Refreshable.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;
class RealmManager;

// The one owner of the photo lists, one popover tab each: the lists shown (unmanaged copies in
// ascending position), the current list, a loading flag and the time of the last hourly fetch.
// Starts with the stored lists; the heartbeat's refresh() and "ListsShouldRefresh" fetch them
// again once an hour, and a non-empty answer replaces the stored lists. GUI thread only.
class ListsManager : public QObject, public Refreshable
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Each list as a map: "id", "name", "type", "link", "position".
    Q_PROPERTY(QVariantList lists READ listValues NOTIFY listsChanged)
    // A list held for views that no operation here reads or sets (the selection is
    // currentListId): null unless a caller sets it; else a map like those of `lists`.
    Q_PROPERTY(QVariant current READ currentValue NOTIFY currentChanged)
    Q_PROPERTY(QString currentListId READ currentListId WRITE setCurrentListId NOTIFY currentListIdChanged)
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY loadingChanged)

public:
    static constexpr qint64 refreshIntervalSeconds = 3600;
    static constexpr qint64 freshenIntervalSeconds = 3600;

    static ListsManager *shared();
    static ListsManager *create(QQmlEngine *, QJSEngine *);

    // Loads the stored lists of `realm` (stable-sorted by position; the first one current) and
    // observes "ListsShouldRefresh".
    explicit ListsManager(RealmManager *realm, QObject *parent = nullptr);

    const QList<ListPtr> &lists() const { return m_lists; }
    const ListPtr &current() const { return m_current; }
    void setCurrent(ListPtr list);
    QString currentListId() const { return m_currentListId; }
    void setCurrentListId(const QString &id);
    bool loading() const { return m_loading; }
    void setLoading(bool loading);
    qint64 lastFetchAt() const { return m_lastFetchAt; }

    // Fetches the lists when the last fetch started here is an hour old (a clock set back counts
    // as elapsed) and none is running; stamps the time before sending.
    void refresh() override;
    // Asks the current list's feed for its first page when it has never fetched or its last
    // request is an hour old.
    Q_INVOKABLE void freshenCurrentList();
    // Sets `loading` and fetches the lists now, whatever the hourly stamp says (the home page's
    // retry button, a language change).
    Q_INVOKABLE void fetchNow();
    // Publishes a fetch's result: a non-empty one sorted by position (stable), the current list
    // kept when still present, else the first; the stored lists replaced by the fetched ones in
    // one transaction. None or an empty result changes nothing. `loading` ends in every case.
    void applyFetchedLists(const std::optional<QList<ListPtr>> &fetched);

    // The stored photos of a database result that pass `test`, in the result's order (the
    // library page keeps the "active" ones not of the auto-changing set). `Record` is a photo
    // record, or an entry read without the whole record.
    template <typename Record, typename Test>
    static QList<Record> storedPhotos(const QList<Record> &result, Test test)
    {
        QList<Record> passing;
        for (const Record &record : result) {
            if (test(record))
                passing.append(record);
        }
        return passing;
    }

signals:
    void listsChanged();
    void currentChanged();
    void currentListIdChanged();
    void loadingChanged();

private:
    static QVariantMap valueOf(const LIST &list);
    QVariantList listValues() const;
    QVariant currentValue() const;
    void publish(const QList<ListPtr> &lists);
    void fetch();

    RealmManager *m_realm;
    QList<ListPtr> m_lists;
    ListPtr m_current;
    QString m_currentListId = QStringLiteral("");
    bool m_loading = false;
    qint64 m_lastFetchAt = 0;
};
