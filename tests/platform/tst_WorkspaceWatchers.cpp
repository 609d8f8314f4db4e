#include "KdeWorkspaceWatcher.h"
#include "QtPrinters.h"
#include "SwayIpc.h"
#include "SwayWorkspaceWatcher.h"
#include "TestUtil.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

// sway: the watcher subscribes to "workspace" events and reports focus changes only.
TEST(WorkspaceWatchers, SwayFocusEventsAreWorkspaceChanges)
{
    QTemporaryDir dir;
    QLocalServer sway;
    ASSERT_TRUE(sway.listen(dir.filePath(QStringLiteral("sway-ipc.sock"))));
    SwayWorkspaceWatcher watcher(sway.fullServerName());
    QSignalSpy changes(&watcher, &WorkspaceWatcher::activeSpaceChanged);

    ASSERT_TRUE(waitUntil([&] { return sway.hasPendingConnections(); }));
    QLocalSocket *client = sway.nextPendingConnection();
    const QByteArray subscribe = SwayIpc::frame(2, QByteArrayLiteral("[\"workspace\"]"));
    ASSERT_TRUE(waitUntil([&] { return client->bytesAvailable() >= subscribe.size(); }));
    EXPECT_EQ(client->readAll(), subscribe);

    // The reply, then events; the last one split across two writes.
    const QByteArray focus = SwayIpc::frame(0x80000000u, R"({"change":"focus","current":{"num":2}})");
    client->write(SwayIpc::frame(2, R"({"success":true})"));
    client->write(SwayIpc::frame(0x80000000u, R"({"change":"init"})"));
    client->write(focus);
    client->write(focus.left(9));
    client->flush();
    ASSERT_TRUE(waitUntil([&] { return changes.size() == 1; }));
    client->write(focus.mid(9));
    client->flush();
    ASSERT_TRUE(waitUntil([&] { return changes.size() == 2; }));
}

// A stream that is not sway's IPC (or announces a payload beyond any sway sends) cannot be read
// any further: the watcher hangs up rather than keep buffering what comes.
TEST(WorkspaceWatchers, SwayStreamsThatAreNoIpcEndTheWatch)
{
    QByteArray huge = SwayIpc::frame(SwayIpc::WorkspaceEvent, {});
    const quint32 length = 0xffffffffu;
    std::memcpy(huge.data() + 6, &length, 4);
    for (const QByteArray &stream : {QByteArrayLiteral("HTTP/1.1 400 Bad Request\r\n\r\n"), huge}) {
        QTemporaryDir dir;
        QLocalServer sway;
        ASSERT_TRUE(sway.listen(dir.filePath(QStringLiteral("sway-ipc.sock"))));
        SwayWorkspaceWatcher watcher(sway.fullServerName());
        QSignalSpy changes(&watcher, &WorkspaceWatcher::activeSpaceChanged);
        ASSERT_TRUE(waitUntil([&] { return sway.hasPendingConnections(); }));
        QLocalSocket *client = sway.nextPendingConnection();
        client->write(stream);
        client->write(SwayIpc::frame(SwayIpc::WorkspaceEvent, R"({"change":"focus"})"));
        client->flush();
        EXPECT_TRUE(waitUntil([&] { return client->state() == QLocalSocket::UnconnectedState; }));
        EXPECT_EQ(changes.size(), 0);
    }
}

// KDE: KWin's currentChanged signal on the session bus.
TEST(WorkspaceWatchers, KWinCurrentDesktopSignalIsAWorkspaceChange)
{
    QDBusConnection kwin = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-kwin"));
    ASSERT_TRUE(kwin.registerService(QStringLiteral("org.kde.KWin")));
    KdeWorkspaceWatcher watcher;
    QSignalSpy changes(&watcher, &WorkspaceWatcher::activeSpaceChanged);
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/VirtualDesktopManager"),
                                                     QStringLiteral("org.kde.KWin.VirtualDesktopManager"),
                                                     QStringLiteral("currentChanged"));
    signal << QStringLiteral("desktop-2");
    ASSERT_TRUE(kwin.send(signal));
    EXPECT_TRUE(waitUntil([&] { return changes.size() == 1; }));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-kwin"));
}
