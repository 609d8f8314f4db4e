#pragma once

#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class GlobalMenu;
class Heartbeat;
class ImageNetworkFactory;
class LaunchWindow;
class MainMenu;
class MenuActions;
class PopoverFollower;
class PopoverWindow;
class Preferences;
class PushProvider;
class QQmlEngine;
class ShellServices;
class SleepWatcher;
class StatusItem;
class StatusMenu;
class WorkspaceWatcher;

// Runs the application once it has started: builds the hidden launch window, the status menu, the
// popover and the tray icon, installs the observers (sleep, wake, workspace, activation, the two
// popover notifications), starts the services, the heartbeat and the push registration, builds
// the main menu (shown in a global menu bar for the windows while they have a taskbar entry), and
// shows the popover once. It reaches the other managers only through ShellServices.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 randomStartDelayMs = 8000;
    static constexpr qint64 firstShowRetryMs = 100;
    static constexpr int firstShowRetries = 100; // 10 s of waiting for a tray, then shown anyway

    // Gives the QML engine that makes the popover's and the launch window's views; asked once, for
    // the first of them (an engine costs start-up time that a silent launch does not need). The
    // engine outlives the delegate.
    using ViewEngine = std::function<QQmlEngine *()>;

    // The creation makes the settings store and the housekeeping.
    AppDelegate(ViewEngine engine, ShellServices *services, PushProvider *push, QObject *parent = nullptr);
    ~AppDelegate() override;

    // The running delegate, from the start of applicationDidFinishLaunching() on.
    static AppDelegate *shared();

    void applicationDidFinishLaunching();
    // Everything that writes the database or the picture folder stops for good (the heartbeat,
    // the auto-change's pending start, the services' writers): the program is about to end
    // without its database, and the dialog that says so runs an event loop meanwhile.
    void stopWriters();

    // Status item and popover.
    void statusItemLeftClicked();
    void statusItemRightClicked();
    // Shows the popover (at `topLeft`, else next to the tray icon) or closes it when shown.
    void togglePopover(std::optional<QPoint> topLeft = std::nullopt);
    // Shows the popover as a click on the icon would; nothing when it is shown.
    void openPopover();
    // "PopoverShouldShow": shows the popover (again, when shown) and freshens the current list.
    void popoverShouldShow();
    void popoverShouldClose();
    void showPopoverAtFirstLaunch();

    // System events.
    void handleActiveSpaceChange();
    void applicationStateChanged(Qt::ApplicationState state);
    void applicationWillBecomeActive();
    void applicationDidBecomeActive();
    void applicationWillResignActive();
    // A second launch: toggles the popover when no window is visible.
    void applicationShouldHandleReopen();
    // A push token that differs from the one the service last took is sent; it is stored only
    // once the service has taken it, so a failed send is tried again by resendPushToken() (after a
    // check-in) or at the next token.
    void didRegisterForRemoteNotifications(const QByteArray &token);
    void resendPushToken();
    void didReceiveRemoteNotification(const QVariantMap &payload);

    // Whole Unix seconds at which the application last became inactive; none while active.
    std::optional<qint64> resignActiveAt() const { return m_resignActiveAt; }
    // The same moment on the monotonic clock: how long the application has been inactive,
    // whatever is done to the wall clock meanwhile.
    std::optional<qint64> resignActiveMonotonicMs() const { return m_resignActiveMonotonicMs; }
    bool isPopoverFirstShown() const { return m_isPopoverFirstShown; }

    // The two Qt Quick windows, built when launching finishes. Making a Qt Quick window loads the
    // OpenGL driver, so each is made at its first use; none before launching.
    LaunchWindow *window() const;
    PopoverWindow *popover() const;
    bool hasPopoverWindow() const { return bool(m_popover); }
    StatusItem *statusItem() const { return m_statusItem; }
    StatusMenu *menu() const { return m_menu.get(); }
    MainMenu *mainMenu() const { return m_mainMenu.get(); }
    Heartbeat *heartbeat() const { return m_heartbeat; }
    bool hasObservers() const { return m_observing; }
    // The views' image downloader, configured at launch and handed to the engine when it is made.
    const ImageNetworkFactory *imageFactory() const { return m_imageFactory.get(); }

private:
    void addObservers();
    void configureServices();
    void applyTaskbarEntry() const;
    QRect popoverAnchor() const;
    QPoint popoverPosition(const QRect &anchor) const;
    QQmlEngine *engine() const;

    ViewEngine m_makeEngine;
    mutable QQmlEngine *m_engine = nullptr;
    ShellServices *m_services;
    PushProvider *m_push;
    Preferences *m_prefs;
    bool m_windowsBuilt = false;
    mutable std::unique_ptr<LaunchWindow> m_window;
    mutable std::unique_ptr<PopoverWindow> m_popover;
    std::unique_ptr<StatusMenu> m_menu;
    std::unique_ptr<ImageNetworkFactory> m_imageFactory;
    MenuActions *m_menuActions = nullptr;
    StatusItem *m_statusItem = nullptr;
    Heartbeat *m_heartbeat;
    SleepWatcher *m_sleepWatcher = nullptr;
    WorkspaceWatcher *m_workspaceWatcher = nullptr;
    bool m_observing = false;
    bool m_isPopoverFirstShown = false;
    int m_firstShowAttempts = 0;
    quint64 m_randomStart = 0; // the auto-change's pending start, a scheduler task
    std::optional<QRect> m_lastFirstShowIcon;
    PopoverFollower *m_follower = nullptr;
    bool m_isActive = false;
    std::optional<qint64> m_resignActiveAt;
    std::optional<qint64> m_resignActiveMonotonicMs;
    void sendPushToken(const QString &token);

    QString m_pendingPushToken; // the newest token, until the service has taken it
    // Last, so that they go first: the global menu unregisters the windows while they exist.
    std::unique_ptr<MainMenu> m_mainMenu;
    std::unique_ptr<GlobalMenu> m_globalMenu;
};
