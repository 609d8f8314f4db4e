/*
 * Copies the settings store into optional fields and flattens them into a dictionary for the
 * service. Every field except localStorage is set from one getter of the store. localStorage is
 * set only when the stored picture folder is not a null string. valueOf turns each absent field
 * into an invalid QVariant.
 */
#include "Preference.h"

#include "Preferences.h"

namespace {
template <typename T>
QVariant valueOf(const std::optional<T> &field)
{
    // An absent field gives an invalid QVariant. Two such values compare equal, so an unchanged
    // absent field does not make two dictionaries differ.
    return field ? QVariant::fromValue(*field) : QVariant();
}
} // namespace

// Each field is filled from its own getter, so the snapshot reflects the store at the moment of
// construction.
Preference::Preference(const Preferences &p)
    : language(p.currentLanguage())
    , localImagesEnabled(p.isImportImageFromDesktopImageDirectory())
    , launchAtLogin(p.isLaunchAtLogin())
    , updateAuto(p.isUpdatesAutomatically())
    , showIconInDock(p.isShowIconInDock())
    , randomWallpaper(p.isRandomWallpaper())
    , randomWallpaperFrequency(p.randomWallpaperFrequency())
    , randomWallpaperFromMyLibrary(p.isRandomWallpaperFromLocal())
    , showStickyRandomWallpapers(p.isShowStickyRandomWallpapers())
    , setWallpaperForScreens(p.isSetWallpaperForScreens())
    , makeTheNotchDisappear(p.isMakeTheNotchDisappear())
    , enableOnMacbookScreenOnly(p.isEnableOnMacBookScreenOnly())
{
    const QString folder = p.desktopImageDirectory();
    // Only a null string leaves the folder absent. An empty but non-null string is still stored as
    // present.
    if (!folder.isNull())
        localStorage = folder;
}

QVariantMap Preference::toDictionary() const
{
    // The keys follow the field names, so "enableOnMacbookScreenOnly" keeps the field's spelling
    // rather than the getter's.
    return {
        {QStringLiteral("language"), valueOf(language)},
        {QStringLiteral("localStorage"), valueOf(localStorage)},
        {QStringLiteral("localImagesEnabled"), valueOf(localImagesEnabled)},
        {QStringLiteral("launchAtLogin"), valueOf(launchAtLogin)},
        {QStringLiteral("updateAuto"), valueOf(updateAuto)},
        {QStringLiteral("showIconInDock"), valueOf(showIconInDock)},
        {QStringLiteral("randomWallpaper"), valueOf(randomWallpaper)},
        {QStringLiteral("randomWallpaperFrequency"), valueOf(randomWallpaperFrequency)},
        {QStringLiteral("randomWallpaperFromMyLibrary"), valueOf(randomWallpaperFromMyLibrary)},
        {QStringLiteral("showStickyRandomWallpapers"), valueOf(showStickyRandomWallpapers)},
        {QStringLiteral("setWallpaperForScreens"), valueOf(setWallpaperForScreens)},
        {QStringLiteral("makeTheNotchDisappear"), valueOf(makeTheNotchDisappear)},
        {QStringLiteral("enableOnMacbookScreenOnly"), valueOf(enableOnMacbookScreenOnly)},
    };
}
