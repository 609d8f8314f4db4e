/*
 * Turns the settings snapshot into the JSON object of a GraphQL input, one member per field, with
 * each key in the service's spelling. Every field goes through GraphQLEncoding::insert, which
 * leaves out a field that was not given.
 */
#include "PreferencesInput.h"

#include "GraphQLEncoding.h"

QJsonObject PreferencesInput::graphQLMap() const
{
    using GraphQLEncoding::insert;
    QJsonObject o;
    insert(o, QStringLiteral("enableOnMacbookScreenOnly"), enableOnMacbookScreenOnly);
    insert(o, QStringLiteral("language"), language);
    insert(o, QStringLiteral("launchAtLogin"), launchAtLogin);
    insert(o, QStringLiteral("localImagesEnabled"), localImagesEnabled);
    insert(o, QStringLiteral("localStorage"), localStorage);
    insert(o, QStringLiteral("makeTheNotchDisappear"), makeTheNotchDisappear);
    insert(o, QStringLiteral("randomWallpaper"), randomWallpaper);
    // randomWallpaperFrequency is the only integer field (qint64). Every other field is a bool or
    // a QString.
    insert(o, QStringLiteral("randomWallpaperFrequency"), randomWallpaperFrequency);
    insert(o, QStringLiteral("randomWallpaperFromMyLibrary"), randomWallpaperFromMyLibrary);
    insert(o, QStringLiteral("setWallpaperForScreens"), setWallpaperForScreens);
    insert(o, QStringLiteral("showIconInDock"), showIconInDock);
    insert(o, QStringLiteral("showStickyRandomWallpapers"), showStickyRandomWallpapers);
    insert(o, QStringLiteral("updateAuto"), updateAuto);
    return o;
}
