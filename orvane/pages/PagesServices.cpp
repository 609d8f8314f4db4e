#include "PagesServices.h"

#include "Logging.h"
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
