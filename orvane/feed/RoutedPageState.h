#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What the page open over the home page (the picture library, the settings) shows that must
// outlive its views: how far it is scrolled and how its sections are folded; its cards' looks are
// kept with it too (PhotoCardStates::of). The popover lets its views go after a while closed; a
// page made again while its route is still open shows what the last one showed. Router holds it
// for the open route only: a route opened again starts its page afresh. GUI thread only.
class RoutedPageState : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    // Written by the page's view as the user scrolls, read when a view of the page is made.
    Q_PROPERTY(qreal contentOffset READ contentOffset WRITE setContentOffset NOTIFY contentOffsetChanged)

public:
    explicit RoutedPageState(QObject *parent = nullptr);

    // The state of the page of `route` while that route is open; a page made outside its route
    // (alone, as tests make it) gets one of its own, a child of `page`.
    static RoutedPageState *forPage(const QString &route, QObject *page);

    // How far the top of the page lies below the top of its content (0: at its top).
    qreal contentOffset() const { return m_contentOffset; }
    void setContentOffset(qreal offset);

    // Whether `section` is folded: as last set, or, the first time, `initially` (kept from then on).
    bool collapsed(const QString &section, bool initially);
    void setCollapsed(const QString &section, bool collapsed);

signals:
    void contentOffsetChanged();

private:
    qreal m_contentOffset = 0;
    QHash<QString, bool> m_collapsed;
};
