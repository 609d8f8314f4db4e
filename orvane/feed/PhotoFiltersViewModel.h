#pragma once

#include "PhotosManager.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The filter control in the corner of a photo feed: a black dot that opens a panel of chips
// ("Portrait", "Dark") under the pointer; chosen filters stay as small icon chips under an
// ellipsis. Every change of the choice goes to the feed, which fetches its first page again.
// The resolution filter "rez" has a value, a label and an icon but no chip: it is never chosen
// here. The choice is the feed's: a control made again (the popover lets its content go while
// closed) shows the filters its feed still applies, and its next change starts from them.
class PhotoFiltersViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PhotosManager *manager READ manager WRITE setManager NOTIFY managerChanged)
    Q_PROPERTY(bool isHover READ isHover NOTIFY isHoverChanged)
    Q_PROPERTY(bool isExpanded READ isExpanded NOTIFY isExpandedChanged)
    Q_PROPERTY(QVariantMap filters READ filters NOTIFY filtersChanged)
    Q_PROPERTY(int filterCount READ filterCount NOTIFY filtersChanged)
    // The ellipsis, its separator and the spacer under them.
    Q_PROPERTY(bool showsEllipsis READ showsEllipsis NOTIFY layoutChanged)
    Q_PROPERTY(qreal ellipsisHeight READ ellipsisHeight NOTIFY layoutChanged)
    Q_PROPERTY(qreal spacerHeight READ spacerHeight NOTIFY layoutChanged)
    // The control's frame; a negative width takes all the width offered (the open panel).
    Q_PROPERTY(qreal frameWidth READ frameWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal frameHeight READ frameHeight NOTIFY layoutChanged)
    // Panel chips in order: {key, icon, labelKey, selected, opacity}.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY chipsChanged)
    // Mini chips of the chosen filters: {key, icon, tooltip}.
    Q_PROPERTY(QVariantList miniChips READ miniChips NOTIFY chipsChanged)

public:
    static const QStringList &names();             // keys that get a chip, in chip order
    static const QVariantMap &values();            // key -> value sent to the service
    static const QMap<QString, QString> &labels(); // key -> label key
    static const QMap<QString, QString> &icons();  // key -> symbol name ("more": the ellipsis)

    explicit PhotoFiltersViewModel(QObject *parent = nullptr);

    PhotosManager *manager() const { return m_manager; }
    void setManager(PhotosManager *manager);
    bool isHover() const { return m_isHover; }
    bool isExpanded() const { return m_isExpanded; }
    QVariantMap filters() const { return m_filters; }
    int filterCount() const { return int(m_filters.size()); }
    bool showsEllipsis() const { return m_isExpanded || !m_filters.isEmpty(); }
    qreal ellipsisHeight() const { return m_isExpanded ? 22 : 18; }
    qreal spacerHeight() const { return m_isExpanded ? 24 : 8; }
    qreal frameWidth() const;
    qreal frameHeight() const;
    QVariantList chips() const;
    QVariantList miniChips() const;

    Q_INVOKABLE void toggleEllipsis();
    // A chip of the panel: chooses its filter, or drops it when chosen; the panel closes.
    Q_INVOKABLE void toggleFilter(const QString &key);
    // A mini chip: drops its filter.
    Q_INVOKABLE void removeFilter(const QString &key);
    // The pointer entered (true) or left the control. Entering opens the panel only while no
    // filter is chosen; those controls open with their ellipsis.
    Q_INVOKABLE void hover(bool inside);

signals:
    void managerChanged();
    void isHoverChanged();
    void isExpandedChanged();
    void filtersChanged();
    void layoutChanged();
    void chipsChanged();

private:
    void setExpanded(bool expanded);
    void setFilters(const QVariantMap &filters);
    void showFilters(const QVariantMap &filters);
    void feedFiltersChanged();

    QPointer<PhotosManager> m_manager;
    bool m_isHover = false;
    bool m_isExpanded = false;
    QVariantMap m_filters;
};
