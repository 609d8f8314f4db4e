#include "Preferences.h"

#include "AccessFileManager.h"
#include "AppPaths.h"
#include "DeviceTokenStore.h"
#include "Dispatch.h"
#include "FileManager.h"
#include "Localize.h"
#include "Logging.h"
#include "LoginItem.h"
#include "PictureFolderWatch.h"
#include "Shared.h"
#include "UID.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJSEngine>
#include <QSettings>
#include <QStandardPaths>

namespace {

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The settings file holds the device token when no keyring runs: it is made readable by its
// owner only before anything is written to it (later saves keep the mode of the existing file).
std::unique_ptr<QSettings> openPrivate(const QString &fileName)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    if (!file.exists()) {
        if (!file.open(QIODevice::WriteOnly, ownerOnly))
            qCWarning(lcModel) << "Cannot create the settings file" << fileName << file.errorString();
    } else if (file.permissions() & ~(ownerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)) {
        file.setPermissions(ownerOnly);
    }
    return std::make_unique<QSettings>(fileName, QSettings::IniFormat);
}

QString subfolder(const QString &folder, const char *name)
{
    return QDir::cleanPath(folder + u'/' + QLatin1String(name));
}

} // namespace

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
    , m_settings(openPrivate(settingsFile))
    , m_defaultLanguage(Localize::currentLanguage())
{
    m_tokens = new DeviceTokenStore({[this] { return read(deviceTokenKey).toString(); },
                                     [this](const QString &token) { write(deviceTokenKey, token); }},
                                    this);
    connect(m_tokens, &DeviceTokenStore::tokenChanged, this, &Preferences::deviceTokenChanged);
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
    QFile::setPermissions(m_settings->fileName(), ownerOnly);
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
    return m_tokens->token();
}

void Preferences::setDeviceToken(const QString &value)
{
    m_tokens->setToken(value); // notifies through tokenChanged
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
    if (m_folderInForce)
        return *m_folderInForce;
    const QVariant v = read(desktopImageDirectoryKey);
    return v.isValid() ? v.toString() : QString();
}

QString Preferences::desktopImageThumbDirectory() const
{
    if (m_folderInForce)
        return subfolder(*m_folderInForce, ".thumb");
    const QVariant v = read(desktopImageThumbDirectoryKey);
    return v.isValid() ? v.toString() : QString();
}

QString Preferences::desktopImageNotchDirectory() const
{
    if (m_folderInForce)
        return subfolder(*m_folderInForce, ".notch");
    const QVariant v = read(desktopImageNotchDirectoryKey);
    return v.isValid() ? v.toString() : QString();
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

Preferences::Folders Preferences::folders() const
{
    return {desktopImageDirectory(), desktopImageThumbDirectory(), desktopImageNotchDirectory()};
}

void Preferences::announceFolders(const Folders &before)
{
    const Folders now = folders();
    if (now.folder != before.folder)
        emit desktopImageDirectoryChanged();
    if (now.thumb != before.thumb)
        emit desktopImageThumbDirectoryChanged();
    if (now.notch != before.notch)
        emit desktopImageNotchDirectoryChanged();
}

bool Preferences::makePictureFolders(const QString &folder)
{
    for (const QString &f : {folder, subfolder(folder, ".thumb"), subfolder(folder, ".notch")}) {
        FileError error;
        if (!FileManager::createDirectoryIfNeeded(f, true, &error)) {
            qCWarning(lcModel).noquote() << "Cannot make the picture folder" << f << "-" << error.message;
            return false;
        }
        // Thumbnails, variants and downloads are written there: a folder that can only be read
        // would fail them all without a word.
        if (!FileManager::isWritableDirectory(f, &error)) {
            qCWarning(lcModel).noquote() << "Cannot write in the picture folder" << f << "-" << error.message;
            return false;
        }
    }
    return true;
}

void Preferences::storeFolders(const QString &folder)
{
    const Folders before = folders();
    m_folderInForce.reset();
    m_unusableDesktopImageDirectory.clear();
    write(desktopImageDirectoryKey, folder);
    write(desktopImageThumbDirectoryKey, subfolder(folder, ".thumb"));
    write(desktopImageNotchDirectoryKey, subfolder(folder, ".notch"));
    announceFolders(before);
}

QString Preferences::defaultDesktopImageDirectory()
{
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty())
        pictures = FileManager::realHomeDirectory() + u"/Pictures";
    return QDir::cleanPath(pictures + u"/Orvane");
}

