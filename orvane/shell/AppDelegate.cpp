#include "AppDelegate.h"

#include "Analytics.h"
#include "AppNotificationCenter.h"
#include "Clock.h"
#include "Dispatch.h"
#include "GlobalMenu.h"
#include "Heartbeat.h"
#include "ImageNetworkFactory.h"
#include "LaunchWindow.h"
#include "Logging.h"
#include "MainMenu.h"
#include "MenuActions.h"
#include "PopoverFollower.h"
#include "PopoverPlacement.h"
#include "PopoverWindow.h"
#include "Preferences.h"
#include "PushProvider.h"
#include "ShellServices.h"
#include "SleepWatcher.h"
#include "StatusItem.h"
#include "StatusMenu.h"
#include "TaskbarEntry.h"
#include "Theme.h"
#include "WorkspaceWatcher.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QScreen>

namespace {
AppDelegate *s_shared = nullptr;

void post(const char *name)
{
    AppNotificationCenter::shared()->post(QString::fromLatin1(name));
}
} // namespace

AppDelegate::AppDelegate(ViewEngine engine, ShellServices *services, PushProvider *push, QObject *parent)
    : QObject(parent)
    , m_makeEngine(std::move(engine))
    , m_services(services)
    , m_push(push)
    , m_prefs(Preferences::shared())
    , m_heartbeat(new Heartbeat(services, this))
{
    m_services->prepareHousekeeping();
    connect(m_push, &PushProvider::didRegister, this, &AppDelegate::didRegisterForRemoteNotifications);
    connect(m_push, &PushProvider::didReceive, this, &AppDelegate::didReceiveRemoteNotification);
    connect(m_push, &PushProvider::didFailToRegister, this,
            [](const QString &error) { qCDebug(lcShell) << "no push notifications:" << error; });
}

AppDelegate::~AppDelegate()
{
    if (s_shared == this)
        s_shared = nullptr;
    if (m_engine && m_imageFactory && m_engine->networkAccessManagerFactory() == m_imageFactory.get())
        m_engine->setNetworkAccessManagerFactory(nullptr);
}

AppDelegate *AppDelegate::shared()
{
    return s_shared;
}

void AppDelegate::applicationDidFinishLaunching()
{
    s_shared = this;
    m_services->startAnalytics();

    // The launch window exists, hidden, for the life of the process; its Qt Quick window is made
    // when something first asks for it.
    m_windowsBuilt = true;
    connect(m_prefs, &Preferences::isShowIconInDockChanged, this, &AppDelegate::applyTaskbarEntry);

    // The menu's title row is drawn in the shipped font, which must be known before the row is
    // made (the views, made later, use it too); registering it needs no QML engine.
    static const bool fontsLoaded = !Theme::loadFonts().isEmpty();
    Q_UNUSED(fontsLoaded);
    m_menuActions = new MenuActions(m_services, this);
    // Asked of the bus once: the menu's rows and the kind of tray icon follow from it.
    const bool statusNotifierHost = StatusItem::isStatusNotifierHost();
    m_menu = std::make_unique<StatusMenu>(m_menuActions, !statusNotifierHost);

    // The popover, like the launch window, gets its Qt Quick window at its first showing.

    m_statusItem = new StatusItem(m_menu.get(), statusNotifierHost, this);
    m_follower = new PopoverFollower([this] { return m_statusItem->panelPlace(); },
                                     [this](const QRect &icon) { return popoverPosition(icon); }, this);
    connect(m_statusItem, &StatusItem::leftClicked, this, &AppDelegate::statusItemLeftClicked);
    connect(m_statusItem, &StatusItem::rightClicked, this, &AppDelegate::statusItemRightClicked);
    connect(m_menuActions, &MenuActions::popoverRequested, this, &AppDelegate::openPopover);

    addObservers();
    configureServices();
    m_heartbeat->start();
    m_push->registerForRemoteNotifications();
    m_mainMenu = std::make_unique<MainMenu>(m_menuActions, m_prefs->currentLanguage());
    m_globalMenu = std::make_unique<GlobalMenu>(m_mainMenu.get());
    applyTaskbarEntry();
    showPopoverAtFirstLaunch();
}

void AppDelegate::stopWriters()
{
    m_heartbeat->stop();
    if (m_randomStart) {
        Scheduler::shared()->cancel(m_randomStart);
        m_randomStart = 0;
    }
    m_services->stopWriters();
}

LaunchWindow *AppDelegate::window() const
{
    if (!m_window && m_windowsBuilt) {
        m_window = std::make_unique<LaunchWindow>(engine());
        applyTaskbarEntry();
    }
    return m_window.get();
}

PopoverWindow *AppDelegate::popover() const
{
    if (!m_popover && m_windowsBuilt) {
        m_popover = std::make_unique<PopoverWindow>(engine());
        applyTaskbarEntry();
    }
    return m_popover.get();
}

