/*
 * Turns the shared update service's three flags into one header state, with its text key and
 * underline, and forwards the service's change signal so the QML properties rebind. A tap on the
 * check button closes the popover and asks the service to check for updates unless a check is
 * already running with nothing waiting to install; the event is logged either way. The static
 * helpers take plain values, so the mapping can be checked without the service.
 */
#include "PreferencesHeaderViewModel.h"

#include "Analytics.h"
#include "AppNotificationCenter.h"
#include "Env.h"
#include "PagesServices.h"

PreferencesHeaderViewModel::PreferencesHeaderViewModel(QObject *parent)
    : QObject(parent)
{
    // All three update properties notify on this one signal, so each change from the service makes
    // QML read the flags again.
    connect(PagesServices::shared(), &PagesServices::updateStateChanged, this,
            &PreferencesHeaderViewModel::updateStateChanged);
}

QString PreferencesHeaderViewModel::version() const
{
    return Env::shared()->appVersion;
}

PreferencesHeaderViewModel::UpdateState PreferencesHeaderViewModel::updateState() const
{
    const PagesServices *services = PagesServices::shared();
    return stateFor(services->isUpdateAvailable(), services->isWillInstallUpdateOnQuit(),
                    services->isUpdateSessionInProgress());
}

PreferencesHeaderViewModel::UpdateState PreferencesHeaderViewModel::stateFor(bool isUpdateAvailable,
                                                                     bool isWillInstallUpdateOnQuit,
                                                                     bool isInProgress)
{
    // Order settles overlaps: available, waiting and checking all true gives
    // WillInstallUpdateOnQuit; available and checking alone gives CheckingUpdate.
    if (!isUpdateAvailable)
        return UpdateState::None;
    if (isWillInstallUpdateOnQuit)
        return UpdateState::WillInstallUpdateOnQuit;
    if (isInProgress)
        return UpdateState::CheckingUpdate;
    return UpdateState::NewVersion;
}

QString PreferencesHeaderViewModel::keyOf(UpdateState state)
{
    switch (state) {
    case UpdateState::None:
        return {};
    case UpdateState::WillInstallUpdateOnQuit:
        return QStringLiteral("ui.will_install_update_on_quit");
    case UpdateState::CheckingUpdate:
        return QStringLiteral("ui.checking_update");
    case UpdateState::NewVersion:
        return QStringLiteral("ui.new_version");
    }
    return {};
}

bool PreferencesHeaderViewModel::isUnderlined(UpdateState state)
{
    return state == UpdateState::WillInstallUpdateOnQuit || state == UpdateState::NewVersion;
}

void PreferencesHeaderViewModel::checkForUpdatesTapped()
{
    PagesServices *services = PagesServices::shared();
    if (!services->isUpdateSessionInProgress() || services->isWillInstallUpdateOnQuit()) {
        AppNotificationCenter::shared()->post(QString::fromLatin1(NotificationName::PopoverShouldClose));
        services->checkForUpdates();
    }
    Analytics::logEvent(QStringLiteral("check_for_updates"));
}
