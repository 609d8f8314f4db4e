#pragma once

#include <QDBusConnection>
#include <QObject>

// A session-bus connection that the tray icon and its menu, or the main menu of a global menu
// bar, are served on: one of their own, since what it refuses must touch nothing else of the
// program. Any peer can call the icon, and QtDBus
// unpacks every argument of a call (a string array into a QStringList) before any code of ours
// sees it: eight million names cost seconds and half a GiB. So libdbus is told to take no message
// over maxMessageBytes; it learns a message's size from its header and refuses it before reading
// the body, by closing the connection. The connection is then made again, and whatever was on it
// is put on the new one by the owner (reconnected()).
class TrayBusConnection : public QObject
{
    Q_OBJECT
public:
    // The largest call a host makes that is answered at all, GetGroupProperties with
    // DBusMenuIds::maxCount ids and DBusMenuExporter::maxPropertyNames names, is a few KiB; the
    // other calls, and the bus's own messages, are smaller still. The most that QtDBus can unpack
    // from a message of this size (32 thousand one-letter names) costs some 2 MiB and milliseconds.
    static constexpr long maxMessageBytes = 256 * 1024;
    // The messages read but not yet handled, together: past this the connection reads no more until
    // the program has caught up, so that a flood of calls just under the bound waits in the socket
    // instead of piling up unpacked in memory. So nothing on this connection waits for an answer
    // on the GUI thread (its calls are asynchronous): the answer could wait behind those calls.
    static constexpr long maxUnhandledBytes = 4 * maxMessageBytes;
    // A lost connection is made again at once; lost again within settledMs of being made, after a
    // pause that doubles from firstPauseMs up to maxPauseMs, so that a peer that keeps closing it
    // soon gets no more than one new connection a minute.
    static constexpr qint64 firstPauseMs = 1000;
    static constexpr qint64 maxPauseMs = 60'000;
    static constexpr qint64 settledMs = 60'000;
    // A bus that cannot be reached this many times in a row (some six minutes) is given up.
    static constexpr int maxFailedConnects = 12;

    // `served` names what is served on it in log lines ("the tray icon", "the main menu").
    explicit TrayBusConnection(QString served, QObject *parent = nullptr);
    ~TrayBusConnection() override;

    QDBusConnection connection() const { return m_connection; }
    bool isConnected() const { return m_connection.isConnected(); }

signals:
    // The connection was lost and a new one is up: what was on the old one belongs on this one.
    void reconnected();

private slots:
    void lost();

private:
    bool open();
    void reconnectLater();
    void reconnect();

    const QString m_served;
    QDBusConnection m_connection;
    int m_opened = 0; // connections made so far: each has a name of its own
    qint64 m_openedAtMs = 0;
    qint64 m_pauseMs = 0;
    int m_failedConnects = 0;
    QString m_lastError; // why the last connection could not be made
    bool m_reconnecting = false;
};
