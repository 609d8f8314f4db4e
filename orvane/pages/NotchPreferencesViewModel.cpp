/*
 * Builds the notch card on the folding base. The title option goes through switchTitle so its fold
 * animates, while the screen-only option is written directly. Either change asks the desktop image
 * manager to reapply wallpapers.
 */
#include "NotchPreferencesViewModel.h"

#include "DesktopImageManager.h"
#include "Preferences.h"

NotchPreferencesViewModel::NotchPreferencesViewModel(QObject *parent)
    : FoldingCardViewModel(QStringLiteral("notch"),
                           {&Preferences::isMakeTheNotchDisappear, &Preferences::setIsMakeTheNotchDisappear,
                            &Preferences::isMakeTheNotchDisappearChanged},
                           parent)
{
}

void NotchPreferencesViewModel::switchMakeTheNotchDisappear(bool on)
{
    // An unchanged value returns early, so no write and no wallpaper reapplication happen.
    if (isTitleOn() == on)
        return;
    switchTitle(on);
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
