#pragma once

#include "SettingsFile.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class DeviceTokenStore;
class PictureFolderWatch;
class QQmlEngine;
class QJSEngine;

// The application's one settings store. Every setting is kept in the settings file (mode 0600) under
// a fixed key; reading answers the stored value or the setting's default when the key holds
// nothing, and writing stores at once. A text setting that holds nothing reads as a null QString,
// and writing a null QString removes the key. Each accessor below names its key and its default;
// a property notifies only when a write changed what the file holds, so views bind to them directly.
// The device token is the exception: it lives in the keyring when one answers (see
// DeviceTokenStore). The three picture-folder settings change together, only through the folder
// operations below.
class Preferences : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isFirstLaunch READ isFirstLaunch WRITE setIsFirstLaunch NOTIFY isFirstLaunchChanged)
    Q_PROPERTY(bool isGetStarted READ isGetStarted WRITE setIsGetStarted NOTIFY isGetStartedChanged)
    Q_PROPERTY(bool isLaunchSilently READ isLaunchSilently WRITE setIsLaunchSilently NOTIFY isLaunchSilentlyChanged)
    Q_PROPERTY(QString deviceId READ deviceId WRITE setDeviceId NOTIFY deviceIdChanged)
    Q_PROPERTY(QString deviceToken READ deviceToken WRITE setDeviceToken NOTIFY deviceTokenChanged)
    Q_PROPERTY(QString apnsToken READ apnsToken WRITE setApnsToken NOTIFY apnsTokenChanged)
    Q_PROPERTY(QString currentLanguage READ currentLanguage WRITE setCurrentLanguage NOTIFY currentLanguageChanged)
    Q_PROPERTY(QString desktopImageDirectory READ desktopImageDirectory NOTIFY desktopImageDirectoryChanged)
    Q_PROPERTY(QString desktopImageThumbDirectory READ desktopImageThumbDirectory NOTIFY desktopImageThumbDirectoryChanged)
    Q_PROPERTY(QString desktopImageNotchDirectory READ desktopImageNotchDirectory NOTIFY desktopImageNotchDirectoryChanged)
    Q_PROPERTY(bool isImportImageFromDesktopImageDirectory READ isImportImageFromDesktopImageDirectory WRITE setIsImportImageFromDesktopImageDirectory NOTIFY isImportImageFromDesktopImageDirectoryChanged)
    Q_PROPERTY(bool isLaunchAtLogin READ isLaunchAtLogin WRITE setIsLaunchAtLogin NOTIFY isLaunchAtLoginChanged)
    Q_PROPERTY(bool isUpdatesAutomatically READ isUpdatesAutomatically WRITE setIsUpdatesAutomatically NOTIFY isUpdatesAutomaticallyChanged)
    Q_PROPERTY(bool isShowIconInDock READ isShowIconInDock WRITE setIsShowIconInDock NOTIFY isShowIconInDockChanged)
    Q_PROPERTY(bool isRandomWallpaper READ isRandomWallpaper WRITE setIsRandomWallpaper NOTIFY isRandomWallpaperChanged)
    Q_PROPERTY(qint64 randomWallpaperFrequency READ randomWallpaperFrequency WRITE setRandomWallpaperFrequency NOTIFY randomWallpaperFrequencyChanged)
    Q_PROPERTY(bool isRandomWallpaperFromLocal READ isRandomWallpaperFromLocal WRITE setIsRandomWallpaperFromLocal NOTIFY isRandomWallpaperFromLocalChanged)
    Q_PROPERTY(bool isShowStickyRandomWallpapers READ isShowStickyRandomWallpapers WRITE setIsShowStickyRandomWallpapers NOTIFY isShowStickyRandomWallpapersChanged)
    Q_PROPERTY(bool isMakeTheNotchDisappear READ isMakeTheNotchDisappear WRITE setIsMakeTheNotchDisappear NOTIFY isMakeTheNotchDisappearChanged)
    Q_PROPERTY(bool isEnableOnMacBookScreenOnly READ isEnableOnMacBookScreenOnly WRITE setIsEnableOnMacBookScreenOnly NOTIFY isEnableOnMacBookScreenOnlyChanged)
    Q_PROPERTY(bool isSetWallpaperForScreens READ isSetWallpaperForScreens WRITE setIsSetWallpaperForScreens NOTIFY isSetWallpaperForScreensChanged)
    Q_PROPERTY(qint64 lastRandomSetAt READ lastRandomSetAt WRITE setLastRandomSetAt NOTIFY lastRandomSetAtChanged)
    Q_PROPERTY(qint64 showMoreRandomWallpaperFirstEventAt READ showMoreRandomWallpaperFirstEventAt WRITE setShowMoreRandomWallpaperFirstEventAt NOTIFY showMoreRandomWallpaperFirstEventAtChanged)
    // The service addresses that Network keeps (null when none is stored; Network supplies the defaults).
    Q_PROPERTY(QString apiEndpoint READ apiEndpoint WRITE setApiEndpoint NOTIFY apiEndpointChanged)
    Q_PROPERTY(QString apiUpdateFeedUrl READ apiUpdateFeedUrl WRITE setApiUpdateFeedUrl NOTIFY apiUpdateFeedUrlChanged)

