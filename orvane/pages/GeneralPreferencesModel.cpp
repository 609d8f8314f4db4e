/*
 * Serves the general options to the view. Launch-at-login and the update state are read live from
 * the login item and the pages services, and their signals are forwarded. The switch methods store
 * settings and run the reactions that follow. The object keeps no state of its own.
 */
#include "GeneralPreferencesModel.h"

#include "AppNotificationCenter.h"
#include "Dispatch.h"
#include "LoginItem.h"
#include "PagesServices.h"
#include "Preferences.h"

GeneralPreferencesModel::GeneralPreferencesModel(QObject *parent)
    : QObject(parent)
{
    // Forwarding these signals makes the view re-read launchAtLogin, isWillInstallUpdateOnQuit and
    // updateButtonKey from their sources.
    connect(LoginItem::shared(), &LoginItem::enabledChanged, this, &GeneralPreferencesModel::launchAtLoginChanged);
    connect(PagesServices::shared(), &PagesServices::updateStateChanged, this,
            &GeneralPreferencesModel::updateStateChanged);
}

bool GeneralPreferencesModel::launchAtLogin() const
{
    return LoginItem::shared()->enabled();
}

bool GeneralPreferencesModel::isWillInstallUpdateOnQuit() const
{
    return PagesServices::shared()->isWillInstallUpdateOnQuit();
}

QString GeneralPreferencesModel::updateButtonKey() const
{
    // Returns a key rather than text, so the view translates it; it changes whenever
    // updateStateChanged fires.
    return isWillInstallUpdateOnQuit() ? QStringLiteral("ui.will_install_update_on_quit")
                                       : QStringLiteral("ui.check_updates");
}

void GeneralPreferencesModel::switchShowIconInDock(bool on)
{
    Preferences::shared()->setIsShowIconInDock(on);
    // The setting is stored before the follow-up is scheduled, so the delay starts counting after
    // the change.
    applyShowIconInDock(on);
}

void GeneralPreferencesModel::applyShowIconInDock(bool on)
{
    // The shell moves its windows into or out of the taskbar as the setting changes; the
    // follow-up waits until they have moved.
    Dispatch::after(dockFollowUpDelayMs, PagesServices::shared(), [on] {
        // The lambda holds only the flag. With the entry on, the application is brought forward;
        // with it off, the popover notification is posted instead.
        if (on)
            PagesServices::shared()->activateApplication();
        else
            AppNotificationCenter::shared()->post(QString::fromLatin1(NotificationName::PopoverShouldShow));
    });
}

void GeneralPreferencesModel::switchLaunchAtLogin(bool on)
{
    LoginItem *item = LoginItem::shared();
    item->setEnabled(on);
    // Copies the login item's state after the attempt rather than the requested value, so a
    // registration that did not take leaves the setting false.
    Preferences::shared()->setIsLaunchAtLogin(item->enabled());
}

void GeneralPreferencesModel::checkForUpdates()
{
    PagesServices::shared()->checkForUpdates();
}
