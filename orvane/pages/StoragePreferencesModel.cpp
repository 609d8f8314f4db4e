/*
 * Backs the storage card with the preferred picture folder, the measured image size and a folder
 * error, passing on the preference and size signals as its own. Choosing a folder goes through the
 * service's chooser; useFolder then maps the choice to the library folder, tries to store it, and
 * keeps an error text when the preference refuses it. The error is also set at construction for a
 * stored folder found unusable.
 */
#include "StoragePreferencesModel.h"

#include "DesktopImageManager.h"
#include "Localize.h"
#include "Logging.h"
#include "PagesServices.h"
#include "Preferences.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

StoragePreferencesModel::StoragePreferencesModel(QObject *parent)
    : QObject(parent)
{
    connect(Preferences::shared(), &Preferences::desktopImageDirectoryChanged, this,
            &StoragePreferencesModel::directoryChanged);
    connect(DesktopImageManager::shared(), &DesktopImageManager::sizeOfImagesChanged, this,
            &StoragePreferencesModel::sizeTextChanged);
    // The folder chosen earlier could not be used at start-up: said as for a folder chosen now.
    const QString unusable = Preferences::shared()->unusableDesktopImageDirectory();
    // The error is shown only when the unusable folder is not the one still in use.
    if (!unusable.isEmpty() && unusable != directory())
        m_folderError = Localize::text(QStringLiteral("ui.picture_library_folder_failed")).arg(unusable);
}

QString StoragePreferencesModel::directory() const
{
    return Preferences::shared()->desktopImageDirectory();
}

QString StoragePreferencesModel::sizeText() const
{
    return formatSize(DesktopImageManager::shared()->sizeOfImages());
}

QString StoragePreferencesModel::formatSize(double megabytes)
{
    // Two decimals through asprintf, then a leading space and the unit: 3.5 gives " 3.50 MB".
    return QStringLiteral(" %1 MB").arg(QString::asprintf("%.2f", megabytes));
}

QString StoragePreferencesModel::libraryFolderFor(const QString &chosen)
{
    // cleanPath drops a trailing slash first, so a chosen "/a/b/" is tested as "/a/b" and becomes
    // "/a/b/" followed by folderName.
    const QString folder = QDir::cleanPath(chosen);
    // The name must be the whole last component: "MyOrvane" is an ordinary folder to put the
    // library in, not the library folder itself.
    if (QFileInfo(folder).fileName() == QLatin1String(folderName))
        return folder;
    return QDir::cleanPath(folder + u'/' + QLatin1String(folderName));
}

void StoragePreferencesModel::chooseFolder()
{
    const QString current = directory();
    const std::optional<QUrl> start = current.isEmpty() ? std::nullopt : std::optional(QUrl::fromLocalFile(current));
    // The chooser answers later; the guard tells whether this model still exists by then.
    QPointer<StoragePreferencesModel> self(this);
    PagesServices::shared()->chooseFolder(start, [self](const std::optional<QUrl> &folder) {
        // No folder, or one that is not local, changes nothing.
        if (!folder || !folder->isLocalFile())
            return;
        const QString path = folder->toLocalFile();
        if (self)
            self->useFolder(path);
        else // the page closed meanwhile: the choice still counts
            Preferences::shared()->setDesktopImageDirectory(libraryFolderFor(path));
    });
}

void StoragePreferencesModel::useFolder(const QString &chosen)
{
    const QString folder = libraryFolderFor(chosen);
    // The preference reports whether the folder could be taken; success clears an earlier error.
    if (Preferences::shared()->setDesktopImageDirectory(folder)) {
        setFolderError(QString());
        return;
    }
    qCWarning(lcUi).noquote() << "The picture folder stays" << directory() << "- cannot use" << folder;
    setFolderError(Localize::text(QStringLiteral("ui.picture_library_folder_failed")).arg(folder));
}

void StoragePreferencesModel::setFolderError(const QString &error)
{
    // Emits only on a real change, so failing twice on the same folder does not notify again.
    if (m_folderError == error)
        return;
    m_folderError = error;
    emit folderErrorChanged();
}

void StoragePreferencesModel::openFolder()
{
    const QString folder = directory();
    if (!folder.isEmpty())
        PagesServices::shared()->openUrl(QUrl::fromLocalFile(folder));
}

void StoragePreferencesModel::switchImport(bool on)
{
    Preferences *prefs = Preferences::shared();
    prefs->setIsImportImageFromDesktopImageDirectory(on);
    // Reads the preference back instead of using on, so the import starts only if the switch
    // actually stayed on.
    if (prefs->isImportImageFromDesktopImageDirectory())
        PagesServices::shared()->importDesktopImageDirectory();
}