public:
    // The settings keys, as they stand in the settings file.
    static constexpr char isFirstLaunchKey[] = "isFirstLaunch";
    static constexpr char isGetStartedKey[] = "isGetStarted";
    static constexpr char isLaunchSilentlyKey[] = "isLaunchSilently";
    static constexpr char deviceIdKey[] = "device.id";
    static constexpr char deviceTokenKey[] = "device.token";
    static constexpr char apnsTokenKey[] = "device.apnsToken";
    static constexpr char currentLanguageKey[] = "preferences.language";
    static constexpr char desktopImageDirectoryKey[] = "preferences.desktopImageDirectory";
    static constexpr char desktopImageThumbDirectoryKey[] = "preferences.desktopImageThumbDirectory";
    static constexpr char desktopImageNotchDirectoryKey[] = "preferences.desktopImageNotchDirectory";
    static constexpr char isImportImageFromDesktopImageDirectoryKey[] = "preferences.isImportImageFromDesktopImageDirectory";
    static constexpr char isLaunchAtLoginKey[] = "preferences.isLaunchAtLogin";
    static constexpr char isUpdatesAutomaticallyKey[] = "preferences.isUpdatesAutomatically";
    static constexpr char isShowIconInDockKey[] = "preferences.isShowIconInDock";
    static constexpr char isRandomWallpaperKey[] = "preferences.isRandomWallpaper";
    static constexpr char randomWallpaperFrequencyKey[] = "preferences.randomWallpaperFrequency";
    static constexpr char isRandomWallpaperFromLocalKey[] = "preferences.isRandomWallpaperFromLocal";
    static constexpr char isShowStickyRandomWallpapersKey[] = "preferences.isShowStickyRandomWallpapers";
    static constexpr char isMakeTheNotchDisappearKey[] = "preferences.isMakeTheNotchDisappear";
    static constexpr char isEnableOnMacBookScreenOnlyKey[] = "preferences.isEnableOnMacBookScreenOnly";
    static constexpr char isSetWallpaperForScreensKey[] = "preferences.isSetWallpaperForScreens";
    static constexpr char lastRandomSetAtKey[] = "desktopImageManager.lastRandomSetAt";
    static constexpr char showMoreRandomWallpaperFirstEventAtKey[] = "tip.showMoreRandomWallpaperFirstEventAt";
    static constexpr char apiEndpointKey[] = "api.endpoint";
    static constexpr char apiUpdateFeedUrlKey[] = "api.update.feedurl";

    static Preferences *shared();
    static Preferences *create(QQmlEngine *, QJSEngine *);

    // A store over the given settings file (tests); the shared one uses the application's file.
    explicit Preferences(const QString &settingsFile, QObject *parent = nullptr);
    ~Preferences() override;

    bool isFirstLaunch() const { return read<bool>(isFirstLaunchKey, true); }
    void setIsFirstLaunch(bool value) { write(isFirstLaunchKey, value, &Preferences::isFirstLaunchChanged); }
    bool isGetStarted() const { return read<bool>(isGetStartedKey, false); }
    void setIsGetStarted(bool value) { write(isGetStartedKey, value, &Preferences::isGetStartedChanged); }
    bool isLaunchSilently() const { return read<bool>(isLaunchSilentlyKey, false); }
    void setIsLaunchSilently(bool value) { write(isLaunchSilentlyKey, value, &Preferences::isLaunchSilentlyChanged); }
    QString deviceId() const { return read<QString>(deviceIdKey, QString()); }
    void setDeviceId(const QString &value) { write(deviceIdKey, value, &Preferences::deviceIdChanged); }
    QString deviceToken() const;
    void setDeviceToken(const QString &value);
    QString apnsToken() const { return read<QString>(apnsTokenKey, QString()); }
    void setApnsToken(const QString &value) { write(apnsTokenKey, value, &Preferences::apnsTokenChanged); }
    QString currentLanguage() const { return read<QString>(currentLanguageKey, m_defaultLanguage); }
    void setCurrentLanguage(const QString &value) { write(currentLanguageKey, value, &Preferences::currentLanguageChanged); }
    // The picture folder in force and its ".thumb" and ".notch" subfolders (absolute paths, no
    // trailing slash).
    QString desktopImageDirectory() const;
    QString desktopImageThumbDirectory() const;
    QString desktopImageNotchDirectory() const;
    // The stored picture folder that could not be used at start-up (missing, unreadable or not
    // writable), so that this run uses the default folder; empty when the stored one is in force.
    QString unusableDesktopImageDirectory() const { return m_unusableDesktopImageDirectory; }
    bool isImportImageFromDesktopImageDirectory() const { return read<bool>(isImportImageFromDesktopImageDirectoryKey, true); }
    void setIsImportImageFromDesktopImageDirectory(bool value) { write(isImportImageFromDesktopImageDirectoryKey, value, &Preferences::isImportImageFromDesktopImageDirectoryChanged); }
    bool isLaunchAtLogin() const { return read<bool>(isLaunchAtLoginKey, true); }
    void setIsLaunchAtLogin(bool value) { write(isLaunchAtLoginKey, value, &Preferences::isLaunchAtLoginChanged); }
    bool isUpdatesAutomatically() const { return read<bool>(isUpdatesAutomaticallyKey, true); }
    void setIsUpdatesAutomatically(bool value) { write(isUpdatesAutomaticallyKey, value, &Preferences::isUpdatesAutomaticallyChanged); }
    bool isShowIconInDock() const { return read<bool>(isShowIconInDockKey, false); }
    void setIsShowIconInDock(bool value) { write(isShowIconInDockKey, value, &Preferences::isShowIconInDockChanged); }
    bool isRandomWallpaper() const { return read<bool>(isRandomWallpaperKey, false); }
    void setIsRandomWallpaper(bool value) { write(isRandomWallpaperKey, value, &Preferences::isRandomWallpaperChanged); }
    qint64 randomWallpaperFrequency() const { return read<qint64>(randomWallpaperFrequencyKey, -1); }
    void setRandomWallpaperFrequency(qint64 value) { write(randomWallpaperFrequencyKey, value, &Preferences::randomWallpaperFrequencyChanged); }
    bool isRandomWallpaperFromLocal() const { return read<bool>(isRandomWallpaperFromLocalKey, false); }
    void setIsRandomWallpaperFromLocal(bool value) { write(isRandomWallpaperFromLocalKey, value, &Preferences::isRandomWallpaperFromLocalChanged); }
    bool isShowStickyRandomWallpapers() const { return read<bool>(isShowStickyRandomWallpapersKey, true); }
    void setIsShowStickyRandomWallpapers(bool value) { write(isShowStickyRandomWallpapersKey, value, &Preferences::isShowStickyRandomWallpapersChanged); }
    bool isMakeTheNotchDisappear() const { return read<bool>(isMakeTheNotchDisappearKey, false); }
    void setIsMakeTheNotchDisappear(bool value) { write(isMakeTheNotchDisappearKey, value, &Preferences::isMakeTheNotchDisappearChanged); }
    bool isEnableOnMacBookScreenOnly() const { return read<bool>(isEnableOnMacBookScreenOnlyKey, true); }
    void setIsEnableOnMacBookScreenOnly(bool value) { write(isEnableOnMacBookScreenOnlyKey, value, &Preferences::isEnableOnMacBookScreenOnlyChanged); }
    bool isSetWallpaperForScreens() const { return read<bool>(isSetWallpaperForScreensKey, false); }
    void setIsSetWallpaperForScreens(bool value) { write(isSetWallpaperForScreensKey, value, &Preferences::isSetWallpaperForScreensChanged); }
    qint64 lastRandomSetAt() const { return read<qint64>(lastRandomSetAtKey, 0); }
    void setLastRandomSetAt(qint64 value) { write(lastRandomSetAtKey, value, &Preferences::lastRandomSetAtChanged); }
    qint64 showMoreRandomWallpaperFirstEventAt() const { return read<qint64>(showMoreRandomWallpaperFirstEventAtKey, 0); }
    void setShowMoreRandomWallpaperFirstEventAt(qint64 value) { write(showMoreRandomWallpaperFirstEventAtKey, value, &Preferences::showMoreRandomWallpaperFirstEventAtChanged); }
    QString apiEndpoint() const { return read<QString>(apiEndpointKey, QString()); }
    void setApiEndpoint(const QString &value) { write(apiEndpointKey, value, &Preferences::apiEndpointChanged); }
    QString apiUpdateFeedUrl() const { return read<QString>(apiUpdateFeedUrlKey, QString()); }
    void setApiUpdateFeedUrl(const QString &value) { write(apiUpdateFeedUrlKey, value, &Preferences::apiUpdateFeedUrlChanged); }

    // The start-up work, run once by the application (tests build stores without it): the device
    // identifier made once, the auto-change frequency -1 made 1, the picture folder checked and its
    // subfolders made, the login item registered when wanted, and the device token read from the
    // keyring, waiting at most `tokenWaitMs` for it (events are processed meanwhile; a later
    // answer is still taken). With `TokenWait::Requests` start() returns at once and only the
    // service requests wait for the token, for at most that long (see isDeviceTokenSettled()).
    enum class TokenWait { Block, Requests };
    void start(int tokenWaitMs = 2000, TokenWait wait = TokenWait::Block);

    // False while the keyring's first answer is awaited and the wait allowed by start() has not
    // passed; deviceTokenSettled() tells when that ends, in either mode.
    bool isDeviceTokenSettled() const;

    // Makes `path` the picture folder: stops the folder watch, makes the folder with its ".thumb"
    // and ".notch" subfolders, stores the three paths and starts the watch again. When a folder
    // cannot be made the old folder stays in force, nothing is stored, and the result is false.
    Q_INVOKABLE bool setDesktopImageDirectory(const QString &path);

    // Makes the folder and its ".thumb" and ".notch" subfolders; stores the two subfolder paths
    // when all three exist. False (with the reason logged) when one could not be made.
    bool createDesktopImageDirectories(const QString &path);

    // Makes the ".thumb" and ".notch" subfolders of the picture folder in force again, when that
    // folder exists (a folder deleted and made again while the program runs has lost them); the
    // folder itself is never made here. False when it is missing or a subfolder could not be made.
    bool remakeDesktopImageSubdirectories();

    // Makes the default folder the picture folder (its folders made as far as possible).
    void resetDesktopImageDirectory();

    // "Orvane" in the Pictures folder (the real home's "Pictures" when the system names none).
    static QString defaultDesktopImageDirectory();

    // The wallpaper engine's folder watch, stopped and started around a change of folder. The
    // registrant unregisters (nullptr) before it goes away.
    void setPictureFolderWatch(PictureFolderWatch *watch) { m_watch = watch; }

    // Whether the key holds a value (false: the setting reads its default).
    bool contains(const char *key) const { return m_file.contains(key); }
    // Removes the key, so that the setting reads its default again.
    void remove(const char *key);
    // Writes pending changes to disk.
    void sync() { m_file.sync(); }
    QString fileName() const { return m_file.fileName(); }

