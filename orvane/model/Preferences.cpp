/*
 * Implements the shared settings store, the device-token wait and the picture-folder rules. The
 * three folder getters answer the start-up fallback folder when one is in force, and the stored
 * keys otherwise. Each folder change takes a snapshot with folders() first and calls
 * announceFolders() afterwards, so only the paths that changed notify. start() runs once: it makes
 * the first-launch settings inside one file batch, then loads the token either blocking or in the
 * background with a timer that ends the wait.
 */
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
#include <QFileInfo>
#include <QJSEngine>
#include <QStandardPaths>

namespace {

QString subfolder(const QString &folder, const char *name)
{
    // cleanPath folds doubled or trailing slashes, so "/a/" with ".thumb" gives "/a/.thumb".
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
    // QML receives the shared instance, and C++ ownership keeps the JS engine from deleting it.
    QJSEngine::setObjectOwnership(p, QJSEngine::CppOwnership);
    return p;
}

Preferences::Preferences(const QString &settingsFile, QObject *parent)
    : QObject(parent)
    , m_file(settingsFile)
    , m_defaultLanguage(Localize::currentLanguage())
{
    // The token store keeps the file's token key through these two callbacks; its tokenChanged is
    // passed on as deviceTokenChanged.
    m_tokens = new DeviceTokenStore({[this] { return read<QString>(deviceTokenKey, QString()); },
                                     [this](const QString &token) { m_file.write(deviceTokenKey, token); }},
                                    this);
    connect(m_tokens, &DeviceTokenStore::tokenChanged, this, &Preferences::deviceTokenChanged);
}

Preferences::~Preferences() = default;

void Preferences::remove(const char *key)
{
    m_file.write(key, QVariant());
}

QString Preferences::deviceToken() const
{
    return m_tokens->token();
}

void Preferences::setDeviceToken(const QString &value)
{
    m_tokens->setToken(value); // notifies through tokenChanged
}

QString Preferences::desktopImageDirectory() const
{
    // While a fallback folder is in force, the stored keys are ignored and the subfolders are
    // derived from the fallback instead of read.
    if (m_folderInForce)
        return *m_folderInForce;
    return read<QString>(desktopImageDirectoryKey, QString());
}

QString Preferences::desktopImageThumbDirectory() const
{
    if (m_folderInForce)
        return subfolder(*m_folderInForce, ".thumb");
    return read<QString>(desktopImageThumbDirectoryKey, QString());
}

QString Preferences::desktopImageNotchDirectory() const
{
    if (m_folderInForce)
        return subfolder(*m_folderInForce, ".notch");
    return read<QString>(desktopImageNotchDirectoryKey, QString());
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
    // Stops at the first folder that cannot be made or written, so a false result may still leave
    // the earlier folders made.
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
    // The snapshot comes first. Clearing the fallback before the writes makes folders() read the
    // new keys afterwards, so only the changed paths notify.
    const Folders before = folders();
    m_folderInForce.reset();
    m_unusableDesktopImageDirectory.clear();
    m_file.write(desktopImageDirectoryKey, folder);
    m_file.write(desktopImageThumbDirectoryKey, subfolder(folder, ".thumb"));
    m_file.write(desktopImageNotchDirectoryKey, subfolder(folder, ".notch"));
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
    // The folder key itself is not written here; when called with the stored folder, as start-up
    // does, that key already holds it.
    const Folders before = folders();
    m_file.write(desktopImageThumbDirectoryKey, subfolder(path, ".thumb"));
    m_file.write(desktopImageNotchDirectoryKey, subfolder(path, ".notch"));
    announceFolders(before);
    return true;
}

bool Preferences::remakeDesktopImageSubdirectories()
{
    const QString folder = desktopImageDirectory();
    // A missing folder is not made again here; only its subfolders are, when it exists.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    return makePictureFolders(folder);
}

void Preferences::resetDesktopImageDirectory()
{
    const QString folder = defaultDesktopImageDirectory();
    makePictureFolders(folder); // the default is used even when it cannot be made yet
    storeFolders(folder);
}

bool Preferences::setDesktopImageDirectory(const QString &path)
{
    // Relative paths are refused, since cleanPath would keep them relative to the working
    // directory.
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
        qCWarning(lcModel).noquote() << "Not an absolute folder path:" << path;
        return false;
    }
    const QString folder = QDir::cleanPath(path);
    // The watch is stopped before anything is made or stored, so it never sees the folder settings
    // halfway through a change.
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
    const QString stored = read<QString>(desktopImageDirectoryKey, QString());
    // With no stored folder (as on a first launch), the default folder becomes the stored one.
    if (stored.isEmpty()) {
        resetDesktopImageDirectory();
        return;
    }
    AccessFileManager::shared(); // remembers the folders chosen earlier before one is tested
    // Listing is tested before anything is made, so an unreachable stored folder is never created
    // here.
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
    // Only the fallback changes here; the keys keep the user's choice. The snapshot taken before
    // it makes views learn the default folder's paths.
    m_folderInForce = fallback;
    announceFolders(before);
}