QQmlEngine *AppDelegate::engine() const
{
    if (!m_engine) {
        m_engine = m_makeEngine();
        if (m_imageFactory)
            m_engine->setNetworkAccessManagerFactory(m_imageFactory.get());
    }
    return m_engine;
}

void AppDelegate::applyTaskbarEntry() const
{
    const bool inTaskbar = m_prefs->isShowIconInDock();
    if (m_window)
        TaskbarEntry::apply(m_window.get(), inTaskbar);
    if (m_popover)
        TaskbarEntry::apply(m_popover.get(), inTaskbar);
    if (m_globalMenu) {
        QList<QWindow *> carriers;
        if (inTaskbar && m_window)
            carriers << m_window.get();
        if (inTaskbar && m_popover)
            carriers << m_popover.get();
        m_globalMenu->setWindows(carriers);
    }
}

void AppDelegate::addObservers()
{
    m_services->prepareLists();

    m_sleepWatcher = new SleepWatcher(this);
    connect(m_sleepWatcher, &SleepWatcher::willSleep, m_heartbeat, &Heartbeat::handleWillSleep);
    connect(m_sleepWatcher, &SleepWatcher::didWake, m_heartbeat, &Heartbeat::handleDidWake);
    m_workspaceWatcher = WorkspaceWatcher::create(this);
    if (m_workspaceWatcher)
        connect(m_workspaceWatcher, &WorkspaceWatcher::activeSpaceChanged, this, &AppDelegate::handleActiveSpaceChange);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &AppDelegate::applicationStateChanged);

    auto *center = AppNotificationCenter::shared();
    center->observe(QString::fromLatin1(NotificationName::PopoverShouldClose), this,
                    [this](const QVariantMap &) { popoverShouldClose(); });
    center->observe(QString::fromLatin1(NotificationName::PopoverShouldShow), this,
                    [this](const QVariantMap &) { popoverShouldShow(); });
    m_observing = true;
}

void AppDelegate::configureServices()
{
    m_imageFactory = std::make_unique<ImageNetworkFactory>();
    if (m_engine)
        m_engine->setNetworkAccessManagerFactory(m_imageFactory.get());
    m_services->fetchEndpoint();
    m_services->startWatchingDesktopImageDirectory();
    if (m_prefs->isImportImageFromDesktopImageDirectory())
        m_services->importDesktopImageDirectory();
    // Read once: turning the auto-change on later does not schedule this start.
    if (m_prefs->isRandomWallpaper()) {
        m_randomStart = Dispatch::after(randomStartDelayMs, this, [this] {
            m_randomStart = 0;
            if (m_services->isRandomProgress())
                return;
            m_services->setIsRandomProgress(true);
            m_services->pickRandomPhotos();
        });
    }
}

QRect AppDelegate::popoverAnchor() const
{
    const QRect icon = m_statusItem ? m_statusItem->geometry() : QRect();
    if (icon.isValid())
        return icon;
    if (m_statusItem && m_statusItem->isStatusNotifierItem()) {
        // Where the host said the icon was clicked; when it did not say, the end of the panel, where
        // trays sit: the pointer may be anywhere (under Wayland XWayland last saw it elsewhere).
        if (const std::optional<QPoint> click = m_statusItem->clickPlace())
            return QRect(*click, QSize(1, 1));
        if (QScreen *main = QGuiApplication::primaryScreen())
            return PopoverPlacement::panelEnd(main->geometry(), main->availableGeometry());
    }
    // Over an XEmbed icon the X pointer is where the click was.
    return QRect(QCursor::pos(), QSize(1, 1));
}

QPoint AppDelegate::popoverPosition(const QRect &anchor) const
{
    QScreen *screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QPoint at = PopoverPlacement::near(anchor, PopoverWindow::contentSize, screen->availableGeometry());
    qCDebug(lcShell) << "popover at" << at << "for" << anchor << "on" << screen->name() << screen->availableGeometry();
    return at;
}

void AppDelegate::showPopoverAtFirstLaunch()
{
    if (m_isPopoverFirstShown)
        return;
    if (m_prefs->isLaunchSilently()) {
        m_isPopoverFirstShown = true;
        m_prefs->setIsLaunchSilently(false);
        return;
    }
    // A StatusNotifierItem host never tells where the icon is: the popover goes to the end of the
    // panel, where trays sit.
    if (m_statusItem->isStatusNotifierItem()) {
        togglePopover();
        return;
    }
    // An XEmbed tray takes a new icon in and places it in steps (taken in before it is shown,
    // docked at its edge, then moved as the host resizes), so the popover goes under the icon
    // once it shows on a panel and two reads a retry apart agree; it follows the icon should the
    // tray move it again.
    const std::optional<QRect> icon = m_statusItem->panelPlace();
    if (icon && icon == m_lastFirstShowIcon) {
        togglePopover(popoverPosition(*icon));
        m_follower->follow(m_popover.get(), icon);
        return;
    }
    m_lastFirstShowIcon = icon;
    // Without a tray that places the icon, wait a while; should it place the icon later, the
    // popover goes there.
    QScreen *main = QGuiApplication::primaryScreen();
    if (main && m_firstShowAttempts >= firstShowRetries) {
        togglePopover(PopoverPlacement::topRight(PopoverWindow::contentSize, main->availableGeometry()));
        m_follower->follow(m_popover.get(), std::nullopt);
        return;
    }
    ++m_firstShowAttempts;
    Dispatch::after(firstShowRetryMs, this, [this] { showPopoverAtFirstLaunch(); });
}

