#include "PagesServices.h"

#include "Localize.h"

#include "AccessFileManager.h"
#include "DesktopImageManager.h"
#include "Logging.h"
#include "Network.h"
#include "Shared.h"

#include <QCoreApplication>
#include <QDesktopServices>

PagesServices *PagesServices::shared()
{
    return Shared<PagesServices>::instance([] { return std::make_unique<PagesServices>(); });
}

PagesServices::PagesServices(QObject *parent)
    : QObject(parent)
{
}

void PagesServices::checkForUpdates()
{
    qCDebug(lcUi) << "no software updater in this program";
}

void PagesServices::handleCheckin(const std::optional<Device> &device, const DeviceCompletion &then)
{
    then(device);
}

void PagesServices::applyNotchToCurrentWallpapers()
{
    DesktopImageManager::shared()->applyNotchToCurrentWallpapers();
}

void PagesServices::importDesktopImageDirectory()
{
    DesktopImageManager::shared()->importDesktopImageDirectory();
}

void PagesServices::chooseFolder(const std::optional<QUrl> &current, FolderCompletion completion)
{
    // The prompt follows the language the user chose, not the system's.
    AccessFileManager::shared()->chooseFolder(current, Localize::text(QStringLiteral("ui.select")), std::move(completion));
}

void PagesServices::checkinDevice(DeviceCompletion completion)
{
    Network::checkinDevice(0, std::move(completion));
}

void PagesServices::fetchLists(ListsCompletion completion)
{
    Network::fetchLists(0, false, std::move(completion));
}

void PagesServices::createReaction(const PhotoPtr &photo, ReactionType type)
{
    Network::createReaction(0, photo, type, std::nullopt, [](const std::optional<Reaction> &) {});
}

void PagesServices::deletePhotoFiles(const PhotoPtr &photo)
{
    DesktopImageManager::shared()->deletePhotoFiles(photo);
}

void PagesServices::makeThumbnail(const PhotoPtr &photo)
{
    DesktopImageManager::shared()->makeThumbnail(photo, [](const std::optional<QString> &) {});
}

bool PagesServices::openUrl(const QUrl &url)
{
    const QString scheme = url.scheme();
    const bool folder = url.isLocalFile() && !url.toLocalFile().isEmpty();
    if (!url.isValid() || (!folder && scheme != u"https" && scheme != u"http")) {
        qCWarning(lcUi) << "not opened (only folders and http or https links are):" << url.toDisplayString();
        return false;
    }
    return QDesktopServices::openUrl(url);
}

void PagesServices::quit()
{
    QCoreApplication::quit();
}