void Preferences::startLoginItem()
{
    qCDebug(lcModel).noquote() << "isLaunchAtLogin" << (isLaunchAtLogin() ? "true" : "false");
    LoginItem *item = LoginItem::shared();
    // Nothing is done when the setting is off or the item is already enabled; the setting is not
    // turned off here because of the item.
    if (!isLaunchAtLogin() || item->enabled())
        return;
    item->setEnabled(true);
    // The setting follows the item; a registration that worked leaves it as it reads (on a first
    // launch that is the default, which needs no save of its own).
    Dispatch::after(10'000, this, [this] {
        if (const bool enabled = LoginItem::shared()->enabled(); enabled != isLaunchAtLogin())
            setIsLaunchAtLogin(enabled);
    });
}

void Preferences::start(int tokenWaitMs, TokenWait wait)
{
    // Later calls do nothing.
    if (m_started)
        return;
    m_started = true;
    {
        // A first launch makes several settings here: one save for all of them.
        const SettingsFile::Batch batch(m_file);
        // isNull is the test because an absent text key reads as a null QString.
        if (deviceId().isNull())
            setDeviceId(UID::makeDeviceIdentifier(UID::platformSerialNumber()));
        if (randomWallpaperFrequency() == -1)
            setRandomWallpaperFrequency(1);
        startFolderSettings();
        startLoginItem();
    }
    // This emits only while the wait is still on. Once endTokenWait() has emitted, a late answer
    // changes the token (through tokenChanged) without a second deviceTokenSettled.
    connect(m_tokens, &DeviceTokenStore::loaded, this, [this] {
        if (!m_tokenWaitOver)
            emit deviceTokenSettled();
    });
    if (wait == TokenWait::Block) {
        m_tokens->load(tokenWaitMs);
        // The wait is over whether the keyring answered or not: requests go without the token.
        if (m_tokens->isLoading())
            endTokenWait();
        return;
    }
    // Zero starts loading without waiting; when loading is already over, the token is settled and
    // no timer is needed.
    m_tokens->load(0);
    if (!m_tokens->isLoading())
        return;
    // If the keyring still has not answered after tokenWaitMs, the wait ends and requests go
    // without the token.
    Dispatch::after(tokenWaitMs, this, [this] {
        if (isDeviceTokenSettled())
            return;
        qCDebug(lcModel) << "The keyring has not answered yet; the device token follows when it does";
        endTokenWait();
    });
}

void Preferences::endTokenWait()
{
    // The flag is set before emitting, so handlers already see isDeviceTokenSettled() as true.
    m_tokenWaitOver = true;
    emit deviceTokenSettled();
}

bool Preferences::isDeviceTokenSettled() const
{
    // Settled once the wait has ended or the token store is no longer loading, whichever comes
    // first.
    return m_tokenWaitOver || !m_tokens->isLoading();
}