signals:
    void deviceTokenSettled();
    void isFirstLaunchChanged();
    void isGetStartedChanged();
    void isLaunchSilentlyChanged();
    void deviceIdChanged();
    void deviceTokenChanged();
    void apnsTokenChanged();
    void currentLanguageChanged();
    void desktopImageDirectoryChanged();
    void desktopImageThumbDirectoryChanged();
    void desktopImageNotchDirectoryChanged();
    void isImportImageFromDesktopImageDirectoryChanged();
    void isLaunchAtLoginChanged();
    void isUpdatesAutomaticallyChanged();
    void isShowIconInDockChanged();
    void isRandomWallpaperChanged();
    void randomWallpaperFrequencyChanged();
    void isRandomWallpaperFromLocalChanged();
    void isShowStickyRandomWallpapersChanged();
    void isMakeTheNotchDisappearChanged();
    void isEnableOnMacBookScreenOnlyChanged();
    void isSetWallpaperForScreensChanged();
    void lastRandomSetAtChanged();
    void showMoreRandomWallpaperFirstEventAtChanged();
    void apiEndpointChanged();
    void apiUpdateFeedUrlChanged();

private:
    // The stored value, or the setting's default when the key holds nothing.
    template<class T>
    T read(const char *key, std::type_identity_t<T> fallback) const
    {
        return m_file.read<T>(key, std::move(fallback));
    }
    // Stores the value (a null text removes the key) and, only when that changed what the file
    // holds, emits `changed`.
    template<class T>
    void write(const char *key, const T &value, void (Preferences::*changed)())
    {
        if (m_file.write(key, QVariant::fromValue(value)))
            emit (this->*changed)();
    }

    struct Folders
    {
        QString folder, thumb, notch;
    };
    Folders folders() const;
    void announceFolders(const Folders &before); // notifies the folder settings that changed
    static bool makePictureFolders(const QString &folder);
    void storeFolders(const QString &folder);    // the three folder settings, together
    void startFolderSettings();
    void startLoginItem();
    void endTokenWait();

    SettingsFile m_file;
    QString m_defaultLanguage;
    DeviceTokenStore *m_tokens = nullptr;
    PictureFolderWatch *m_watch = nullptr;
    // A folder used for this run instead of the stored one (which could not be listed at start).
    std::optional<QString> m_folderInForce;
    QString m_unusableDesktopImageDirectory;
    bool m_started = false;
    bool m_tokenWaitOver = false;
};
