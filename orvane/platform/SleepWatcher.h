#pragma once

#include <QObject>

// System sleep and wake, from logind's PrepareForSleep(bool) signal on the system bus: true just
// before the machine sleeps, false once it is awake again. Without a system bus (or logind) no
// signal arrives and the application simply never sees a sleep.
class SleepWatcher : public QObject
{
    Q_OBJECT
public:
    explicit SleepWatcher(QObject *parent = nullptr);

    bool isConnected() const { return m_connected; }

signals:
    void willSleep();
    void didWake();

private slots:
    void prepareForSleep(bool start);

private:
    bool m_connected = false;
};
