#include "NotchPreferencesViewModel.h"

#include "DesktopImageManager.h"
#include "Preferences.h"
#include "RoutedPageState.h"
#include "Router.h"

NotchPreferencesViewModel::NotchPreferencesViewModel(QObject *parent)
    : QObject(parent)
    , m_page(RoutedPageState::forPage(Router::preferences(), this))
    , m_collapsed(m_page->collapsed(QStringLiteral("notch"), !Preferences::shared()->isMakeTheNotchDisappear()))
{
}

void NotchPreferencesViewModel::setCollapsed(bool collapsed)
{
    if (m_collapsed == collapsed)
        return;
    m_collapsed = collapsed;
    if (m_page)
        m_page->setCollapsed(QStringLiteral("notch"), collapsed);
    emit collapsedChanged();
}

void NotchPreferencesViewModel::switchMakeTheNotchDisappear(bool on)
{
    Preferences *prefs = Preferences::shared();
    if (prefs->isMakeTheNotchDisappear() == on)
        return;
    prefs->setIsMakeTheNotchDisappear(on);
    setCollapsed(!on);
    DesktopImageManager::shared()->applyNotchToCurrentWallpapers();
}

void NotchPreferencesViewModel::switchEnableOnMacBookScreenOnly(bool on)
{
    Preferences *prefs = Preferences::shared();
    if (prefs->isEnableOnMacBookScreenOnly() == on)
        return;
    prefs->setIsEnableOnMacBookScreenOnly(on);
    DesktopImageManager::shared()->applyNotchToCurrentWallpapers();
}
