#pragma once

#include "MonitorLayout.h"
#include "Result.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>

class QDBusMessage;

// Mutter's monitor layout, kept: read when this is made, and again, without waiting, whenever
// Mutter says its monitors changed. A reader (a tray click, a new screen) never calls the bus, so
// a compositor that is slow to answer, or a peer that holds Mutter's name where GNOME does not
// run, can never hold up the GUI thread.
// Answers and signals count only from the current owner of Mutter's name, followed as it changes
// hands: what another peer says is ignored, and a new owner's layout is used only once it has
// answered, with a line in the log. Lives on the thread of `bus`'s receiver (the GUI thread).
class MutterDisplayLayout final : public QObject
{
    Q_OBJECT
public:
    explicit MutterDisplayLayout(QDBusConnection bus, QObject *parent = nullptr);

    // The layout the name's owner last gave. Fails with an empty reason when no one owns the name
    // (another desktop; no fault) or the owner has not answered yet, and with the reason when
    // its answer could not be read.
    const Result<MonitorLayout> &layout() const { return m_layout; }

signals:
    // The layout (or its absence) changed hands or was answered anew.
    void layoutChanged();

private slots:
    void monitorsChanged(const QDBusMessage &signal);

private:
    void follow(const QString &owner);
    void ask();
    void take(Result<MonitorLayout> layout);

    QDBusConnection m_bus;
    QDBusServiceWatcher m_watcher;
    QString m_owner;         // the unique name that owns Mutter's name, or empty
    quint64 m_generation = 0; // of the question whose answer counts
    Result<MonitorLayout> m_layout = Failure{};
};
