#pragma once

#include "Photo.h"
#include "PhotoListModel.h"

#include <QObject>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The feed of one list: its photos fetched page by page (in memory only, never stored), the
// paging cursors of the last non-empty page, the filters, a loading flag and the times that
// throttle its requests. Obtained through PhotosManagers; lives on the GUI thread.
class PhotosManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Feeds come from PhotosManagers.manager(listId)")
    Q_PROPERTY(QString listId READ listId CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(PhotoListModel *photoModel READ photoModel CONSTANT)
    Q_PROPERTY(int photoCount READ photoCount NOTIFY photosChanged)
    // Texts, or null when there is none.
    Q_PROPERTY(QString before READ beforeText NOTIFY beforeChanged)
    Q_PROPERTY(QString after READ afterText NOTIFY afterChanged)
    Q_PROPERTY(QString anchor READ anchorText NOTIFY anchorChanged)
    // "orien", "bri", "rez" to a text or null.
    Q_PROPERTY(QVariantMap filters READ filters WRITE setFilters NOTIFY filtersChanged)
    // Unix seconds, or null when never set. Every assignment notifies, even of the same second:
    // the feed view scrolls back to its top each time.
    Q_PROPERTY(QVariant lastRefreshAt READ lastRefreshAtValue WRITE setLastRefreshAtValue NOTIFY lastRefreshAtChanged)
    Q_PROPERTY(QVariant lastFetchedAt READ lastFetchedAtValue NOTIFY lastFetchedAtChanged)

public:
    explicit PhotosManager(const QString &listId, QObject *parent = nullptr);

    QString listId() const { return m_listId; }
    bool loading() const { return m_loading; }
    const QList<PhotoPtr> &photos() const { return m_model->photos(); }
    PhotoListModel *photoModel() const { return m_model; }
    int photoCount() const { return int(photos().size()); }
    const std::optional<QString> &before() const { return m_before; }
    const std::optional<QString> &after() const { return m_after; }
    // A cursor that no page request reads or sets (paging goes by `after`): none unless a caller
    // sets it.
    const std::optional<QString> &cursor() const { return m_cursor; }
    void setCursor(std::optional<QString> cursor) { m_cursor = std::move(cursor); }
    const std::optional<QString> &anchor() const { return m_anchor; }
    QVariantMap filters() const { return m_filters; }
    void setFilters(const QVariantMap &filters);
    std::optional<qint64> lastRefreshAt() const { return m_lastRefreshAt; }
    void setLastRefreshAt(std::optional<qint64> at);
    std::optional<qint64> lastFetchedAt() const { return m_lastFetchedAt; }

    // Asks for the first page (`more` false: it replaces the photos) or the next one (appended).
    // Refused, changing nothing, within a second of the last request (a clock set back counts as
    // elapsed), while loading, and for `more` without an "after" cursor. The page arrives later.
    Q_INVOKABLE void fetch(bool more);
    // A new choice of filters: the cursors and the anchor of the old query are dropped, an answer
    // still on its way for it is ignored when it comes, and the first page of the new query is
    // fetched as soon as the feed may ask again (at once, or when that answer has come and the
    // one-second throttle has passed). The feed shows as loading until the new page is in, and
    // no page of one query is ever appended to the photos of another. The new page replaces the
    // photos even when it is empty or fails: the old photos never stand for the new filters.
    Q_INVOKABLE void setFiltersAndRefetch(const QVariantMap &filters);
    // The third photo from the end becomes the anchor when there are more than three photos and
    // a next page; otherwise the anchor stays as it was.
    void updateAnchor();
    // Clears `loading` one GUI-thread turn later, after the page of `request` (the serial of a
    // request sent) has been published, unless by then a later request went out or new filters
    // wait for theirs: the loading is then theirs.
    void finishLoading(quint64 request);

signals:
    void loadingChanged();
    void photosChanged();
    void beforeChanged();
    void afterChanged();
    void anchorChanged();
    void filtersChanged();
    void lastRefreshAtChanged();
    void lastFetchedAtChanged();

private:
    void pageArrived(bool more, const QVariantMap &filters, const std::optional<QList<PhotoPtr>> &photos, const std::optional<QString> &after,
                     const std::optional<QString> &before);
    void setLoading(bool loading);
    void send(bool more);
    void refetchWhenAllowed();
    QString beforeText() const { return m_before.value_or(QString()); }
    QString afterText() const { return m_after.value_or(QString()); }
    QString anchorText() const { return m_anchor.value_or(QString()); }
    QVariant lastRefreshAtValue() const;
    void setLastRefreshAtValue(const QVariant &at);
    QVariant lastFetchedAtValue() const;

    const QString m_listId;
    bool m_loading = false;
    PhotoListModel *m_model;
    std::optional<QString> m_before;
    std::optional<QString> m_after;
    std::optional<QString> m_cursor;
    std::optional<QString> m_anchor;
    QVariantMap m_filters;
    std::optional<qint64> m_lastRefreshAt;
    std::optional<qint64> m_lastFetchedAt;
    // Answers of an older query than this one are dropped.
    quint64 m_query = 0;
    // The filters the photos on show were fetched with.
    QVariantMap m_shownFilters;
    bool m_inFlight = false;
    // The serial of the last request sent.
    quint64 m_request = 0;
    bool m_refetchPending = false;
    quint64 m_refetchTask = 0;
};