bool Preferences::createDesktopImageDirectories(const QString &path)
{
    if (!makePictureFolders(path))
        return false;
    const Folders before = folders();
    write(desktopImageThumbDirectoryKey, subfolder(path, ".thumb"));
    write(desktopImageNotchDirectoryKey, subfolder(path, ".notch"));
    announceFolders(before);
    return true;
}

void Preferences::resetDesktopImageDirectory()
{
    const QString folder = defaultDesktopImageDirectory();
    makePictureFolders(folder); // the default is used even when it cannot be made yet
    storeFolders(folder);
}

bool Preferences::setDesktopImageDirectory(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
        qCWarning(lcModel).noquote() << "Not an absolute folder path:" << path;
        return false;
    }
    const QString folder = QDir::cleanPath(path);
    if (m_watch)
        m_watch->stop();
    const bool made = makePictureFolders(folder);
    if (made)
        storeFolders(folder);
    if (m_watch)
        m_watch->start(); // on the new folder, or again on the old one
    return made;
}

void Preferences::startFolderSettings()
{
    const QString stored = read(desktopImageDirectoryKey).toString();
    if (stored.isEmpty()) {
        resetDesktopImageDirectory();
        return;
    }
    AccessFileManager::shared(); // remembers the folders chosen earlier before one is tested
    if (AccessFileManager::isDirectoryListable(stored) && createDesktopImageDirectories(stored)) {
        qCDebug(lcModel) << "isAccessingOfDirectory true";
        return;
    }
    // An unmounted disk at login, or a folder that can be read but not written, must not make
    // the user's choice go away: use the default folder for this run and try the stored one
    // again at the next start.
    qCDebug(lcModel) << "isAccessingOfDirectory false";
    qCWarning(lcModel).noquote() << "The picture folder" << stored << "cannot be used; this run uses the default folder";
    m_unusableDesktopImageDirectory = stored;
    const QString fallback = defaultDesktopImageDirectory();
    makePictureFolders(fallback);
    const Folders before = folders();
    m_folderInForce = fallback;
    announceFolders(before);
}

void Preferences::startLoginItem()
{
    qCDebug(lcModel).noquote() << "isLaunchAtLogin" << (isLaunchAtLogin() ? "true" : "false");
    LoginItem *item = LoginItem::shared();
    if (!isLaunchAtLogin() || item->enabled())
        return;
    item->setEnabled(true);
    Dispatch::after(10'000, this, [this] { setIsLaunchAtLogin(LoginItem::shared()->enabled()); });
}

void Preferences::start(int tokenWaitMs, TokenWait wait)
{
    if (m_started)
        return;
    m_started = true;
    if (deviceId().isNull())
        setDeviceId(UID::makeDeviceIdentifier(UID::platformSerialNumber()));
    if (randomWallpaperFrequency() == -1)
        setRandomWallpaperFrequency(1);
    startFolderSettings();
    startLoginItem();
    if (wait == TokenWait::Block) {
        m_tokens->load(tokenWaitMs);
        return;
    }
    connect(m_tokens, &DeviceTokenStore::loaded, this, [this] {
        if (!m_tokenWaitOver)
            emit deviceTokenSettled();
    });
    m_tokens->load(0);
    if (!m_tokens->isLoading())
        return;
    Dispatch::after(tokenWaitMs, this, [this] {
        if (isDeviceTokenSettled())
            return;
        qCDebug(lcModel) << "The keyring has not answered yet; the device token follows when it does";
        m_tokenWaitOver = true;
        emit deviceTokenSettled();
    });
}

bool Preferences::isDeviceTokenSettled() const
{
    return m_tokenWaitOver || !m_tokens->isLoading();
}
