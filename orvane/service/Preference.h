#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

class Preferences;

// The snapshot of the user's settings that the service receives with a check-in or a settings
// upload. The shell compares two snapshots' dictionaries to notice a change.
class Preference
{
public:
    // Every field absent.
    Preference() = default;
    // Every field from the settings store as it is now.
    explicit Preference(const Preferences &preferences);

    std::optional<QString> language;
    std::optional<QString> localStorage; // absent when no picture folder is stored
    std::optional<bool> localImagesEnabled;
    std::optional<bool> launchAtLogin;
    std::optional<bool> updateAuto;
    std::optional<bool> showIconInDock;
    std::optional<bool> randomWallpaper;
    std::optional<qint64> randomWallpaperFrequency;
    std::optional<bool> randomWallpaperFromMyLibrary;
    std::optional<bool> showStickyRandomWallpapers;
    std::optional<bool> setWallpaperForScreens;
    std::optional<bool> makeTheNotchDisappear;
    std::optional<bool> enableOnMacbookScreenOnly;

    // Exactly thirteen entries keyed by the field names; an absent field is an entry without a
    // value (an invalid QVariant). Values are QString, bool or qint64.
    QVariantMap toDictionary() const;
};