void AppDelegate::statusItemLeftClicked()
{
    Analytics::logEvent(QStringLiteral("statusbar_left_mouse_up"));
    if (m_popover && !m_popover->isShown() && m_popover->wasJustClosedByFocusLoss()) {
        // This click took the focus from the popover, which closed it: the toggle is done.
        Analytics::logEvent(QStringLiteral("toggle_popover"));
        return;
    }
    togglePopover();
}

void AppDelegate::statusItemRightClicked()
{
    // The tray opens the status menu itself.
    Analytics::logEvent(QStringLiteral("statusbar_right_mouse_up"));
}

void AppDelegate::togglePopover(std::optional<QPoint> topLeft)
{
    Analytics::logEvent(QStringLiteral("toggle_popover"));
    if (m_popover && m_popover->isShown()) {
        m_popover->dismiss(PopoverWindow::CloseReason::Toggle);
        return;
    }
    m_isPopoverFirstShown = true;
    popover()->showAt(topLeft ? *topLeft : popoverPosition(popoverAnchor()));
    m_services->freshenCurrentList();
}

void AppDelegate::openPopover()
{
    if (m_popover && m_popover->isShown())
        return;
    togglePopover();
}

void AppDelegate::popoverShouldShow()
{
    popover()->showAt(popoverPosition(popoverAnchor()));
    // As a click shows it: the current list may have changed while the popover was away.
    m_services->freshenCurrentList();
}

void AppDelegate::popoverShouldClose()
{
    if (m_popover)
        m_popover->dismiss(PopoverWindow::CloseReason::Forced);
}

void AppDelegate::handleActiveSpaceChange()
{
    m_services->syncMainScreenAfterSpaceChange();
}

void AppDelegate::applicationStateChanged(Qt::ApplicationState state)
{
    const bool active = state == Qt::ApplicationActive;
    if (active == m_isActive)
        return;
    m_isActive = active;
    if (active) {
        applicationWillBecomeActive();
        applicationDidBecomeActive();
    } else {
        applicationWillResignActive();
    }
}

void AppDelegate::applicationWillBecomeActive()
{
    m_resignActiveAt.reset();
    m_resignActiveMonotonicMs.reset();
    post(NotificationName::ApplicationWillBecomeActive);
}

void AppDelegate::applicationDidBecomeActive()
{
    post(NotificationName::ApplicationDidBecomeActive);
}

void AppDelegate::applicationWillResignActive()
{
    // Becoming inactive means the focus went elsewhere: a click on the tray icon must not reopen.
    if (m_popover)
        m_popover->focusWentElsewhere();
    m_resignActiveAt = Clock::shared()->now();
    m_resignActiveMonotonicMs = Clock::shared()->monotonicMs();
    post(NotificationName::ApplicationWillResignActive);
    Analytics::logEvent(QStringLiteral("app_resign_active"));
}

void AppDelegate::applicationShouldHandleReopen()
{
    // The popover does not count as a window here; the launch window is the only one.
    const bool hasVisibleWindows = m_window && m_window->isVisible();
    if (!hasVisibleWindows && m_windowsBuilt)
        togglePopover();
    Analytics::logEvent(QStringLiteral("app_reopen"));
}

void AppDelegate::didRegisterForRemoteNotifications(const QByteArray &token)
{
    const QString text = QString::fromLatin1(token.toHex());
    if (text == m_prefs->apnsToken())
        return;
    m_pendingPushToken = text;
    sendPushToken(text);
}

void AppDelegate::resendPushToken()
{
    if (!m_pendingPushToken.isEmpty() && m_pendingPushToken != m_prefs->apnsToken())
        sendPushToken(m_pendingPushToken);
}

void AppDelegate::sendPushToken(const QString &token)
{
    QPointer<AppDelegate> self(this);
    m_services->updatePushToken(token, [self, token](bool accepted) {
        // Only the newest token is kept: an older one taken late must not replace it.
        if (!self || !accepted || self->m_pendingPushToken != token)
            return;
        self->m_prefs->setApnsToken(token);
        self->m_pendingPushToken.clear();
    });
}

void AppDelegate::didReceiveRemoteNotification(const QVariantMap &payload)
{
    m_services->enqueueNotification(payload);
}
