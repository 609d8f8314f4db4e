/*
 * Provides base pages services with minimal behavior. The shared instance is made on first use and
 * update checks only log. Check-in handling passes the answer straight through, and quit ends the
 * Qt event loop.
 */
#include "PagesServices.h"

#include "Logging.h"
#include "Shared.h"

#include <QCoreApplication>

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
    // Runs the completion at once with the same answer, so a caller's chain goes on without
    // waiting.
    then(device);
}

void PagesServices::quit()
{
    QCoreApplication::quit();
}
