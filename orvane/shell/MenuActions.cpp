/*
 * Carries out the status menu's rows. Site links go through openLink, which accepts only web
 * addresses, opens them with the shared opener and then logs an analytics event. The share link is
 * built from the device identifier and copied as text. The update check is handed to the shell
 * services. Hiding the taskbar entry saves the preference, then posts the popover notification
 * after a short delay.
 */
#include "MenuActions.h"

#include "Analytics.h"
#include "AppNotificationCenter.h"
#include "Dispatch.h"
#include "ExternalOpener.h"
#include "Preferences.h"
#include "ServiceAddress.h"
#include "ShellServices.h"
#include "WebAddress.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QUrlQuery>

MenuActions::MenuActions(ShellServices *services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
}

bool MenuActions::openLink(const QUrl &url, const QString &event)
{
    if (!WebAddress::isWebAddress(url))
        return false;
    // The event counts the user's choice, whether or not a browser answered.
    ExternalOpener::shared()->openWebAddress(url);
    Analytics::logEvent(event);
    return true;
}

QUrl MenuActions::shareAppLink()
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("from"), Preferences::shared()->deviceId());
    return ServiceAddress::siteLink(QStringLiteral("shareapp"), query);
}

void MenuActions::openPopover()
{
    emit popoverRequested();
}

void MenuActions::openHome()
{
    // The result of openLink is dropped, so a refused address does nothing.
    openLink(ServiceAddress::siteLink(QStringLiteral("home")), QStringLiteral("open_home_from_right_menu"));
}

void MenuActions::writeReview()
{
    openLink(ServiceAddress::siteLink(QStringLiteral("macappstorereview")), QStringLiteral("open_write_review"));
}

void MenuActions::copyShareAppLink()
{
    // setText leaves exactly one item, plain text, on the clipboard.
    QGuiApplication::clipboard()->setText(shareAppLink().toString(QUrl::FullyEncoded));
    Analytics::logEvent(QStringLiteral("copy_share_app_link"));
}

void MenuActions::contactUs()
{
    openLink(ServiceAddress::siteLink(QStringLiteral("contactus")), QStringLiteral("open_contact_us_from_right_menu"));
}

void MenuActions::aboutUs()
{
    openLink(ServiceAddress::siteLink(QStringLiteral("aboutus")), QStringLiteral("open_about_us_from_right_menu"));
}

void MenuActions::checkForUpdates()
{
    // The services object is not owned here and is used without a null check, so it must outlive
    // this object.
    m_services->checkForUpdates();
}

void MenuActions::hideDockIcon()
{
    Preferences::shared()->setIsShowIconInDock(false);
    // The popover comes back once the windows have left the taskbar.
    Dispatch::after(popoverShouldShowDelayMs, this, [] {
        AppNotificationCenter::shared()->post(QString::fromLatin1(NotificationName::PopoverShouldShow));
    });
}

void MenuActions::quit()
{
    // This ends the event loop; before the loop has started it has no effect.
    QCoreApplication::quit();
}
