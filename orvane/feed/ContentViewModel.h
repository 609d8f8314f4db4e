#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The popover root's own behaviour: each time the root comes on screen it logs
// "popover_appear". `shown` follows the popover window's visibility.
class ContentViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)

public:
    explicit ContentViewModel(QObject *parent = nullptr);

    bool shown() const { return m_shown; }
    void setShown(bool shown);

signals:
    void shownChanged();

private:
    bool m_shown = false;
};
