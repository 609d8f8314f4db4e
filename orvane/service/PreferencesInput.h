#pragma once

#include "InputField.h"

#include <QJsonObject>
#include <QString>

// The settings snapshot sent to the service. Fields in ascending order of their names; each is
// not given (left out), given as none (null) or given a value. The first key keeps the service's
// spelling "enableOnMacbookScreenOnly".
struct PreferencesInput
{
    InputField<bool> enableOnMacbookScreenOnly{};
    InputField<QString> language{};
    InputField<bool> launchAtLogin{};
    InputField<bool> localImagesEnabled{};
    InputField<QString> localStorage{};
    InputField<bool> makeTheNotchDisappear{};
    InputField<bool> randomWallpaper{};
    InputField<qint64> randomWallpaperFrequency{};
    InputField<bool> randomWallpaperFromMyLibrary{};
    InputField<bool> setWallpaperForScreens{};
    InputField<bool> showIconInDock{};
    InputField<bool> showStickyRandomWallpapers{};
    InputField<bool> updateAuto{};

    // The JSON object sent: one member per field that was given.
    QJsonObject graphQLMap() const;
};
