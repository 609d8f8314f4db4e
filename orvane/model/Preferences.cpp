#include "Preferences.h"

#include "AppPaths.h"
#include "Shared.h"

#include <QFile>
#include <QJSEngine>
#include <QSettings>

Preferences *Preferences::shared()
{
    return Shared<Preferences>::instance([] { return std::make_unique<Preferences>(AppPaths::settingsFile()); });
}

Preferences *Preferences::create(QQmlEngine *, QJSEngine *)
{
    Preferences *p = shared();
    QJSEngine::setObjectOwnership(p, QJSEngine::CppOwnership);
    return p;
}

Preferences::Preferences(const QString &settingsFile, QObject *parent)
    : QObject(parent)
    , m_settings(std::make_unique<QSettings>(settingsFile, QSettings::IniFormat))
    , m_defaultLanguage(QStringLiteral("en"))
{
}

Preferences::~Preferences() = default;

QVariant Preferences::read(const char *key) const
{
    return m_settings->value(QLatin1String(key));
}

bool Preferences::write(const char *key, const QVariant &value)
{
    const QString k = QLatin1String(key);
    const QVariant old = m_settings->value(k);
    if (!value.isValid() || (value.typeId() == QMetaType::QString && value.toString().isNull())) {
        if (!m_settings->contains(k))
            return false;
        m_settings->remove(k);
    } else {
        if (old.isValid() && old == value)
            return false;
        m_settings->setValue(k, value);
    }
    m_settings->sync();
    QFile::setPermissions(m_settings->fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool Preferences::contains(const char *key) const
{
    return m_settings->contains(QLatin1String(key));
}

void Preferences::remove(const char *key)
{
    write(key, QVariant());
}

void Preferences::sync()
{
    m_settings->sync();
}

QString Preferences::fileName() const
{
    return m_settings->fileName();
}

bool Preferences::isFirstLaunch() const
{
    const QVariant v = read(isFirstLaunchKey);
    return v.isValid() ? v.toBool() : true;
}

void Preferences::setIsFirstLaunch(bool value)
{
    if (write(isFirstLaunchKey, value))
        emit isFirstLaunchChanged();
}

bool Preferences::isGetStarted() const
{
    const QVariant v = read(isGetStartedKey);
    return v.isValid() ? v.toBool() : false;
}

void Preferences::setIsGetStarted(bool value)
{
    if (write(isGetStartedKey, value))
        emit isGetStartedChanged();
}

bool Preferences::isLaunchSilently() const
{
    const QVariant v = read(isLaunchSilentlyKey);
    return v.isValid() ? v.toBool() : false;
}

void Preferences::setIsLaunchSilently(bool value)
{
    if (write(isLaunchSilentlyKey, value))
        emit isLaunchSilentlyChanged();
}

QString Preferences::deviceId() const
{
    const QVariant v = read(deviceIdKey);
    return v.isValid() ? v.toString() : QString();
}

void Preferences::setDeviceId(const QString &value)
{
    if (write(deviceIdKey, value))
        emit deviceIdChanged();
}

QString Preferences::deviceToken() const
{
    const QVariant v = read(deviceTokenKey);
    return v.isValid() ? v.toString() : QString();
}

void Preferences::setDeviceToken(const QString &value)
{
    if (write(deviceTokenKey, value))
        emit deviceTokenChanged();
}

QString Preferences::apnsToken() const
{
    const QVariant v = read(apnsTokenKey);
    return v.isValid() ? v.toString() : QString();
}

void Preferences::setApnsToken(const QString &value)
{
    if (write(apnsTokenKey, value))
        emit apnsTokenChanged();
}

QString Preferences::currentLanguage() const
{
    const QVariant v = read(currentLanguageKey);
    return v.isValid() ? v.toString() : m_defaultLanguage;
}

void Preferences::setCurrentLanguage(const QString &value)
{
    if (write(currentLanguageKey, value))
        emit currentLanguageChanged();
}

QString Preferences::desktopImageDirectory() const
{
    const QVariant v = read(desktopImageDirectoryKey);
    return v.isValid() ? v.toString() : QString();
}

void Preferences::setDesktopImageDirectory(const QString &value)
{
    if (write(desktopImageDirectoryKey, value))
        emit desktopImageDirectoryChanged();
}

QString Preferences::desktopImageThumbDirectory() const
{
    const QVariant v = read(desktopImageThumbDirectoryKey);
    return v.isValid() ? v.toString() : QString();
}

void Preferences::setDesktopImageThumbDirectory(const QString &value)
{
    if (write(desktopImageThumbDirectoryKey, value))
        emit desktopImageThumbDirectoryChanged();
}

QString Preferences::desktopImageNotchDirectory() const
{
    const QVariant v = read(desktopImageNotchDirectoryKey);
    return v.isValid() ? v.toString() : QString();
}

void Preferences::setDesktopImageNotchDirectory(const QString &value)
{
    if (write(desktopImageNotchDirectoryKey, value))
        emit desktopImageNotchDirectoryChanged();
}

bool Preferences::isImportImageFromDesktopImageDirectory() const
{
    const QVariant v = read(isImportImageFromDesktopImageDirectoryKey);
    return v.isValid() ? v.toBool() : true;
}

void Preferences::setIsImportImageFromDesktopImageDirectory(bool value)
{
    if (write(isImportImageFromDesktopImageDirectoryKey, value))
        emit isImportImageFromDesktopImageDirectoryChanged();
}

bool Preferences::isLaunchAtLogin() const
{
    const QVariant v = read(isLaunchAtLoginKey);
    return v.isValid() ? v.toBool() : true;
}

void Preferences::setIsLaunchAtLogin(bool value)
{
    if (write(isLaunchAtLoginKey, value))
        emit isLaunchAtLoginChanged();
}

bool Preferences::isUpdatesAutomatically() const
{
    const QVariant v = read(isUpdatesAutomaticallyKey);
    return v.isValid() ? v.toBool() : true;
}

void Preferences::setIsUpdatesAutomatically(bool value)
{
    if (write(isUpdatesAutomaticallyKey, value))
        emit isUpdatesAutomaticallyChanged();
}

bool Preferences::isShowIconInDock() const
{
    const QVariant v = read(isShowIconInDockKey);
    return v.isValid() ? v.toBool() : false;
}

void Preferences::setIsShowIconInDock(bool value)
{
    if (write(isShowIconInDockKey, value))
        emit isShowIconInDockChanged();
}

bool Preferences::isRandomWallpaper() const
{
    const QVariant v = read(isRandomWallpaperKey);
    return v.isValid() ? v.toBool() : false;
}

void Preferences::setIsRandomWallpaper(bool value)
{
    if (write(isRandomWallpaperKey, value))
        emit isRandomWallpaperChanged();
}

qint64 Preferences::randomWallpaperFrequency() const
{
    const QVariant v = read(randomWallpaperFrequencyKey);
    return v.isValid() ? v.toLongLong() : -1;
}

void Preferences::setRandomWallpaperFrequency(qint64 value)
{
    if (write(randomWallpaperFrequencyKey, value))
        emit randomWallpaperFrequencyChanged();
}

bool Preferences::isRandomWallpaperFromLocal() const
{
    const QVariant v = read(isRandomWallpaperFromLocalKey);
    return v.isValid() ? v.toBool() : false;
}

void Preferences::setIsRandomWallpaperFromLocal(bool value)
{
    if (write(isRandomWallpaperFromLocalKey, value))
        emit isRandomWallpaperFromLocalChanged();
}

bool Preferences::isShowStickyRandomWallpapers() const
{
    const QVariant v = read(isShowStickyRandomWallpapersKey);
    return v.isValid() ? v.toBool() : true;
}

void Preferences::setIsShowStickyRandomWallpapers(bool value)
{
    if (write(isShowStickyRandomWallpapersKey, value))
        emit isShowStickyRandomWallpapersChanged();
}

bool Preferences::isMakeTheNotchDisappear() const
{
    const QVariant v = read(isMakeTheNotchDisappearKey);
    return v.isValid() ? v.toBool() : false;
}

void Preferences::setIsMakeTheNotchDisappear(bool value)
{
    if (write(isMakeTheNotchDisappearKey, value))
        emit isMakeTheNotchDisappearChanged();
}

bool Preferences::isEnableOnMacBookScreenOnly() const
{
    const QVariant v = read(isEnableOnMacBookScreenOnlyKey);
    return v.isValid() ? v.toBool() : true;
}

void Preferences::setIsEnableOnMacBookScreenOnly(bool value)
{
    if (write(isEnableOnMacBookScreenOnlyKey, value))
        emit isEnableOnMacBookScreenOnlyChanged();
}

bool Preferences::isSetWallpaperForScreens() const
{
    const QVariant v = read(isSetWallpaperForScreensKey);
    return v.isValid() ? v.toBool() : false;
}

void Preferences::setIsSetWallpaperForScreens(bool value)
{
    if (write(isSetWallpaperForScreensKey, value))
        emit isSetWallpaperForScreensChanged();
}

qint64 Preferences::lastRandomSetAt() const
{
    const QVariant v = read(lastRandomSetAtKey);
    return v.isValid() ? v.toLongLong() : 0;
}

void Preferences::setLastRandomSetAt(qint64 value)
{
    if (write(lastRandomSetAtKey, value))
        emit lastRandomSetAtChanged();
}

qint64 Preferences::showMoreRandomWallpaperFirstEventAt() const
{
    const QVariant v = read(showMoreRandomWallpaperFirstEventAtKey);
    return v.isValid() ? v.toLongLong() : 0;
}

void Preferences::setShowMoreRandomWallpaperFirstEventAt(qint64 value)
{
    if (write(showMoreRandomWallpaperFirstEventAtKey, value))
        emit showMoreRandomWallpaperFirstEventAtChanged();
}

QString Preferences::apiEndpoint() const
{
    const QVariant v = read(apiEndpointKey);
    return v.isValid() ? v.toString() : QString();
}

void Preferences::setApiEndpoint(const QString &value)
{
    if (write(apiEndpointKey, value))
        emit apiEndpointChanged();
}

QString Preferences::apiUpdateFeedUrl() const
{
    const QVariant v = read(apiUpdateFeedUrlKey);
    return v.isValid() ? v.toString() : QString();
}

void Preferences::setApiUpdateFeedUrl(const QString &value)
{
    if (write(apiUpdateFeedUrlKey, value))
        emit apiUpdateFeedUrlChanged();
}
