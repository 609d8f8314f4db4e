/*
 * Keeps the settings page's route-bound state and runs the bottom bar's two actions, each logged
 * as an analytics event.
 */
#include "PreferencesViewModel.h"

#include "Analytics.h"
#include "ExternalOpener.h"
#include "PagesServices.h"
#include "Router.h"
#include "ServiceAddress.h"

PreferencesViewModel::PreferencesViewModel(QObject *parent)
    : QObject(parent)
    , m_pageState(RoutedPageState::forPage(Router::preferences(), this))
{
}

void PreferencesViewModel::quit()
{
    // Logged before the call below, which ends the application.
    Analytics::logEvent(QStringLiteral("quit_app"));
    PagesServices::shared()->quit();
}

void PreferencesViewModel::openAboutUs()
{
    ExternalOpener::shared()->openWebAddress(ServiceAddress::siteLink(QStringLiteral("aboutus")));
    Analytics::logEvent(QStringLiteral("open_about_us"));
}
