/*
 * Converts device-mutation variables between three forms: a dictionary read with strict type
 * checks, the JSON variables object sent with a request, and the declaration list the document
 * writer prints. toJson and declarations name the same twelve keys in the same order, so the two
 * must be edited together. Each reader helper returns none rather than coercing a value of another
 * QVariant type. fromDictionary builds the struct with designated initializers, so any field it
 * does not name stays empty.
 */
#include "DeviceMutationVariables.h"

QJsonObject DeviceMutationVariables::toJson() const
{
    using GraphQLEncoding::encode;
    // Every key is written even when empty, so the service sees null rather than a missing
    // variable.
    return {
        {QStringLiteral("uid"), encode(uid)},
        {QStringLiteral("appVer"), encode(appVer)},
        {QStringLiteral("appBuild"), encode(appBuild)},
        {QStringLiteral("deviceModel"), encode(deviceModel)},
        {QStringLiteral("osName"), encode(osName)},
        {QStringLiteral("osVer"), encode(osVer)},
        {QStringLiteral("lang"), encode(lang)},
        {QStringLiteral("prefLang"), encode(prefLang)},
        {QStringLiteral("screens"), encode(screens)},
        {QStringLiteral("distr"), encode(distr)},
        {QStringLiteral("apnsToken"), encode(apnsToken)},
        {QStringLiteral("preferences"), encode(preferences)},
    };
}

GraphQLVariables DeviceMutationVariables::declarations()
{
    // These strings go verbatim into the document's variable declarations, so "Float" for appBuild
    // pairs with the double member and "Int" for distr with the qint64 one.
    return {
        {QStringLiteral("uid"), QStringLiteral("String")},
        {QStringLiteral("appVer"), QStringLiteral("String")},
        {QStringLiteral("appBuild"), QStringLiteral("Float")},
        {QStringLiteral("deviceModel"), QStringLiteral("String")},
        {QStringLiteral("osName"), QStringLiteral("String")},
        {QStringLiteral("osVer"), QStringLiteral("String")},
        {QStringLiteral("lang"), QStringLiteral("String")},
        {QStringLiteral("prefLang"), QStringLiteral("String")},
        {QStringLiteral("screens"), QStringLiteral("[String]")},
        {QStringLiteral("distr"), QStringLiteral("Int")},
        {QStringLiteral("apnsToken"), QStringLiteral("String")},
        {QStringLiteral("preferences"), QStringLiteral("PreferencesInput")},
    };
}

namespace {

std::optional<QString> text(const QVariant &v)
{
    return v.typeId() == QMetaType::QString ? std::optional<QString>(v.toString()) : std::nullopt;
}

std::optional<double> floating(const QVariant &v)
{
    return v.typeId() == QMetaType::Double ? std::optional<double>(v.toDouble()) : std::nullopt;
}

std::optional<qint64> wholeNumber(const QVariant &v)
{
    // Both integer widths count, so an entry stored as a plain int such as 3 gives 3, while a
    // double such as 3.0 gives none.
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return v.toLongLong();
    return std::nullopt;
}

std::optional<bool> flag(const QVariant &v)
{
    return v.typeId() == QMetaType::Bool ? std::optional<bool>(v.toBool()) : std::nullopt;
}

std::optional<GraphQLStringList> texts(const QVariant &v)
{
    GraphQLStringList out;
    // A QStringList cannot hold nulls, so each of its elements becomes a present text.
    if (v.typeId() == QMetaType::QStringList) {
        for (const QString &s : v.toStringList())
            out.append(s);
        return out;
    }
    if (v.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    // A mixed list like ["a", null] gives {"a", none}, but one element of any other type, as in
    // ["a", 1], rejects the whole list rather than dropping that element.
    for (const QVariant &element : v.toList()) {
        if (element.typeId() == QMetaType::QString)
            out.append(element.toString());
        else if (!element.isValid() || element.typeId() == QMetaType::Nullptr)
            out.append(std::nullopt);
        else
            return std::nullopt;
    }
    return out;
}

// Uses the same strict readers as the top level; randomWallpaperFrequency is the one whole-number
// setting, and the rest are texts or flags.
PreferencesInput preferencesInput(const QVariantMap &p)
{
    auto at = [&p](const char *key) { return p.value(QLatin1String(key)); };
    return {
        .enableOnMacbookScreenOnly = flag(at("enableOnMacbookScreenOnly")),
        .language = text(at("language")),
        .launchAtLogin = flag(at("launchAtLogin")),
        .localImagesEnabled = flag(at("localImagesEnabled")),
        .localStorage = text(at("localStorage")),
        .makeTheNotchDisappear = flag(at("makeTheNotchDisappear")),
        .randomWallpaper = flag(at("randomWallpaper")),
        .randomWallpaperFrequency = wholeNumber(at("randomWallpaperFrequency")),
        .randomWallpaperFromMyLibrary = flag(at("randomWallpaperFromMyLibrary")),
        .setWallpaperForScreens = flag(at("setWallpaperForScreens")),
        .showIconInDock = flag(at("showIconInDock")),
        .showStickyRandomWallpapers = flag(at("showStickyRandomWallpapers")),
        .updateAuto = flag(at("updateAuto")),
    };
}

} // namespace

DeviceMutationVariables DeviceMutationVariables::fromDictionary(const QVariantMap &d)
{
    auto at = [&d](const char *key) { return d.value(QLatin1String(key)); };
    // Held in a variable because its type is tested before it is converted with toMap.
    const QVariant preferences = at("preferences");
    return {
        .uid = text(at("uid")),
        .appVer = text(at("appVer")),
        .appBuild = floating(at("appBuild")),
        .deviceModel = text(at("deviceModel")),
        .osName = text(at("osName")),
        .osVer = text(at("osVer")),
        .lang = text(at("lang")),
        .prefLang = text(at("prefLang")),
        .screens = texts(at("screens")),
        .distr = wholeNumber(at("distr")),
        .apnsToken = text(at("apnsToken")),
        .preferences = preferences.typeId() == QMetaType::QVariantMap
                           ? std::optional<PreferencesInput>(preferencesInput(preferences.toMap()))
                           : std::nullopt,
    };
}
