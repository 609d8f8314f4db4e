/*
 * Keeps the notch card's fold locally, starting folded while the notch option is off. Each switch
 * flip is stored as an option and makes the pages services reapply the notch to the current
 * wallpapers.
 */
#include "NotchPreferencesModel.h"

#include "PagesServices.h"
#include "Preferences.h"

NotchPreferencesModel::NotchPreferencesModel(QObject *parent)
    : QObject(parent)
    , m_collapsed(!Preferences::shared()->isMakeTheNotchDisappear())
{
}

void NotchPreferencesModel::setCollapsed(bool collapsed)
{
    if (m_collapsed == collapsed)
        return;
    m_collapsed = collapsed;
    emit collapsedChanged();
}

void NotchPreferencesModel::switchMakeTheNotchDisappear(bool on)
{
    Preferences *prefs = Preferences::shared();
    // An unchanged value returns early, so a repeated or echoed switch neither re-stores the
    // option nor reapplies wallpapers.
    if (prefs->isMakeTheNotchDisappear() == on)
        return;
    prefs->setIsMakeTheNotchDisappear(on);
    // The fold follows the option: switching on unfolds, switching off folds.
    setCollapsed(!on);
    PagesServices::shared()->applyNotchToCurrentWallpapers();
}

void NotchPreferencesModel::switchEnableOnMacBookScreenOnly(bool on)
{
    Preferences *prefs = Preferences::shared();
    if (prefs->isEnableOnMacBookScreenOnly() == on)
        return;
    prefs->setIsEnableOnMacBookScreenOnly(on);
    PagesServices::shared()->applyNotchToCurrentWallpapers();
}
