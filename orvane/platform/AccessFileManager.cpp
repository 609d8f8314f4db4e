/*
 * Lets the user pick a folder in a Qt file dialog and keeps a JSON record of every folder picked,
 * keyed by its encoded URL and holding its cleaned local path. Construction loads the record and
 * checks each folder in it, logging folders that are gone or cannot be listed; those checks only
 * log and keep the entry. Each accepted pick is added to the in-memory map, the whole map is
 * written back to the record file, and only then does the caller's completion run.
 */
#include "AccessFileManager.h"

#include "AppPaths.h"
#include "Logging.h"
#include "Shared.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>

AccessFileManager *AccessFileManager::shared()
{
    // The single instance works over the default record file in the application's data folder.
    return Shared<AccessFileManager>::instance([] { return std::make_unique<AccessFileManager>(defaultRecordFile()); });
}

QString AccessFileManager::defaultRecordFile()
{
    return AppPaths::dataDir() + u"/Bookmarks.dict";
}

AccessFileManager::AccessFileManager(QString recordFile, QObject *parent)
    : QObject(parent)
    , m_recordFile(std::move(recordFile))
{
    restoreBookmarks();
}

void AccessFileManager::chooseFolder(const std::optional<QUrl> &current, const QString &prompt, Completion completion)
{
    // Non-modal and deleted when closed; only accepting reaches the completion, so a dismissed
    // dialog calls nothing.
    auto *dialog = new QFileDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, prompt);
    if (current && current->isLocalFile())
        dialog->setDirectory(current->toLocalFile());
    connect(dialog, &QFileDialog::accepted, this, [this, dialog, completion = std::move(completion)] {
        const QList<QUrl> urls = dialog->selectedUrls();
        if (urls.isEmpty()) {
            completion(std::nullopt);
            return;
        }
        // Only the first selected URL counts; the completion runs whether or not saving succeeded.
        storeBookmark(urls.first());
        saveBookmarks();
        completion(urls.first());
    });
    dialog->show();
}

void AccessFileManager::storeBookmark(const QUrl &folder)
{
    if (!folder.isLocalFile()) {
        qCDebug(lcPlatform) << "Not a local folder:" << folder;
        qCDebug(lcPlatform) << "Error storing bookmarks";
        return;
    }
    // Picking the same folder again overwrites its entry, since the key is the encoded URL.
    m_bookmarks.insert(folder.toString(QUrl::FullyEncoded), QDir::cleanPath(folder.toLocalFile()));
}

bool AccessFileManager::saveBookmarks()
{
    QJsonObject root;
    for (auto it = m_bookmarks.cbegin(); it != m_bookmarks.cend(); ++it)
        root.insert(it.key(), QJsonObject{{QStringLiteral("path"), it.value()}});
    QSaveFile file(m_recordFile);
    // Creates the parent folder first; QSaveFile writes to a temporary file and replaces the
    // record only on commit, so a failed write leaves the old record in place.
    const bool ok = QDir().mkpath(QFileInfo(m_recordFile).absolutePath()) && file.open(QIODevice::WriteOnly)
                    && file.write(QJsonDocument(root).toJson()) >= 0 && file.commit();
    if (!ok)
        qCDebug(lcPlatform) << "Could not save bookmark data";
    return ok;
}

void AccessFileManager::restoreBookmarks()
{
    // Cleared first, so a missing, unreadable or malformed file leaves no folders.
    m_bookmarks.clear();
    QFile file(m_recordFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject())
        return;
    QMap<QString, QString> restored;
    const QJsonObject root = doc.object();
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        const QJsonValue path = it.value().toObject().value(QStringLiteral("path"));
        // One malformed entry discards the whole record, because restored is assigned only after
        // every entry passes.
        if (!it.value().isObject() || !path.isString())
            return; // not a record of folders: start empty
        restored.insert(it.key(), path.toString());
    }
    m_bookmarks = restored;
    for (auto it = m_bookmarks.cbegin(); it != m_bookmarks.cend(); ++it)
        restoreBookmark(it.key(), it.value());
}

void AccessFileManager::restoreBookmark(const QString &address, const QString &path)
{
    qCDebug(lcPlatform).noquote() << QStringLiteral("Restoring ") + address;
    if (!QFileInfo(path).isDir()) {
        qCDebug(lcPlatform).noquote() << "No folder at" << path;
        qCDebug(lcPlatform) << "Error restoring bookmarks";
        return;
    }
    // A folder that exists but cannot be opened for listing is only logged.
    if (!isDirectoryListable(path))
        qCDebug(lcPlatform).noquote() << QStringLiteral("Couldn't access: ") + path;
}

bool AccessFileManager::isDirectoryListable(const QString &path)
{
    if (path.isEmpty())
        return false;
    // Opening and closing the directory is the whole test; on failure errno's text is logged with
    // the path.
    DIR *dir = opendir(QFile::encodeName(path).constData());
    if (!dir) {
        qCDebug(lcPlatform).noquote() << QString::fromLocal8Bit(std::strerror(errno)) << path;
        return false;
    }
    closedir(dir);
    return true;
}
