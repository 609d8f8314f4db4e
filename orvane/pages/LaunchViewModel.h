#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

// The launch window's "Get started": records that the user has started, then hides the window
// the view lives in (when it has one).
class LaunchViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)

public:
    explicit LaunchViewModel(QObject *parent = nullptr);

    QWindow *window() const { return m_window; }
    void setWindow(QWindow *window);

    Q_INVOKABLE void getStarted();

signals:
    void windowChanged();

private:
    QPointer<QWindow> m_window;
};
