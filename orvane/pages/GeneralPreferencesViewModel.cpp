/*
 * Serves the general options to the view and carries out the user's switches. Launch-at-login and
 * update state come live from the login item and the pages services, and their change signals are
 * re-emitted. Each switch writes its setting and triggers its follow-up, and the object holds no
 * state of its own.
 */
#include "GeneralPreferencesViewModel.h"

#include "AppNotificationCenter.h"
#include "Dispatch.h"
#include "LoginItem.h"
#include "PagesServices.h"
#include "Preferences.h"

GeneralPreferencesViewModel::GeneralPreferencesViewModel(QObject *parent)
    : QObject(parent)
{
    // These connections keep the three read-through properties current in the view, since none of
    // their values is stored here.
    connect(LoginItem::shared(), &LoginItem::enabledChanged, this, &GeneralPreferencesViewModel::launchAtLoginChanged);
    connect(PagesServices::shared(), &PagesServices::updateStateChanged, this,
            &GeneralPreferencesViewModel::updateStateChanged);
}

bool GeneralPreferencesViewModel::launchAtLogin() const
{
    return LoginItem::shared()->enabled();
}

bool GeneralPreferencesViewModel::isWillInstallUpdateOnQuit() const
{
    return PagesServices::shared()->isWillInstallUpdateOnQuit();
}

QString GeneralPreferencesViewModel::updateButtonKey() const
{
    // Gives a translation key rather than text; the view looks it up and re-reads it on
    // updateStateChanged.
    return isWillInstallUpdateOnQuit() ? QStringLiteral("ui.will_install_update_on_quit")
                                       : QStringLiteral("ui.check_updates");
}

void GeneralPreferencesViewModel::switchShowIconInDock(bool on)
{
    Preferences::shared()->setIsShowIconInDock(on);
    // Storing comes first, so the delayed follow-up is counted from the setting change.
    applyShowIconInDock(on);
}

void GeneralPreferencesViewModel::applyShowIconInDock(bool on)
{
    // The shell moves its windows into or out of the taskbar as the setting changes; the
    // follow-up waits until they have moved.
    Dispatch::after(dockFollowUpDelayMs, PagesServices::shared(), [on] {
        // Only the flag is captured. On brings the application forward; off posts the popover
        // notification instead.
        if (on)
            PagesServices::shared()->activateApplication();
        else
            AppNotificationCenter::shared()->post(QString::fromLatin1(NotificationName::PopoverShouldShow));
    });
}

void GeneralPreferencesViewModel::switchLaunchAtLogin(bool on)
{
    LoginItem *item = LoginItem::shared();
    item->setEnabled(on);
    // Stores what the login item reports after setEnabled, not the request, so the setting cannot
    // claim a registration that did not happen.
    Preferences::shared()->setIsLaunchAtLogin(item->enabled());
}

void GeneralPreferencesViewModel::checkForUpdates()
{
    PagesServices::shared()->checkForUpdates();
}
