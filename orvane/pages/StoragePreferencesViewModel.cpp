#include "StoragePreferencesViewModel.h"

#include "AccessFileManager.h"
#include "DesktopImageManager.h"
#include "ExternalOpener.h"
#include "Localize.h"
#include "Logging.h"
#include "PagesServices.h"
#include "Preferences.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>

StoragePreferencesViewModel::StoragePreferencesViewModel(QObject *parent)
    : QObject(parent)
{
    connect(Preferences::shared(), &Preferences::desktopImageDirectoryChanged, this,
            &StoragePreferencesViewModel::directoryChanged);
    connect(DesktopImageManager::shared(), &DesktopImageManager::sizeOfImagesChanged, this,
            &StoragePreferencesViewModel::sizeTextChanged);
    // Both texts are written in the interface language: a new one relabels them.
    connect(Preferences::shared(), &Preferences::currentLanguageChanged, this, [this] {
        emit sizeTextChanged();
        if (!m_failedFolder.isEmpty())
            emit folderErrorChanged();
    });
    // The folder chosen earlier could not be used at start-up: said as for a folder chosen now.
    const QString unusable = Preferences::shared()->unusableDesktopImageDirectory();
    if (!unusable.isEmpty() && unusable != directory())
        m_failedFolder = unusable;
}

QString StoragePreferencesViewModel::directory() const
{
    return Preferences::shared()->desktopImageDirectory();
}

QString StoragePreferencesViewModel::sizeText() const
{
    return formatSize(DesktopImageManager::shared()->sizeOfImages(), Preferences::shared()->currentLanguage());
}

QString StoragePreferencesViewModel::formatSize(double megabytes, const QString &language)
{
    QLocale locale(language);
    // Digits grouped in thousands would read as another number in half the languages.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return u' ' + Localize::text(QStringLiteral("ui.size_in_megabytes"), language).arg(locale.toString(megabytes, 'f', 2));
}

QString StoragePreferencesViewModel::folderError() const
{
    if (m_failedFolder.isEmpty())
        return QString();
    return Localize::text(QStringLiteral("ui.picture_library_folder_failed"), Preferences::shared()->currentLanguage()).arg(m_failedFolder);
}

QString StoragePreferencesViewModel::libraryFolderFor(const QString &chosen)
{
    const QString folder = QDir::cleanPath(chosen);
    // A plain test on the end of the path's text: "MyOrvane" is taken as it is too.
    if (folder.endsWith(QLatin1String(folderName)))
        return folder;
    return QDir::cleanPath(folder + u'/' + QLatin1String(folderName));
}

void StoragePreferencesViewModel::chooseFolder()
{
    const QString current = directory();
    const std::optional<QUrl> start = current.isEmpty() ? std::nullopt : std::optional(QUrl::fromLocalFile(current));
    QPointer<StoragePreferencesViewModel> self(this);
    // The chooser belongs to the system: its prompt is in the system's language, not in the
    // interface language chosen in the settings.
    const QString prompt = Localize::text(QStringLiteral("ui.select"), Localize::currentLanguage());
    AccessFileManager::shared()->chooseFolder(start, prompt, [self](const std::optional<QUrl> &folder) {
        if (!folder || !folder->isLocalFile())
            return;
        const QString path = folder->toLocalFile();
        if (self)
            self->useFolder(path);
        else // the page closed meanwhile: the choice still counts
            Preferences::shared()->setDesktopImageDirectory(libraryFolderFor(path));
    });
}

void StoragePreferencesViewModel::useFolder(const QString &chosen)
{
    const QString folder = libraryFolderFor(chosen);
    if (Preferences::shared()->setDesktopImageDirectory(folder)) {
        setFailedFolder(QString());
        return;
    }
    qCWarning(lcUi).noquote() << "The picture folder stays" << directory() << "- cannot use" << folder;
    setFailedFolder(folder);
}

void StoragePreferencesViewModel::setFailedFolder(const QString &folder)
{
    if (m_failedFolder == folder)
        return;
    m_failedFolder = folder;
    emit folderErrorChanged();
}

void StoragePreferencesViewModel::openFolder()
{
    const QString folder = directory();
    if (!folder.isEmpty())
        ExternalOpener::shared()->openFolder(folder);
}

void StoragePreferencesViewModel::switchImport(bool on)
{
    Preferences *prefs = Preferences::shared();
    prefs->setIsImportImageFromDesktopImageDirectory(on);
    if (prefs->isImportImageFromDesktopImageDirectory())
        DesktopImageManager::shared()->importDesktopImageDirectory();
}
