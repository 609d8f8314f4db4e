/*
 * A test double for the shell's services and its push provider, writing to one shared call list.
 * Calls that carry data also keep it: notification payloads, and push token sends together with
 * their completion callbacks, which a test calls later to play the service's answer. A test reads
 * and empties the list with take(), so each check sees only the calls made since the previous one.
 * The push provider records into the same services object, so its registration lands in order
 * among the service calls.
 */
#pragma once

#include "PushProvider.h"
#include "ShellServices.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include <functional>

// Records every call the shell makes on its services, in order. `describe`, when set, adds a
// note of the caller's state to each entry ("fetchEndpoint [tray popover]"), so a test can see
// what had been built when each call came.
class RecordingShellServices final : public ShellServices
{
public:
    QStringList calls;
    std::function<QString()> describe;
    bool randomProgress = false;
    QList<QPair<QString, std::function<void(bool)>>> pushTokenSends;
    QList<QVariantMap> notifications;

    void record(const QString &name)
    {
        // describe is asked again on every call. An empty note leaves the bare name, so the entry
        // is "fetchEndpoint", not "fetchEndpoint []".
        const QString note = describe ? describe() : QString();
        calls << (note.isEmpty() ? name : name + u" [" + note + u']');
    }
    // std::exchange hands back the list and leaves it empty, so no entry is returned by two take()
    // calls.
    QStringList take() { return std::exchange(calls, {}); }

    void prepareHousekeeping() override { record(QStringLiteral("prepareHousekeeping")); }
    void startAnalytics() override { record(QStringLiteral("startAnalytics")); }
    void prepareLists() override { record(QStringLiteral("prepareLists")); }
    void fetchEndpoint() override { record(QStringLiteral("fetchEndpoint")); }
    void refreshApp() override { record(QStringLiteral("refreshApp")); }
    void refreshDesktopImage() override { record(QStringLiteral("refreshDesktopImage")); }
    void refreshLists() override { record(QStringLiteral("refreshLists")); }
    void startWatchingDesktopImageDirectory() override { record(QStringLiteral("startWatchingDesktopImageDirectory")); }
    void importDesktopImageDirectory() override { record(QStringLiteral("importDesktopImageDirectory")); }
    // Answers with what the test set and records nothing, so only the setter shows up in calls.
    bool isRandomProgress() override { return randomProgress; }
    void setIsRandomProgress(bool value) override
    {
        randomProgress = value;
        // Writes the value as a word, for example "setIsRandomProgress(true)".
        record(QStringLiteral("setIsRandomProgress(%1)").arg(value ? u"true" : u"false"));
    }
    void pickRandomPhotos() override { record(QStringLiteral("pickRandomPhotos")); }
    void postponeOverdueRandomChange() override { record(QStringLiteral("postponeOverdueRandomChange")); }
    void syncMainScreenAfterSpaceChange() override { record(QStringLiteral("syncMainScreenAfterSpaceChange")); }
    void stopWriters() override { record(QStringLiteral("stopWriters")); }
    void freshenCurrentList() override { record(QStringLiteral("freshenCurrentList")); }
    void checkForUpdates() override { record(QStringLiteral("checkForUpdates")); }
    void enqueueNotification(const QVariantMap &payload) override
    {
        notifications << payload;
        record(QStringLiteral("enqueueNotification"));
    }
    void updatePushToken(const QString &token, std::function<void(bool)> done) override
    {
        // The callback is stored but not called. A test answers later with
        // pushTokenSends[i].second(true or false), in any order it likes.
        pushTokenSends.append({token, std::move(done)});
        record(QStringLiteral("updatePushToken(%1)").arg(token));
    }
};

// A push provider whose registration is recorded into the same list; the test emits its signals.
class RecordingPushProvider final : public PushProvider
{
public:
    // The log is not owned and must outlive the provider.
    explicit RecordingPushProvider(RecordingShellServices *log) : m_log(log) {}
    void registerForRemoteNotifications() override { m_log->record(QStringLiteral("registerForRemoteNotifications")); }

private:
    RecordingShellServices *m_log;
};
