#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

// What the page open over the home page (the picture library, the settings) shows that must
// outlive its views: how far it is scrolled and how its sections are folded; its cards' looks are
// kept with it too (PhotoCardStates::of). The popover lets its views go after a while closed; a
// page made again while its route is still open shows what the last one showed. Router holds it
// for the open route only: a route opened again starts its page afresh. GUI thread only.
class RoutedPageState : public QObject
{
    Q_OBJECT

public:
    explicit RoutedPageState(QObject *parent = nullptr);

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
