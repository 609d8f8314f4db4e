#pragma once

#include "UpdaterDelegate.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;
class UpdateController;

// The one software-update controller of the application. It owns the update controller, answers
// its questions (the feed address, whether updates may come without asking) and publishes what
// the views show: whether an update is available and whether a downloaded update waits to be
// installed on quit. The install-now step of a staged update is kept for the idle install of the
// housekeeping; a check the user asks for never installs without asking first (the controller
// asks about a staged update too). A failed installation drops the staged update.
class UpdaterManager : public QObject, private UpdaterDelegate
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isUpdateAvailable READ isUpdateAvailable WRITE setIsUpdateAvailable NOTIFY isUpdateAvailableChanged)
    Q_PROPERTY(bool isWillInstallUpdateOnQuit READ isWillInstallUpdateOnQuit NOTIFY isWillInstallUpdateOnQuitChanged)
    Q_PROPERTY(bool isSessionInProgress READ isSessionInProgress NOTIFY isSessionInProgressChanged)

public:
    // The interval of automatic update checks, an hour, kept for callers; the controller keeps
    // its own schedule (UpdateEngine), so nothing reads it.
    static constexpr double automaticUpdateInterval = 3600.0;

    static UpdaterManager *shared();
    static UpdaterManager *create(QQmlEngine *, QJSEngine *);

    // Takes the controller and starts it at once.
    explicit UpdaterManager(std::unique_ptr<UpdateController> controller, QObject *parent = nullptr);
    ~UpdaterManager() override;

    // The check the user asked for (menu, settings, notification banner): it always asks before
    // installing anything.
    Q_INVOKABLE void checkForUpdates();
    // The idle install: runs the stored install-now step of the staged update (which installs
    // and relaunches). False when no update is staged, so nothing is going to happen.
    bool installWaitingUpdate();
    // The silent check after a check-in that reports an update.
    Q_INVOKABLE void checkForUpdatesInBackground();

    bool isUpdateAvailable() const { return m_isUpdateAvailable; }
    void setIsUpdateAvailable(bool value);
    bool isWillInstallUpdateOnQuit() const { return m_isWillInstallUpdateOnQuit; }
    // A check, download or installation is under way.
    bool isSessionInProgress() const;

    // The service allows an automatic relaunch to install (the check-in's "rs").
    std::optional<bool> isRelaunchAuto() const { return m_isRelaunchAuto; }
    void setIsRelaunchAuto(std::optional<bool> value) { m_isRelaunchAuto = value; }
    bool isSilently() const { return m_isSilently; }
    bool hasImmediateInstallHandler() const { return bool(m_immediateInstallHandler); }
    // A subscription to the updater's checks for a caller that would stop one; nothing sets it.
    const std::optional<QMetaObject::Connection> &updateCancellable() const { return m_updateCancellable; }

    // The update feed: "api.update.feedurl", or the service's default feed while none is stored.
    QUrl feedurl() const;
    UpdateController *updaterController() const { return m_controller.get(); }

signals:
    void isUpdateAvailableChanged();
    void isWillInstallUpdateOnQuitChanged();
    void isSessionInProgressChanged();
    // An installation failed (the process goes on).
    void installFailed();

private:
    QUrl feedUrl() const override;
    void didFindValidUpdate(const AppcastItem &item) override;
    void didNotFindUpdate() override;
    void willInstallUpdateOnQuit(const AppcastItem &item, std::function<void()> installNow) override;
    void didFailToInstallUpdate() override;
    bool allowsAutomaticUpdates() const override;

    std::optional<QMetaObject::Connection> m_updateCancellable;
    std::unique_ptr<UpdateController> m_controller;
    bool m_isUpdateAvailable = false;
    bool m_isWillInstallUpdateOnQuit = false;
    std::optional<bool> m_isRelaunchAuto = false;
    bool m_isSilently = true;
    std::function<void()> m_immediateInstallHandler;
};
