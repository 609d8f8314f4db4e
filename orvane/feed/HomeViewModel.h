#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class ListsManager;

// What the home page shows under its header while the application has no lists yet (a busy
// indicator during a lists fetch, else a retry button) or, once lists are known, their pages;
// and the retry. Follows ListsManager::shared(). GUI thread only.
class HomeViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)

public:
    enum State { Busy, Retry, Pages };
    Q_ENUM(State)

    explicit HomeViewModel(QObject *parent = nullptr);

    State state() const { return m_state; }

    // The retry button: loading at once (the busy indicator replaces the button), then one lists
    // fetch whose answer ends the loading whatever it holds.
    Q_INVOKABLE void retryLists();

signals:
    void stateChanged();

private:
    void update();

    QPointer<ListsManager> m_lists;
    State m_state = Retry;
};
